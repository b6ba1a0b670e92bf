#include "keyclient/request_lock.h"

namespace keyclient {

bool RequestLock::Acquire(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!released_.wait(lock, stop, [this] { return !held_; })) {
        return false;
    }
    held_ = true;
    return true;
}

void RequestLock::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_one();
}

}  // namespace keyclient
