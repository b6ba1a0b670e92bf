#pragma once
// Text on screen and in our files is UTF-8; text on the wire to a peer is
// code page 936 (GBK), as the servers expect.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Nothing when the text cannot be converted.
std::optional<std::string> Utf8ToCp936(std::string_view utf8);
std::optional<std::string> Cp936ToUtf8(std::string_view cp936);

// Byte length of UTF-8 text once in code page 936; nothing when it cannot be converted.
std::optional<std::size_t> Cp936Length(std::string_view utf8);

// Converts for display, so that a peer's bad bytes still show as something:
// each byte sequence that does not decode becomes one U+FFFD. A lead byte and
// the byte after it count as one such sequence unless that byte is ASCII, which
// then reads on its own.
std::string Cp936ToUtf8Lossy(std::string_view cp936);

enum class ByteOrder { kLittleEndian, kBigEndian };

// UTF-16 text (without its byte-order mark) in code page 936, as Windows hands
// Unicode text to its ANSI calls: '?' for each 16-bit unit the code page has
// no code for, and a final odd byte, half a unit, dropped.
std::string Utf16ToCp936Lossy(std::string_view utf16, ByteOrder order);

}  // namespace platform
