/*
 * Turns pairs of hexadecimal digits into bytes, holding a pending high digit between characters; a
 * bad character or an odd digit count gives nothing.
 */
#include "peers/deviceserver/hex_bytes.h"

#include "platform/hex_digit.h"

namespace deviceserver {

std::optional<Bytes> HexBytes(std::string_view text) {
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        // A blank is skipped only when no digit is pending; inside a pair it goes to HexDigitValue
        // like any other character.
        if (c == ' ' && high < 0)
            continue;
        const int digit = platform::HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            // For example "0A 1b" gives 0x0A then 0x1B.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

}  // namespace deviceserver
