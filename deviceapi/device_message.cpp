/*
 * Builds, reads and exchanges device protocol messages in a fixed 1024-byte buffer. MessageStart
 * clears the buffer and writes the header. ItemAppend walks the existing items to find where the
 * next one goes, and keeps the header's count and length in step, so items go in only after
 * MessageStart. ItemGet walks the same lengths, bounded by the bytes that arrived, and returns
 * views into the buffer. DeviceExchange sends L + 12 bytes, then has a ReplyReader overwrite that
 * same buffer with the reply, one segment at a time.
 */
#include "deviceapi/device_message.h"

#include <cstring>

namespace deviceapi {
namespace {

constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kCountOffset = 8;
// These bytes are counted in the length but never written; they stay zero from the clearing in
// MessageStart.
constexpr std::size_t kClosingZeros = 8;

// Offset just past the last item, walking the lengths; 0 when they run past
// `limit`.
std::size_t ItemsEnd(const DeviceMessage& message, std::uint32_t count, std::size_t limit) {
    std::size_t offset = kMessageHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (offset + 4 > limit)
            return 0;
        const std::uint32_t n = LoadLe32(message.bytes + offset);
        // Compared against the room left rather than added up, so a huge stated length cannot wrap
        // offset + 4 + n.
        if (n > limit - offset - 4)
            return 0;
        offset += 4 + n;
    }
    return offset;
}

}  // namespace

std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreLe32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void MessageStart(DeviceMessage* message, std::uint16_t command) {
    std::memset(message->bytes, 0, kMessageSize);
    message->bytes[0] = 1;
    message->bytes[2] = static_cast<std::uint8_t>(command);
    message->bytes[3] = static_cast<std::uint8_t>(command >> 8);
}

bool ItemAppend(DeviceMessage* message, const void* data, std::uint32_t n) {
    const std::uint32_t count = LoadLe32(message->bytes + kCountOffset);
    const std::size_t end = ItemsEnd(*message, count, kMessageSize);
    if (end == 0 || end + 4 + std::size_t{n} + kClosingZeros > kMessageSize)
        return false;
    StoreLe32(message->bytes + end, n);
    if (n > 0)
        std::memcpy(message->bytes + end + 4, data, n);
    StoreLe32(message->bytes + kCountOffset, count + 1);
    const std::size_t items = end + 4 + n - kMessageHeaderSize;
    // After MessageStart and one 4-byte item: end is 12, items is 8, and L is 16, so MessageLength
    // gives 28.
    StoreLe32(message->bytes + kLengthOffset, static_cast<std::uint32_t>(items + kClosingZeros));
    return true;
}

std::uint32_t MessageLength(const DeviceMessage& message) {
    // With no items L is still 0, so a message just started sends only the 12 header bytes.
    return LoadLe32(message.bytes + kLengthOffset) + kMessageHeaderSize;
}

std::uint16_t MessageCommand(const DeviceMessage& message) {
    return static_cast<std::uint16_t>(message.bytes[2] | message.bytes[3] << 8);
}

bool ItemGet(const DeviceMessage& message, std::size_t received, std::uint32_t k, ItemView* item) {
    const std::size_t limit = received < kMessageSize ? received : kMessageSize;
    if (k == 0 || limit < kMessageHeaderSize)
        return false;
    if (k > LoadLe32(message.bytes + kCountOffset))
        return false;
    // Item k starts where the k - 1 items before it end; walking k items as well checks that item
    // k's own data lies within the received bytes.
    const std::size_t start = ItemsEnd(message, k - 1, limit);
    if (start == 0 || ItemsEnd(message, k, limit) == 0)
        return false;
    item->length = LoadLe32(message.bytes + start);
    item->data = message.bytes + start + 4;
    return true;
}

bool ItemGetU32(const DeviceMessage& message, std::size_t received, std::uint32_t k,
                std::uint32_t* value) {
    ItemView item{};
    if (!ItemGet(message, received, k, &item) || item.length != 4)
        return false;
    *value = LoadLe32(item.data);
    return true;
}

ReplyReader::ReplyReader(DeviceMessage* message, std::uint32_t capacity)
    : message_(message), limit_(capacity < kMessageSize ? capacity : kMessageSize) {
    std::memset(message->bytes, 0, kMessageSize);
}

std::size_t ReplyReader::Room() const {
    return have_ < kMessageHeaderSize ? limit_ - have_ : whole_ - have_;
}

int ReplyReader::Take(std::size_t got) {
    if (got == 0)
        return kReplyClosed;
    have_ += got;
    if (have_ >= kMessageHeaderSize) {
        whole_ = kMessageHeaderSize + std::size_t{LoadLe32(message_->bytes + kLengthOffset)};
        if (whole_ > limit_)
            return kReplyTooLong;
        // Before the header is in, a read may take up to limit_. So if a 40-byte first read states
        // L = 16, whole_ is 28 and have_ is 40, which counts as trailing.
        if (have_ > whole_)
            return kReplyTrailing;
    }
    return have_ < whole_ ? kReplyIncomplete : 0;
}

int DeviceExchange(CommSocket& connection, DeviceMessage* message, std::uint32_t capacity,
                   CommDeadline deadline, std::uint32_t* received) {
    *received = 0;
    const int sent = connection.Send(message->bytes, MessageLength(*message), deadline);
    if (sent != 0)
        return sent;
    ReplyReader reply(message, capacity);
    int result = kReplyIncomplete;
    while (result == kReplyIncomplete) {
        std::size_t got = 0;
        result = connection.Receive(reply.Space(), reply.Room(), &got, deadline);
        if (result == 0)
            result = reply.Take(got);
        *received = reply.Received();
    }
    return result;
}

}  // namespace deviceapi
