#include "keyclient/request_lock.h"

#include <algorithm>

namespace keyclient {

bool RequestLock::Acquire(std::stop_token stop, Clock::time_point deadline, unsigned sharedBy) {
    sharedBy = std::max(sharedBy, 1u);
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back(ticket);
    // First in line, and either nothing runs or only requests that may run
    // beside this one, fewer than any of them allows.
    const auto myTurn = [&] {
        return waiting_.front() == ticket &&
               (holders_ == 0 ||
                (sharedBy > 1 && holderLimit_ > 1 && holders_ < std::min(holderLimit_, sharedBy)));
    };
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
    holderLimit_ = holders_ == 0 ? sharedBy : std::min(holderLimit_, sharedBy);
    ++holders_;
    // The next in line may run beside this one.
    if (!waiting_.empty() && sharedBy > 1) {
        turn_.notify_all();
    }
    return true;
}

void RequestLock::Release() {
    {
        std::lock_guard lock(mutex_);
        --holders_;
    }
    // Every waiter looks whether it is first; only that one goes on.
    turn_.notify_all();
}

}  // namespace keyclient
