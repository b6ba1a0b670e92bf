#pragma once
// The library's request lock: one build-and-exchange at a time. A request
// that is asked to stop while it waits for another thread's exchange gives up
// at once instead of waiting out that exchange's time-outs.
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace keyclient {

class RequestLock {
public:
    // Waits for the lock; false, without it, once `stop` is asked to stop.
    bool Acquire(std::stop_token stop);
    void Release();

private:
    std::mutex mutex_;
    std::condition_variable_any released_;
    bool held_ = false;
};

// Holds the lock for a scope when it could be taken.
class RequestTurn {
public:
    RequestTurn(RequestLock& lock, std::stop_token stop)
        : lock_(lock), held_(lock.Acquire(std::move(stop))) {}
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
