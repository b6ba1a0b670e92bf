// Any reply of the device protocol, any count of bytes said to have arrived
// and any item number: an item found lies wholly inside the bytes that
// arrived, and a 4-byte item reads as its value. These are the readers behind
// the discovery, enumeration, open and execute replies.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "deviceapi/device_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::size_t received = (data[0] | data[1] << 8) % (deviceapi::kMessageSize + 64);
    const std::uint32_t k = data[2] | (data[3] & 0x80 ? 0xFFFFFF00u : 0u);
    data += 4;
    size -= 4;
    deviceapi::DeviceMessage message;
    std::memset(message.bytes, 0, sizeof message.bytes);
    std::memcpy(message.bytes, data, size < sizeof message.bytes ? size : sizeof message.bytes);
    const std::size_t limit =
        received < deviceapi::kMessageSize ? received : deviceapi::kMessageSize;

    for (std::uint32_t itemNumber : {k, 1u, 2u, 3u, 4u}) {
        deviceapi::ItemView item{};
        if (!deviceapi::ItemGet(message, received, itemNumber, &item))
            continue;
        const std::uint8_t* end = message.bytes + limit;
        if (item.data < message.bytes + deviceapi::kMessageHeaderSize + 4 || item.data > end ||
            item.length > static_cast<std::size_t>(end - item.data))
            __builtin_trap();
        std::uint32_t value = 0;
        const bool isWord = deviceapi::ItemGetU32(message, received, itemNumber, &value);
        if (isWord != (item.length == 4) || (isWord && value != deviceapi::LoadLe32(item.data)))
            __builtin_trap();
    }
    // Appending to a received message never writes past the buffer.
    const std::uint8_t extra[8] = {};
    deviceapi::ItemAppend(&message, extra, static_cast<std::uint32_t>(received % 9));
    return 0;
}
