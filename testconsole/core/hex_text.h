#pragma once
// Byte strings typed and shown as hexadecimal text: two upper-case digits per
// byte on output, either case on input.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testconsole {

// Clears `max` bytes of `destination`, then stores at most `max` bytes read
// from the NUL-terminated `text`: digit pairs give bytes, a lone digit before
// any other character gives a byte of its own value, "$...$" stores the
// characters between as they are, "@...@" is skipped. Returns the bytes stored.
std::size_t HexTextToBytes(std::uint8_t* destination, const char* text, std::size_t max);

// Writes 2 characters per byte, plus `separator` after each byte when it is
// not '\0'; writes no terminator.
void BytesToHexText(char* destination, const std::uint8_t* bytes, std::size_t count,
                    char separator);

// The same without separator, as a string.
std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count);

// A readable view of the bytes, 16 a row, rows separated by '\n': the offset
// in 4 hexadecimal digits, the bytes in hexadecimal (a gap after the eighth)
// and the bytes as text, '.' for those outside printable ASCII. Empty for no
// bytes.
std::string HexDumpText(const std::uint8_t* bytes, std::size_t count);

}  // namespace testconsole
