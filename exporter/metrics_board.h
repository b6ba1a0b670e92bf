#pragma once
// What /metrics serves: the text of the latest publication, in the
// Prometheus text format. A walk publishes once; every scrape until the next
// one is served the same bytes, so that a scrape never waits for a walk,
// never sees half of one, and costs no more than sending them.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <prometheus/metric_family.h>

namespace exporter {

class MetricsBoard {
public:
    // Writes the text out of `families` (on the caller's thread) and puts it
    // up in place of the last.
    void Publish(const std::vector<prometheus::MetricFamily>& families);
    // The latest text; from any thread.
    std::shared_ptr<const std::string> Text() const;

private:
    // Held only to swap or copy the pointer.
    mutable std::mutex mutex_;
    std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
};

}  // namespace exporter
