#include "keyclient/request_lock.h"

#include <algorithm>

namespace keyclient {

bool RequestLock::Acquire(std::stop_token stop, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back(ticket);
    const auto myTurn = [&] { return !held_ && waiting_.front() == ticket; };
    // Most requests find the lock free: no wait to set up for them.
    const bool turn = myTurn() || (deadline == Clock::time_point::max()
                                       ? turn_.wait(lock, stop, myTurn)
                                       : turn_.wait_until(lock, stop, deadline, myTurn));
    if (!turn) {
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
        // The request behind this one may be first now.
        turn_.notify_all();
        return false;
    }
    waiting_.pop_front();
    held_ = true;
    return true;
}

void RequestLock::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Every waiter looks whether it is first; only that one goes on.
    turn_.notify_all();
}

}  // namespace keyclient
