#pragma once
// The device protocol as this server reads and writes it, kept apart from
// the client's code so that the two cannot share a mistake. A message is a
// 12-byte header (version, command, length L, item count; little-endian)
// and items of a 4-byte length and their bytes; a message with items ends in
// 8 zero bytes, which L counts. A whole message is L + 12 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deviceserver {

inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kMessageCapacity = 1024;  // the client's message buffer
inline constexpr std::size_t kRecordSize = 92;

enum Command : std::uint16_t {
    kEnumerate = 10,
    kOpen = 20,
    kExecute = 60,
    kClose = 70,
};

using Bytes = std::vector<std::uint8_t>;

std::uint32_t ReadU32(const std::uint8_t* bytes);
void AppendU32(Bytes* out, std::uint32_t value);

// The length L that a header states.
std::uint32_t StatedLength(const std::uint8_t* header);

// A request as it arrived: its command and the items that lie wholly inside
// its bytes, in order. Item numbers start at 1, as the protocol counts them.
struct Request {
    std::uint16_t command = 0;
    std::vector<std::span<const std::uint8_t>> items;

    std::optional<std::span<const std::uint8_t>> Item(std::size_t number) const;
    // The item when it is exactly 4 bytes.
    std::optional<std::uint32_t> ItemU32(std::size_t number) const;
    std::optional<std::string> ItemText(std::size_t number) const;
};

// Reads the header and the items of a whole request (at least the header);
// the items point into `bytes`, which must outlive the request.
Request DecodeRequest(std::span<const std::uint8_t> bytes);

// A reply or any other message, item by item.
class MessageWriter {
public:
    explicit MessageWriter(std::uint16_t command) : command_(command) {}

    MessageWriter& Add(std::span<const std::uint8_t> item);
    MessageWriter& AddU32(std::uint32_t value);
    MessageWriter& AddText(const std::string& text);

    // Header, items and, after any item, the 8 closing zero bytes.
    Bytes Encode() const;

private:
    std::uint16_t command_;
    std::uint32_t count_ = 0;
    Bytes items_;
};

// A reply whose first item is the status.
MessageWriter StatusReply(std::uint16_t command, std::uint32_t status);

// One device as an enumeration reply lists it.
struct DeviceRecord {
    std::uint32_t version = 0;
    std::uint32_t handle = 0;
    std::uint8_t atr[64] = {};  // the answer-to-reset, TS first
};

// The 92 bytes of a record: slot index (0; the client numbers the records),
// version, handle, 12 reserved bytes, the answer-to-reset, 4 reserved bytes.
void AppendRecord(Bytes* out, const DeviceRecord& record);

}  // namespace deviceserver
