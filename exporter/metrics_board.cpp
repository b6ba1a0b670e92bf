#include "exporter/metrics_board.h"

#include <prometheus/text_serializer.h>

namespace exporter {

void MetricsBoard::Publish(const std::vector<prometheus::MetricFamily>& families) {
    auto text =
        std::make_shared<const std::string>(prometheus::TextSerializer().Serialize(families));
    std::lock_guard lock(mutex_);
    text_.swap(text);
    // The old text is freed outside the lock, by `text`.
}

std::shared_ptr<const std::string> MetricsBoard::Text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace exporter
