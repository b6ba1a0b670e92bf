#include "manager/core/auto_refresh.h"

#include <cstdint>
#include <limits>

#include "manager/core/disconnect_target.h"

namespace manager {

std::optional<std::int32_t> AcceptRefreshInterval(std::string_view text) {
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::uint32_t>::max() / 1000;
    const std::int32_t seconds = ReadDecimal(text);
    if (seconds <= 60 || seconds > kMaxSeconds)
        return std::nullopt;
    return seconds;
}

AutoRefresh::AutoRefresh(std::function<void()> start_walk, SleepFn sleep)
    : start_walk_(std::move(start_walk)), sleep_(std::move(sleep)) {}

void AutoRefresh::Start() {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !stopping_)
        thread_ = std::thread([this] { Loop(); });
}

void AutoRefresh::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void AutoRefresh::Sleep(std::chrono::milliseconds duration) {
    if (sleep_) {
        sleep_(duration);
        return;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void AutoRefresh::Loop() {
    using std::chrono::milliseconds;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        if (!Flag()) {
            Sleep(milliseconds(20));
            continue;
        }
        start_walk_();
        // The interval as stored now; accepted values fit 32-bit milliseconds.
        Sleep(milliseconds(std::int64_t{interval_.load()} * 1000));
    }
}

}  // namespace manager
