#pragma once
// Text as the bytes of UTF-16, the way Windows saves "Unicode" files.
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace platform::test {

inline std::string Utf16Bytes(std::u16string_view text,
                              ByteOrder order = ByteOrder::kLittleEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes +=
            order == ByteOrder::kLittleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

}  // namespace platform::test
