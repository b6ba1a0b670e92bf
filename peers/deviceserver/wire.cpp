/*
 * Reads and writes the little-endian message format. DecodeRequest splits received bytes into item
 * spans that Request reads by 1-based number; the spans point into the caller's buffer, which must
 * outlive the Request. MessageWriter collects length-prefixed items and Encode adds the header and
 * closing zeros, while AppendRecord lays out one device record for enumeration replies.
 */
#include "peers/deviceserver/wire.h"

namespace deviceserver {

// bytes[0] is least significant; the caller provides four readable bytes.
std::uint32_t ReadU32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

void AppendU32(Bytes* out, std::uint32_t value) {
    // Low byte first: 0x5C becomes 5C 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t StatedLength(const std::uint8_t* header) {
    // L sits after the 2-byte version and 2-byte command.
    return ReadU32(header + 4);
}

std::optional<std::span<const std::uint8_t>> Request::Item(std::size_t number) const {
    // Number 0 and numbers past the arrived items give nullopt.
    if (number == 0 || number > items.size())
        return std::nullopt;
    return items[number - 1];
}

std::optional<std::uint32_t> Request::ItemU32(std::size_t number) const {
    const auto item = Item(number);
    // Any other size gives nullopt rather than a partial read.
    if (!item || item->size() != 4)
        return std::nullopt;
    return ReadU32(item->data());
}

std::optional<std::string> Request::ItemText(std::size_t number) const {
    const auto item = Item(number);
    if (!item)
        return std::nullopt;
    return std::string(item->begin(), item->end());
}

Request DecodeRequest(std::span<const std::uint8_t> bytes) {
    Request request;
    // Shorter than a header: command 0 and no items.
    if (bytes.size() < kHeaderSize)
        return request;
    // The stated length is not used; items are read to the end of the given bytes.
    request.command = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
    const std::uint32_t count = ReadU32(&bytes[8]);
    std::size_t at = kHeaderSize;
    // The count is the sender's word; only items that arrived whole count.
    for (std::uint32_t i = 0; i < count && bytes.size() - at >= 4; ++i) {
        const std::uint32_t length = ReadU32(&bytes[at]);
        // Compared against the bytes left after the length word, so a huge length cannot overflow
        // at + 4 + length.
        if (length > bytes.size() - at - 4)
            break;
        request.items.push_back(bytes.subspan(at + 4, length));
        at += 4 + length;
    }
    return request;
}

MessageWriter& MessageWriter::Add(std::span<const std::uint8_t> item) {
    // Each item is its 4-byte length followed by its bytes.
    AppendU32(&items_, static_cast<std::uint32_t>(item.size()));
    items_.insert(items_.end(), item.begin(), item.end());
    ++count_;
    return *this;
}

MessageWriter& MessageWriter::AddU32(std::uint32_t value) {
    Bytes item;
    AppendU32(&item, value);
    return Add(item);
}

MessageWriter& MessageWriter::AddText(const std::string& text) {
    // The characters go out as raw bytes, with no terminating zero.
    return Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Bytes MessageWriter::Encode() const {
    constexpr std::size_t kClosingZeros = 8;
    // With no items the length is 0 and no closing zeros follow; one 4-byte item gives 8 + 8 = 16.
    const std::size_t length = count_ == 0 ? 0 : items_.size() + kClosingZeros;
    // Version 1 then the command, both low byte first.
    Bytes message = {1, 0, static_cast<std::uint8_t>(command_),
                     static_cast<std::uint8_t>(command_ >> 8)};
    AppendU32(&message, static_cast<std::uint32_t>(length));
    AppendU32(&message, count_);
    message.insert(message.end(), items_.begin(), items_.end());
    // Pads with the 8 closing zeros that length already counts.
    message.resize(kHeaderSize + length, 0);
    return message;
}

// Returns the writer so callers can add items after the status.
MessageWriter StatusReply(std::uint16_t command, std::uint32_t status) {
    MessageWriter reply(command);
    reply.AddU32(status);
    return reply;
}

void AppendRecord(Bytes* out, const DeviceRecord& record) {
    // 4 + 4 + 4 + 12 + 64 + 4 bytes, matching kRecordSize of 92.
    AppendU32(out, 0);
    AppendU32(out, record.version);
    AppendU32(out, record.handle);
    out->insert(out->end(), 12, 0);
    out->insert(out->end(), std::begin(record.atr), std::end(record.atr));
    out->insert(out->end(), 4, 0);
}

}  // namespace deviceserver
