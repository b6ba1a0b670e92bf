/*
 * Maps each command to its request payload size and to the shape of its reply, and writes and
 * reads the packet header. A reply is read in two steps: first ReplyHeadLength bytes, then
 * WholeReplyLength gives the total from them. Header words are big-endian, while a reply's length
 * word is little-endian.
 */
#include "keyclient/packet.h"

#include <algorithm>
#include <cstring>

namespace keyclient {

// A command not listed here gets 0, so its request carries only the header.
std::size_t RequestPayloadSize(std::uint32_t command) {
    switch (command) {
        case CMD_FIND:
            return kFindPayload;
        case CMD_OPEN:
            return kOpenPayload;
        case CMD_QUERY_MODULE:
            return kQueryModulePayload;
        case CMD_QUERY_CONNECTION:
            return kQueryConnectionPayload;
        case CMD_QUERY_PROCESS:
            return kQueryProcessPayload;
        case CMD_KEEP_ALIVE:
            return kKeepAlivePayload;
        case CMD_DELETE_CONNECTION:
            return kDeleteConnectionPayload;
        default:
            return 0;
    }
}

// Any command not listed, such as keep-alive or delete, gets a status-only reply.
ReplyShape ReplyShapeOf(std::uint32_t command) {
    switch (command) {
        case CMD_FIND:
        case CMD_OPEN:
            return ReplyShape::kValue;
        case CMD_QUERY_MODULE:
        case CMD_QUERY_CONNECTION:
        case CMD_QUERY_PROCESS:
            return ReplyShape::kData;
        default:
            return ReplyShape::kStatus;
    }
}

std::size_t WholeReplyLength(ReplyShape shape, const std::uint8_t* head) {
    switch (shape) {
        case ReplyShape::kStatus:
            return kHeaderSize;
        case ReplyShape::kValue:
            return kOffData;
        case ReplyShape::kData:
            break;
    }
    // The sum is taken in 64 bits so that it cannot wrap. For example, a length word of 9 gives 32
    // + 9 = 41 bytes, while 0xFFFFFFFF gives about 4.3 billion, which is capped to 512.
    const std::uint64_t length = std::uint64_t{kOffData} + GetLe32(head + kOffValue);
    return static_cast<std::size_t>(std::min<std::uint64_t>(length, kMessageCapacity));
}

void WriteHeader(std::uint8_t* packet, std::uint32_t tick, std::uint32_t command,
                 std::uint32_t status) {
    // The header starts with the eight magic bytes and no terminator, which fills bytes 0 to 7.
    std::memcpy(packet, kPacketMagic, sizeof kPacketMagic);
    PutBe32(packet + kOffTick, tick);
    PutBe32(packet + kOffVersion, kProtocolVersion);
    PutBe32(packet + kOffReserved, 0);
    PutBe32(packet + kOffCommand, command);
    PutBe32(packet + kOffStatus, status);
}

bool HasHeader(const std::uint8_t* packet, std::size_t length) {
    // The length is checked first, so memcmp never reads past a packet shorter than a header.
    return length >= kHeaderSize && std::memcmp(packet, kPacketMagic, sizeof kPacketMagic) == 0;
}

PacketHeader ReadHeader(const std::uint8_t* packet) {
    return {GetBe32(packet + kOffTick), GetBe32(packet + kOffVersion),
            GetBe32(packet + kOffReserved), GetBe32(packet + kOffCommand),
            GetBe32(packet + kOffStatus)};
}

}  // namespace keyclient
