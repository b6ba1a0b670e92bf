// Any 64-byte answer-to-reset: the identifier is at most 8 characters, NUL
// terminated, without zero bytes, and nothing past the 64 bytes is read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "deviceapi/atr_identifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A heap block of exactly kAtrSize bytes: one byte read beyond is caught.
    auto atr = std::make_unique<std::uint8_t[]>(deviceapi::kAtrSize);
    std::memset(atr.get(), 0, deviceapi::kAtrSize);
    std::memcpy(atr.get(), data, size < deviceapi::kAtrSize ? size : deviceapi::kAtrSize);
    auto identifier = std::make_unique<char[]>(9);
    const std::size_t length = deviceapi::ReadAtrIdentifier(atr.get(), identifier.get());
    if (length > 8 || identifier[length] != '\0' || std::strlen(identifier.get()) != length)
        __builtin_trap();
    return 0;
}
