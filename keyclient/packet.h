#pragma once
// The key-service packet: a 28-byte header whose five words are big-endian,
// then a payload whose integers are little-endian.
#include <cstddef>
#include <cstdint>

namespace keyclient {

inline constexpr char kPacketMagic[8] = {'N', 'e', 't', 'T', 'a', 'r', 'v', 'y'};
inline constexpr std::uint32_t kProtocolVersion = 3;

inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kMessageCapacity = 512;  // NetMessage data area
inline constexpr std::size_t kRequestCapacity = 540;  // a request's buffer
inline constexpr std::size_t kMaxRequestPayload = kRequestCapacity - kHeaderSize;

// Header field offsets.
inline constexpr std::size_t kOffTick = 8;
inline constexpr std::size_t kOffVersion = 12;
inline constexpr std::size_t kOffReserved = 16;
inline constexpr std::size_t kOffCommand = 20;
inline constexpr std::size_t kOffStatus = 24;
// Replies: the value (find, open) or the data length (queries) at offset 28,
// the data of a query from offset 32.
inline constexpr std::size_t kOffValue = 28;
inline constexpr std::size_t kOffData = 32;

enum Command : std::uint32_t {
    CMD_FIND = 1,
    CMD_OPEN = 2,
    CMD_QUERY_MODULE = 33,
    CMD_QUERY_CONNECTION = 34,
    CMD_QUERY_PROCESS = 35,
    CMD_KEEP_ALIVE = 36,
    CMD_DELETE_CONNECTION = 51,
};

// The data queries: those that may be in flight together, and sent again.
inline constexpr bool IsQuery(std::uint32_t command) {
    return command == CMD_QUERY_MODULE || command == CMD_QUERY_CONNECTION ||
           command == CMD_QUERY_PROCESS;
}

// Request payload sizes.
inline constexpr std::size_t kFindPayload = 8;
inline constexpr std::size_t kOpenPayload = 4;
inline constexpr std::size_t kQueryModulePayload = 5;
inline constexpr std::size_t kQueryConnectionPayload = 9;
inline constexpr std::size_t kQueryProcessPayload = 13;
inline constexpr std::size_t kKeepAlivePayload = 15;
inline constexpr std::size_t kDeleteConnectionPayload = 215;

// Payload size of a request for `command`; 0 for a command this protocol lacks.
std::size_t RequestPayloadSize(std::uint32_t command);

// What a reply carries after its header: the status alone (keep-alive,
// delete), a 4-byte value (find, open), or a length word and that many data
// bytes (queries).
enum class ReplyShape { kStatus, kValue, kData };
ReplyShape ReplyShapeOf(std::uint32_t command);

// Bytes of a reply that must be there before its whole length is known.
inline constexpr std::size_t ReplyHeadLength(ReplyShape shape) {
    return shape == ReplyShape::kStatus ? kHeaderSize : kOffData;
}
// The length of the whole reply whose first ReplyHeadLength bytes, deciphered,
// are `head`: the header, the value, or the length word and its data; never
// more than kMessageCapacity.
std::size_t WholeReplyLength(ReplyShape shape, const std::uint8_t* head);

inline std::uint32_t GetLe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline std::uint32_t GetBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}
inline void PutBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Writes the magic and the five header words, in network byte order, at
// the start of `packet` (at least kHeaderSize bytes).
void WriteHeader(std::uint8_t* packet, std::uint32_t tick, std::uint32_t command,
                 std::uint32_t status);

// True when `packet` of `length` bytes is long enough for a header and
// starts with the magic.
bool HasHeader(const std::uint8_t* packet, std::size_t length);

// The header words as a peer reads them, in host byte order.
struct PacketHeader {
    std::uint32_t dwTick;
    std::uint32_t dwVersion;
    std::uint32_t dwReserved;
    std::uint32_t dwCommand;
    std::uint32_t dwStatus;
};
PacketHeader ReadHeader(const std::uint8_t* packet);

}  // namespace keyclient
