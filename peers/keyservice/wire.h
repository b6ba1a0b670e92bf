#pragma once
// The key-service packet as this stand-in reads and writes it, written from
// the protocol's description and not from the client's code, so that a
// mistake in either shows up between them: a 28-byte header of the magic
// "NetTarvy" and five big-endian words (tick, version, reserved, command,
// status), then a payload whose integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace keyservice {

enum Command : std::uint32_t {
    kFind = 1,
    kOpen = 2,
    kQueryModule = 33,
    kQueryConnection = 34,
    kQueryProcess = 35,
    kKeepAlive = 36,
    kDeleteConnection = 51,
};

inline constexpr std::size_t kHeaderLength = 28;
// A packet travels in at most 512 bytes, either way.
inline constexpr std::size_t kMaxPacket = 512;
// The administrator's user name and password fields of a delete.
inline constexpr std::size_t kCredentialLength = 100;

// The length of a command's request payload; 0 for a command the protocol
// lacks.
std::size_t RequestPayloadLength(std::uint32_t command);

std::uint32_t ReadLe32(const std::uint8_t* p);
void WriteLe32(std::uint8_t* p, std::uint32_t value);
std::uint32_t ReadBe32(const std::uint8_t* p);
void WriteBe32(std::uint8_t* p, std::uint32_t value);

// A deciphered request: its header words and its payload.
struct Request {
    std::uint32_t tick = 0;
    std::uint32_t version = 0;
    std::uint32_t reserved = 0;
    std::uint32_t command = 0;
    std::uint32_t status = 0;
    std::span<const std::uint8_t> payload;
};

// Nothing when the packet is shorter than a header or lacks the magic.
std::optional<Request> ReadRequest(std::span<const std::uint8_t> packet);

// Writes a packet in clear into `out` (kMaxPacket bytes): the header with
// version 3 and reserved 0, then `payload`. Returns its length.
std::size_t WritePacket(std::uint32_t tick, std::uint32_t command, std::uint32_t status,
                        std::span<const std::uint8_t> payload, std::uint8_t* out);

// The reply shapes, answering `request` (its tick and command echoed): the
// header alone, a 4-byte value, or a data length word and the data.
std::size_t WriteStatusReply(const Request& request, std::uint32_t status, std::uint8_t* out);
std::size_t WriteValueReply(const Request& request, std::uint32_t status, std::uint32_t value,
                            std::uint8_t* out);
std::size_t WriteDataReply(const Request& request, std::uint32_t status,
                           std::span<const std::uint8_t> data, std::uint8_t* out);

}  // namespace keyservice
