#include "manager/core/walk_runner.h"

namespace manager {

void WalkRunner::Request() {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    if (running_) {
        pending_ = true;
        return;
    }
    // The previous walk's thread has cleared running_ and is only returning.
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
}

void WalkRunner::Loop() {
    for (;;) {
        body_(stop_);
        std::lock_guard lock(mutex_);
        if (pending_ && !stopping_) {
            pending_ = false;
            continue;
        }
        pending_ = false;
        running_ = false;
        return;
    }
}

void WalkRunner::Stop() {
    std::thread finishing;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        stop_ = true;
        finishing = std::move(thread_);
    }
    if (finishing.joinable())
        finishing.join();
}

bool WalkRunner::Busy() {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace manager
