/*
 * Converts between byte strings and hexadecimal text: HexTextToBytes reads typed text into a fixed
 * buffer, the two BytesToHexText overloads write two upper-case digits per byte, and HexDumpText
 * builds its 16-byte rows by calling the string overload once per byte.
 */
#include "testconsole/core/hex_text.h"

#include <cstdio>
#include <cstring>

#include "platform/hex_digit.h"

namespace testconsole {

std::size_t HexTextToBytes(std::uint8_t* destination, const char* text, std::size_t max) {
    // A zero max returns before the clear, so the destination is not touched at all.
    if (max == 0)
        return 0;
    std::memset(destination, 0, max);
    std::size_t stored = 0;
    bool literal = false;
    bool skipping = false;
    int waiting = -1;  // a digit still without its partner
    // Stores a lone waiting digit; tells whether the walk ends here.
    auto flush = [&](unsigned char c) {
        if (waiting >= 0) {
            destination[stored++] = static_cast<std::uint8_t>(waiting);
            waiting = -1;
        }
        return c == '\0';
    };
    // Each pass stores at most one byte, so the check against max at the bottom keeps stored from
    // passing it.
    for (const char* p = text;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        bool end = false;
        const int value = platform::HexDigitValue(c);
        // '@' toggles skipping only outside a literal, and it is tested before skipping so that
        // the closing '@' ends the skip; inside "$...$" it is stored like any other character.
        if (c == '@' && !literal) {
            skipping = !skipping;
            end = flush(c);
        } else if (skipping) {
            end = c == '\0';
        } else if (c == '$') {
            literal = !literal;
            end = flush(c);
        } else if (literal && c != '\0') {
            destination[stored++] = c;
            end = flush(c);
        } else if (value >= 0) {
            // Trace of "ABC": A waits, B makes 0xAB, C waits and the NUL flushes it as 0x0C.
            if (waiting < 0) {
                waiting = value;
            } else {
                destination[stored++] = static_cast<std::uint8_t>(waiting << 4 | value);
                waiting = -1;
            }
        } else {
            // Any other character, the NUL included, ends a lone digit, so "1 2" gives 0x01 0x02.
            end = flush(c);
        }
        if (end || stored >= max)
            break;
    }
    return stored;
}

void BytesToHexText(char* destination, const std::uint8_t* bytes, std::size_t count,
                    char separator) {
    static const char kDigits[] = "0123456789ABCDEF";
    // The caller's buffer needs 2 characters per byte, or 3 with a separator.
    for (std::size_t i = 0; i < count; ++i) {
        *destination++ = kDigits[bytes[i] >> 4];
        *destination++ = kDigits[bytes[i] & 0x0F];
        if (separator != '\0')
            *destination++ = separator;
    }
}

std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count) {
    std::string text(count * 2, '\0');
    BytesToHexText(text.data(), bytes, count, '\0');
    return text;
}

std::string HexDumpText(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::size_t kRow = 16;
    std::string text;
    for (std::size_t row = 0; row < count; row += kRow) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "%04zX  ", row);
        if (row > 0)
            text += '\n';
        text += offset;
        std::string printable;
        for (std::size_t i = 0; i < kRow; ++i) {
            if (i == kRow / 2)
                text += ' ';
            if (row + i >= count) {
                text += "   ";  // keeps the text column in line on the last row
                continue;
            }
            const std::uint8_t byte = bytes[row + i];
            text += BytesToHexText(&byte, 1) + ' ';
            printable += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        }
        // Offset, 16 slots of 3 and the gap make 55 characters, so with this blank the text starts
        // at column 56 on every row.
        text += ' ' + printable;
    }
    return text;
}

}  // namespace testconsole
