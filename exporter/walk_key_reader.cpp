/*
 * Reads a key by VendorID with the walk the console uses, keeping one open handle for each
 * VendorID across reads. Read finds and opens the key on first use, or again after a failed walk
 * has dropped its handle. It then runs manager::Walk over the shared module table into a
 * SnapshotCollector. The service calls Count from its query threads, and Read adds that tally to
 * the Find and Open exchanges it counted itself. A complete walk returns its snapshot; any other
 * outcome returns a failure text.
 */
#include "exporter/walk_key_reader.h"

#include <cstdio>

#include "keyclient/keyclient.h"

namespace exporter {
namespace {

// For example, StatusText("opening the key failed", 0x1F) gives "opening the key failed: status
// 0x0000001F".
std::string StatusText(const char* what, std::uint32_t status) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: status 0x%08X", what, status);
    return text;
}

}  // namespace

// tally_ is declared before service_, so it is built before the callback that touches it can run;
// table_ is built once and reused by every walk.
WalkKeyReader::WalkKeyReader()
    : service_([this](manager::QueryKind kind, std::uint32_t status) { Count(kind, status); }),
      table_(std::make_unique<manager::ModuleTable>()) {}

void WalkKeyReader::Count(manager::QueryKind, std::uint32_t status) {
    ++tally_.exchanges;
    // Only KS_ERR_EXCHANGE counts as unanswered, because any other status came back from the
    // service.
    if (status == keyclient::KS_ERR_EXCHANGE)
        ++tally_.unanswered;
}

KeyReading WalkKeyReader::Read(const std::string& vendorId, std::stop_token stop) {
    KeyReading reading;
    // The tally is reset on every read, so it holds only this read's walk.
    tally_.exchanges = 0;
    tally_.unanswered = 0;
    auto open = handles_.find(vendorId);
    if (open == handles_.end()) {
        // Find and open, as the console's connect button does.
        const std::uint32_t found = service_.Find(vendorId, stop);
        ++reading.exchanges;
        if (found == keyclient::KS_ERR_EXCHANGE)
            ++reading.failedExchanges;
        if (found != keyclient::KS_OK) {
            reading.failure = StatusText("finding the key failed", found);
            return reading;
        }
        // Open fills in one handle, as its count of 1 asks.
        std::uint32_t handle = 0;
        const std::uint32_t opened = service_.Open(&handle, 1, stop);
        ++reading.exchanges;
        if (opened == keyclient::KS_ERR_EXCHANGE)
            ++reading.failedExchanges;
        if (opened != keyclient::KS_OK) {
            reading.failure = StatusText("opening the key failed", opened);
            return reading;
        }
        // The handle is stored only after both calls succeed; an early return leaves no entry, so
        // the next read tries again.
        open = handles_.emplace(vendorId, handle).first;
    }

    SnapshotCollector collector;
    // The stop token is moved in here, because Read does not need it after the walk.
    const manager::WalkOutcome outcome =
        manager::Walk(service_, open->second, *table_, collector, std::move(stop));
    reading.exchanges += tally_.exchanges;
    reading.failedExchanges += tally_.unanswered;
    switch (outcome.kind) {
        case manager::WalkOutcome::kComplete:
            // This returns early so the handle stays open for the next read.
            reading.complete = true;
            reading.snapshot = collector.Take();
            return reading;
        case manager::WalkOutcome::kStopped:
            reading.failure = "stopped";
            break;
        case manager::WalkOutcome::kNoAnswer:
            // Several queries may have been in flight: how many of them
            // went unanswered says more than which one was read first.
            reading.failure = "a query got no answer (" + std::to_string(tally_.unanswered) +
                              " of " + std::to_string(tally_.exchanges) + " unanswered)";
            break;
        case manager::WalkOutcome::kRefused:
            // What a key service says to a handle it does not know, after a
            // restart for instance.
            reading.failure =
                StatusText("the key service refused the key's handle", outcome.status);
            break;
    }
    // Every outcome except a complete walk ends here, a stopped one included, so the next read
    // finds and opens the key afresh.
    handles_.erase(open);
    return reading;
}

}  // namespace exporter
