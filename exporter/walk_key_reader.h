#pragma once
// Reads keys with the walk of the console and kestrinctl, over the
// key-service client library.
#include <atomic>
#include <map>
#include <memory>
#include <stop_token>

#include "exporter/key_reader.h"
#include "manager/core/library_key_service.h"
#include "manager/core/module_table.h"

namespace exporter {

// Finds and opens a key once and keeps its handle while its walks succeed;
// after a failed walk the next one finds and opens the key again, so that
// a key service that restarted (and hands out new handles) is followed. A
// walk ends at its first failed query (manager::Walk), and has the
// library's MaxInFlight queries in flight at once. One thread at a time.
class WalkKeyReader : public KeyReader {
public:
    WalkKeyReader();
    KeyReading Read(const std::string& vendorId, std::stop_token stop) override;

private:
    // Counted on the walk's query threads.
    struct Tally {
        std::atomic<std::uint64_t> exchanges{0};
        std::atomic<std::uint64_t> unanswered{0};
    };
    void Count(manager::QueryKind kind, std::uint32_t status);

    Tally tally_;
    manager::LibraryKeyService service_;
    std::unique_ptr<manager::ModuleTable> table_;
    std::map<std::string, std::uint32_t> handles_;  // of the keys open, by VendorID
};

}  // namespace exporter
