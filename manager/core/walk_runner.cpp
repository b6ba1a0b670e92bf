#include "manager/core/walk_runner.h"

#include <system_error>

namespace manager {

bool WalkRunner::Request() {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return true;
    if (running_ || suspended_) {
        pending_ = true;
        return true;
    }
    return StartLocked();
}

bool WalkRunner::StartLocked() {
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
        // A stopped thread runs nothing more; what was asked for meanwhile
        // waits for Resume.
        if (pending_ && !stopping_ && !suspended_ && !stop.stop_requested()) {
            pending_ = false;
            continue;
        }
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

bool WalkRunner::Suspend() {
    std::jthread finishing;
    bool cut = false;
    {
        std::lock_guard lock(mutex_);
        suspended_ = true;
        cut = running_;
        finishing = std::move(thread_);
    }
    return cut;
}

bool WalkRunner::Resume() {
    std::lock_guard lock(mutex_);
    suspended_ = false;
    // A walk still running takes what was asked for when it ends.
    if (!pending_ || stopping_ || running_)
        return true;
    pending_ = false;
    return StartLocked();
}

bool WalkRunner::Busy() {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace manager
