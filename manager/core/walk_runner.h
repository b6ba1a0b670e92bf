#pragma once
// At most one walk at a time, each on a thread of its own. A walk asked for
// while one runs is folded into one more walk after it, however many asks
// came meanwhile.
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "manager/core/thread_start.h"

namespace manager {

class WalkRunner {
public:
    // The body runs one walk; it must return soon after `stop` is asked to stop.
    using Body = std::function<void(std::stop_token stop)>;

    explicit WalkRunner(Body body, ThreadStart start = StartThread)
        : body_(std::move(body)), start_(std::move(start)) {}
    ~WalkRunner() { Stop(); }
    WalkRunner(const WalkRunner&) = delete;
    WalkRunner& operator=(const WalkRunner&) = delete;

    // False when no thread could be started for the walk: nothing is left
    // set, and the next request tries again.
    bool Request();
    // Asks the running walk to stop and waits for its thread; later requests
    // are ignored.
    void Stop();
    // Asks the running walk to stop and waits for its thread, as when the
    // key it walks is no longer the one connected; requests that come until
    // Resume are kept, as one (with one that was waiting). True when a walk
    // was cut short.
    bool Suspend();
    // Starts the walk asked for since Suspend, if one was; false when no
    // thread could be started for it.
    bool Resume();
    // True while a walk runs or is pending.
    bool Busy();

private:
    void Loop(std::stop_token stop);
    // Starts the thread; the caller holds the mutex and nothing runs.
    bool StartLocked();

    Body body_;
    ThreadStart start_;
    std::mutex mutex_;
    std::jthread thread_;
    bool running_ = false;
    bool pending_ = false;
    bool suspended_ = false;
    bool stopping_ = false;
};

}  // namespace manager
