#pragma once
// A scenario file tells deviceserver-sim which devices it serves and how the
// program files in them behave.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peers/deviceserver/wire.h"

namespace deviceserver {

enum class ProgramKind {
    kEcho,       // answers the deciphered input
    kStatus,     // answers the status `value` and nothing else
    kSilent,     // never answers
    kLong,       // answers `value` bytes of 00 01 02 ... and the length `value`
    kLate,       // answers as kEcho, `value` milliseconds late
    kSplit,      // answers as kEcho in `value` segments, `pauseMs` apart
    kDuplicate,  // answers as kEcho, and the same bytes again `value` milliseconds later
};

// How the server answers an enumeration request.
enum class EnumerationKind {
    kRecords,   // its devices' records, or status 17 when the caller's room is too small
    kTooSmall,  // status 17 and its records' byte count, whatever room the caller has
    kSilent,    // never: the connection stays open, unanswered
};

struct Program {
    std::string name;  // 4 characters
    ProgramKind kind;
    std::uint32_t value;
    std::uint32_t pauseMs;
};

struct SimDevice {
    DeviceRecord record;
    std::string identifier;  // from the answer-to-reset; names the device in an open request
    std::vector<Program> programs;
};

struct Scenario {
    std::string developer;               // empty or "ALL": every developer sees the devices
    std::uint32_t discoveryAnswers = 1;  // copies of the answer to each discovery datagram
    EnumerationKind enumeration = EnumerationKind::kRecords;
    std::vector<SimDevice> devices;
};

// At most this many records fit one enumeration reply.
inline constexpr std::size_t kMaxSimDevices = 10;

std::optional<Scenario> LoadScenario(const std::string& file, std::string* error);

const Program* FindProgram(const SimDevice& device, const std::string& name);

// The name an open request gives a device: the historical bytes of its
// answer-to-reset (ISO/IEC 7816-3) from the eighth on, up to a zero byte;
// empty when it has fewer than 8.
std::string AtrIdentifier(const std::uint8_t (&atr)[64]);

}  // namespace deviceserver
