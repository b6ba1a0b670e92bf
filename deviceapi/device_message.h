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
inline constexpr int kReplyTooLong = -2;   // the header states more than the capacity
inline constexpr int kReplyClosed = -3;    // the peer closed before the reply was whole
inline constexpr int kReplyTrailing = -4;  // bytes past the stated length: out of step

// Sends the request, then reads one whole reply into the cleared buffer:
// reads until the length that the reply's header states (L + 12), which
// may take several segments, never more than `capacity` bytes and never
// past the deadline. `received` gets the bytes read.
int DeviceExchange(CommSocket& connection, DeviceMessage* message, std::uint32_t capacity,
                   CommDeadline deadline, std::uint32_t* received);

}  // namespace deviceapi
