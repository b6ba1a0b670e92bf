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

// Converts for display, taking code page 936 bytes that do not decode as
// U+FFFD, so that a peer's bad bytes still show as something.
std::string Cp936ToUtf8Lossy(std::string_view cp936);

}  // namespace platform
