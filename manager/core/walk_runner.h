#pragma once
// At most one walk at a time, each on a thread of its own. A walk asked for
// while one runs is folded into one more walk after it, however many asks
// came meanwhile.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace manager {

class WalkRunner {
public:
    // The body runs one walk; it must return soon after `stop` is set.
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    explicit WalkRunner(Body body) : body_(std::move(body)) {}
    ~WalkRunner() { Stop(); }
    WalkRunner(const WalkRunner&) = delete;
    WalkRunner& operator=(const WalkRunner&) = delete;

    void Request();
    // Asks the running walk to stop and waits for its thread; later requests
    // are ignored.
    void Stop();
    // True while a walk runs or is pending.
    bool Busy();

private:
    void Loop();

    Body body_;
    std::mutex mutex_;
    std::thread thread_;
    bool running_ = false;
    bool pending_ = false;
    bool stopping_ = false;
    std::atomic<bool> stop_{false};
};

}  // namespace manager
