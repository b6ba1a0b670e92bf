#include "exporter/metrics_board.h"

namespace exporter {

void MetricsBoard::Publish(std::vector<prometheus::MetricFamily> families) {
    auto published = std::make_shared<const Families>(std::move(families));
    std::lock_guard lock(mutex_);
    families_.swap(published);
    // The old families are freed outside the lock, by `published`.
}

std::vector<prometheus::MetricFamily> MetricsBoard::Collect() const {
    std::shared_ptr<const Families> families;
    {
        std::lock_guard lock(mutex_);
        families = families_;
    }
    return *families;
}

}  // namespace exporter
