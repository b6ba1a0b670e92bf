#pragma once
// The library's request lock, taken in the order the requests arrive, so
// that a thread that sends one request after another cannot keep a third
// waiting past the exchanges in flight. A request either runs alone or, as
// queries do, beside up to a given number of requests of its kind. A request
// waits for its turn no longer than its deadline, and gives up at once when
// it is asked to stop.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>

namespace keyclient {

class RequestLock {
public:
    using Clock = std::chrono::steady_clock;

    // Waits for the lock, after every request that came before; false,
    // without it, once `stop` is asked to stop or `deadline` passes. With
    // `sharedBy` above 1 the request runs beside other such requests, at
    // most that many at once (the smallest count of those holding the lock
    // counts); with 1 it runs alone.
    bool Acquire(std::stop_token stop, Clock::time_point deadline = Clock::time_point::max(),
                 unsigned sharedBy = 1);
    void Release();

private:
    std::mutex mutex_;
    std::condition_variable_any turn_;
    unsigned holders_ = 0;
    // The fewest holders that any current holder allows (1: one holds alone).
    unsigned holderLimit_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::deque<std::uint64_t> waiting_;  // tickets in arrival order
};

// Holds the lock for a scope when it could be taken.
class RequestTurn {
public:
    RequestTurn(RequestLock& lock, std::stop_token stop,
                RequestLock::Clock::time_point deadline = RequestLock::Clock::time_point::max(),
                unsigned sharedBy = 1)
        : lock_(lock), held_(lock.Acquire(std::move(stop), deadline, sharedBy)) {}
    ~RequestTurn() {
        if (held_) {
            lock_.Release();
        }
    }
    RequestTurn(const RequestTurn&) = delete;
    RequestTurn& operator=(const RequestTurn&) = delete;
    explicit operator bool() const { return held_; }

private:
    RequestLock& lock_;
    const bool held_;
};

}  // namespace keyclient
