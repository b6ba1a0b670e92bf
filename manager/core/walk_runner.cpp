#include "manager/core/walk_runner.h"

#include <system_error>

namespace manager {

bool WalkRunner::Request() {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return true;
    if (running_) {
        pending_ = true;
        return true;
    }
    // The previous walk's thread has cleared running_ and is only returning.
    if (thread_.joinable())
        thread_.join();
    try {
        thread_ = start_([this](std::stop_token stop) { Loop(std::move(stop)); });
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void WalkRunner::Loop(std::stop_token stop) {
    for (;;) {
        body_(stop);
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
    std::jthread finishing;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        finishing = std::move(thread_);
    }
    // Going out of scope, it asks the walk to stop and waits for it.
}

bool WalkRunner::Busy() {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace manager
