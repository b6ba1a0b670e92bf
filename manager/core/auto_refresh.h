#pragma once
// Automatic refresh: a thread that polls the flag every 20 ms and, while it
// is set, starts a walk and then sleeps the interval.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

#include "manager/core/thread_start.h"

namespace manager {

inline constexpr std::int32_t kDefaultRefreshSeconds = 60;
// The longest interval whose milliseconds fit the 32 bits of a sleep.
inline constexpr std::int32_t kMaxRefreshSeconds = 4294967;

struct IntervalReading {
    enum Check { kAccepted, kTooShort, kTooLong } check;
    std::int32_t seconds = 0;  // when accepted
};

// Reads the interval typed into the edit as a decimal number; acceptable
// are more than 60 seconds and at most kMaxRefreshSeconds.
IntervalReading ReadRefreshInterval(std::string_view text);

class AutoRefresh {
public:
    // Test seam for the sleeps; the default sleeps for real and wakes early
    // when the thread is stopped.
    using SleepFn = std::function<void(std::chrono::milliseconds)>;

    explicit AutoRefresh(std::function<void()> startWalk, SleepFn sleep = {},
                         ThreadStart start = StartThread);
    ~AutoRefresh() { Stop(); }
    AutoRefresh(const AutoRefresh&) = delete;
    AutoRefresh& operator=(const AutoRefresh&) = delete;

    // Starts the thread unless it runs. False when the system refused it;
    // the next call tries again.
    bool Start();
    void Stop();

    void SetFlag(bool on) { flag_ = on ? 1 : 0; }
    bool Flag() const { return flag_ != 0; }
    void SetInterval(std::int32_t seconds) { interval_ = seconds; }
    std::int32_t Interval() const { return interval_; }

private:
    void Loop(std::stop_token stop);
    void Sleep(std::stop_token stop, std::chrono::milliseconds duration);

    std::function<void()> startWalk_;
    SleepFn sleep_;
    ThreadStart start_;
    std::atomic<std::int32_t> flag_{0};
    std::atomic<std::int32_t> interval_{kDefaultRefreshSeconds};
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool stopping_ = false;
    std::jthread thread_;
};

}  // namespace manager
