#pragma once
// Walks every key in turn, one round every interval, on a thread of its
// own, and publishes after each walk what the exporter then knows.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exporter/key_metrics.h"
#include "exporter/key_reader.h"
#include "exporter/metrics_board.h"

namespace exporter {

class WalkLoop {
public:
    using Log = std::function<void(std::string_view line)>;

    // Publishes every key as not yet walked at once.
    WalkLoop(KeyReader& reader, const std::vector<std::string>& vendorIds,
             std::chrono::milliseconds interval, MetricsBoard& board, Log log);
    ~WalkLoop() { Stop(); }
    WalkLoop(const WalkLoop&) = delete;
    WalkLoop& operator=(const WalkLoop&) = delete;

    // Throws std::system_error when no thread can be started.
    void Start();
    // Asks the walk in progress to stop, which cuts its query short, and
    // waits for the thread.
    void Stop();

private:
    void Run(std::stop_token stop);
    void WalkKey(KeyState& key, std::stop_token stop);

    KeyReader& reader_;
    std::vector<KeyState> keys_;  // the loop's thread's alone once it runs
    const std::chrono::milliseconds interval_;
    MetricsBoard& board_;
    Log log_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};

}  // namespace exporter
