#pragma once
// The seam between the exporter and the key service: a KeyReader walks a
// key once and says what it found and what it cost. The exporter never
// talks to the key service otherwise, so that how a walk is made (one query
// at a time or many in flight) can change behind it.
#include <cstdint>
#include <stop_token>
#include <string>

#include "exporter/key_snapshot.h"

namespace exporter {

struct KeyReading {
    // False when the key service was not found, the key did not open, a
    // query got no answer or the service refused the key's handle: the
    // snapshot is then incomplete and must not be served.
    bool complete = false;
    std::string failure;                // why not, for the log
    std::uint64_t exchanges = 0;        // requests sent, find and open included
    std::uint64_t failedExchanges = 0;  // of those, the ones that got no answer
    KeySnapshot snapshot;
};

class KeyReader {
public:
    virtual ~KeyReader() = default;
    // Walks the key of `vendorId` once. Returns soon after `stop` is asked
    // to stop, with an incomplete reading.
    virtual KeyReading Read(const std::string& vendorId, std::stop_token stop) = 0;
};

}  // namespace exporter
