#pragma once
// What the exporter knows of each key, and how it reads as Prometheus
// metrics. The names, labels and help texts are a data format that
// dashboards and alert rules are written against: they stay as they are in
// every language.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <prometheus/metric_family.h>

#include "exporter/key_reader.h"

namespace exporter {

struct KeyState {
    explicit KeyState(std::string id) : vendorId(std::move(id)) {}

    // Counts a walk that ended at `end` after `took`, and keeps its snapshot
    // when it is complete; a failed walk leaves the last good one.
    void Record(KeyReading reading, std::chrono::system_clock::time_point end,
                std::chrono::steady_clock::duration took);

    std::string vendorId;
    bool up = false;  // the last walk was complete
    std::optional<std::chrono::system_clock::time_point> lastSuccess;
    std::chrono::steady_clock::duration lastSuccessDuration{};
    std::uint64_t walks = 0;
    std::uint64_t walkFailures = 0;
    std::uint64_t exchanges = 0;
    std::uint64_t failedExchanges = 0;
    KeySnapshot lastGood;
};

// Every metric of the keys, one family per metric name, in a fixed order.
std::vector<prometheus::MetricFamily> MetricFamilies(const std::vector<KeyState>& keys);

}  // namespace exporter
