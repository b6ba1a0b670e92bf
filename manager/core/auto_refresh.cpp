#include "manager/core/auto_refresh.h"

#include <cstdint>
#include <limits>
#include <system_error>

#include "manager/core/disconnect_target.h"

namespace manager {

static_assert(std::int64_t{kMaxRefreshSeconds} * 1000 <= std::numeric_limits<std::uint32_t>::max());
static_assert(std::int64_t{kMaxRefreshSeconds + 1} * 1000 >
              std::numeric_limits<std::uint32_t>::max());

IntervalReading ReadRefreshInterval(std::string_view text) {
    // A number too long for 32 bits is too long an interval, not none.
    const std::int64_t typed = ReadDecimalWide(text);
    if (typed <= 60)
        return {IntervalReading::kTooShort};
    if (typed > kMaxRefreshSeconds)
        return {IntervalReading::kTooLong};
    return {IntervalReading::kAccepted, static_cast<std::int32_t>(typed)};
}

AutoRefresh::AutoRefresh(std::function<void()> startWalk, SleepFn sleep, ThreadStart start)
    : startWalk_(std::move(startWalk)), sleep_(std::move(sleep)), start_(std::move(start)) {}

bool AutoRefresh::Start() {
    std::lock_guard lock(mutex_);
    if (stopping_ || thread_.joinable())
        return true;
    try {
        thread_ = start_([this](std::stop_token stop) { Loop(std::move(stop)); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void AutoRefresh::Stop() {
    std::jthread finishing;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        finishing = std::move(thread_);
    }
    // Going out of scope, it asks the thread to stop, which ends a real
    // sleep at once, and waits for it.
}

void AutoRefresh::Sleep(std::stop_token stop, std::chrono::milliseconds duration) {
    if (sleep_) {
        sleep_(duration);
        return;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, duration, [] { return false; });
}

void AutoRefresh::Loop(std::stop_token stop) {
    using std::chrono::milliseconds;
    while (!stop.stop_requested()) {
        if (!Flag()) {
            Sleep(stop, milliseconds(20));
            continue;
        }
        startWalk_();
        // The interval as stored now; accepted values fit 32-bit milliseconds.
        Sleep(stop, milliseconds(std::int64_t{interval_.load()} * 1000));
    }
}

}  // namespace manager
