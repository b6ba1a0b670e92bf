/*
 * Walks every configured key on a jthread, one round each interval, and republishes the full
 * metric set after each key. The constructor publishes all keys before any walk. Start launches
 * Run, while Stop and the destructor request a stop and then join the thread. A failure or a
 * recovery is logged only when the key's state changes.
 */
#include "exporter/walk_loop.h"

namespace exporter {

WalkLoop::WalkLoop(KeyReader& reader, const std::vector<std::string>& vendorIds,
                   std::chrono::milliseconds interval, MetricsBoard& board, Log log)
    : reader_(reader), interval_(interval), board_(board), log_(std::move(log)) {
    keys_.reserve(vendorIds.size());
    for (const std::string& id : vendorIds)
        keys_.emplace_back(id);
    // Every VendorID appears on the board before its first walk.
    board_.Publish(MetricFamilies(keys_));
}

void WalkLoop::Start() {
    thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

void WalkLoop::Stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void WalkLoop::Run(std::stop_token stop) {
    auto round = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
        for (KeyState& key : keys_) {
            if (stop.stop_requested())
                return;
            WalkKey(key, stop);
        }
        // Rounds keep their pace; one that overran its interval is followed
        // at once, never by two.
        round = std::max(round + interval_, std::chrono::steady_clock::now());
        std::unique_lock lock(mutex_);
        // The predicate never holds, so the wait ends only at the deadline or on a stop request;
        // this overload also wakes on request_stop, so Stop does not wait out the interval.
        wake_.wait_until(lock, stop, round, [] { return false; });
    }
}

void WalkLoop::WalkKey(KeyState& key, std::stop_token stop) {
    const auto start = std::chrono::steady_clock::now();
    KeyReading reading = reader_.Read(key.vendorId, stop);
    // A read cut short by a stop is neither logged nor recorded.
    if (stop.stop_requested())
        return;
    // Said once when a key goes down and once when it comes back, not every round.
    if (!reading.complete && (key.up || key.walks == 0))
        log_("walk of VendorID " + key.vendorId + " failed: " + reading.failure);
    else if (reading.complete && !key.up && key.walks != 0)
        log_("walk of VendorID " + key.vendorId + " complete again");
    // Record comes after the log checks, because those compare the reading with the earlier walks;
    // a failing first walk is logged because walks is still 0.
    key.Record(std::move(reading), std::chrono::system_clock::now(),
               std::chrono::steady_clock::now() - start);
    board_.Publish(MetricFamilies(keys_));
}

}  // namespace exporter
