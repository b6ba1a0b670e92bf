#pragma once
// The device protocol's message: a 12-byte header (version, command, length
// L, item count; little-endian) and items of a 4-byte length and the data,
// in a buffer of 1024 bytes. Requests are sent as L + 12 bytes.
#include <cstddef>
#include <cstdint>

#include "deviceapi/common/netcomm.h"

namespace deviceapi {

inline constexpr std::size_t kMessageSize = 1024;
inline constexpr std::size_t kMessageHeaderSize = 12;
inline constexpr std::uint32_t kReceiveCapacity = 1012;  // replies during enumeration

inline constexpr std::uint16_t kCommandEnumerate = 10;
inline constexpr std::uint16_t kCommandOpen = 20;
inline constexpr std::uint16_t kCommandExecute = 60;
inline constexpr std::uint16_t kCommandClose = 70;

struct DeviceMessage {
    std::uint8_t bytes[kMessageSize];
};

std::uint32_t LoadLe32(const std::uint8_t* p);
void StoreLe32(std::uint8_t* p, std::uint32_t value);

// Clears the buffer and writes version 1, the command, length 0, no items.
void MessageStart(DeviceMessage* message, std::uint16_t command);

// Appends one item and updates the length. Refuses (returning false, message
// unchanged) an item that would not leave room for the 8 closing zero bytes.
bool ItemAppend(DeviceMessage* message, const void* data, std::uint32_t n);

// Bytes to send: L + 12.
std::uint32_t MessageLength(const DeviceMessage& message);

std::uint16_t MessageCommand(const DeviceMessage& message);

struct ItemView {
    const std::uint8_t* data;
    std::uint32_t length;
};

// Item k (from 1) of a message of which `received` bytes arrived. False when
// k is beyond the item count or any item up to k runs past those bytes.
bool ItemGet(const DeviceMessage& message, std::size_t received, std::uint32_t k, ItemView* item);

// Item k when it is exactly 4 bytes, as a little-endian value.
bool ItemGetU32(const DeviceMessage& message, std::size_t received, std::uint32_t k,
                std::uint32_t* value);

// Results of DeviceExchange besides 0, kCommTimeout and kCommFailed.
inline constexpr int kReplyTooLong = -2;    // the header states more than the capacity
inline constexpr int kReplyClosed = -3;     // the peer closed before the reply was whole
inline constexpr int kReplyTrailing = -4;   // bytes past the stated length: out of step
inline constexpr int kReplyIncomplete = 2;  // bytes still missing

// Gathers one reply into the cleared buffer as its bytes arrive: the
// 12-byte header, then the length it states (L + 12), never more than
// `capacity` bytes.
class ReplyReader {
public:
    ReplyReader(DeviceMessage* message, std::uint32_t capacity);

    // Where the next read goes and how much it may take: as much as fits
    // until the header is in, so that a reply that is there whole costs one
    // read, then only what is still missing, so that the bytes of anything
    // after the reply stay unread.
    std::uint8_t* Space() const { return message_->bytes + have_; }
    std::size_t Room() const;

    // Takes the `got` bytes just read there (0: the peer closed).
    // kReplyIncomplete while bytes are missing, 0 once the reply is whole,
    // or kReplyTooLong, kReplyClosed or kReplyTrailing.
    int Take(std::size_t got);

    std::uint32_t Received() const { return static_cast<std::uint32_t>(have_); }

private:
    DeviceMessage* message_;
    std::size_t limit_;
    std::size_t have_ = 0;
    std::size_t whole_ = kMessageHeaderSize;  // known once the header is in
};

// Sends the request, then reads one whole reply with a ReplyReader, over as
// many segments as it takes, never past the deadline. `received` gets the
// bytes read.
int DeviceExchange(CommSocket& connection, DeviceMessage* message, std::uint32_t capacity,
                   CommDeadline deadline, std::uint32_t* received);

}  // namespace deviceapi
