#pragma once
// What /metrics serves: the families of the latest publication, replaced
// whole, so that a scrape never waits for a walk and never sees half of one.
#include <memory>
#include <mutex>
#include <vector>

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

namespace exporter {

class MetricsBoard : public prometheus::Collectable {
public:
    void Publish(std::vector<prometheus::MetricFamily> families);
    // Called by the web server's threads for every scrape.
    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    using Families = std::vector<prometheus::MetricFamily>;
    // Held only to swap or copy the pointer.
    mutable std::mutex mutex_;
    std::shared_ptr<const Families> families_ = std::make_shared<const Families>();
};

}  // namespace exporter
