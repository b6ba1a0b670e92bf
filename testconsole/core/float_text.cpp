#include "testconsole/core/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "testconsole/core/hex_text.h"

namespace testconsole {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string FormatFloatGeneral(float value) {
    // to_chars is "%g" without the locale's decimal comma.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::optional<float> ParseFloatText(std::string_view text) {
    text = TrimBlanks(text);
    // Plain decimal notation only: no "inf", "nan" or hexadecimal floats.
    if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string_view::npos) {
        return std::nullopt;
    }
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        std::fabs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

std::string FloatToHexText(float value) {
    std::uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return BytesToHexText(bytes, sizeof bytes);
}

float HexTextToFloat(std::string_view text) {
    std::uint8_t bytes[sizeof(float)];
    HexTextToBytes(bytes, std::string(text).c_str(), sizeof bytes);
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace testconsole
