#include "testconsole/core/float_text.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/trim.h"
#include "testconsole/core/hex_text.h"

namespace testconsole {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000;
constexpr std::uint32_t kExponentBits = 0x7F800000;
constexpr std::uint32_t kMantissaBits = 0x007FFFFF;
constexpr std::uint32_t kQuietNan = 0x00400000;  // the mantissa of the usual quiet NaN

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if ((text[i] | 0x20) != prefix[i])
            return false;
    }
    return true;
}

// "nan(0x...)" as FormatFloatGeneral writes a NaN with a mantissa of its own;
// strtof would set the quiet bit and lose a signalling NaN's.
std::optional<float> ParseNanWithMantissa(std::string_view text) {
    std::uint32_t sign = 0;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.front() == '-' ? kSignBit : 0;
        text.remove_prefix(1);
    }
    if (!StartsWithNoCase(text, "nan(0x") || text.back() != ')')
        return std::nullopt;
    const std::string_view digits = text.substr(6, text.size() - 7);
    std::uint32_t mantissa = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), mantissa, 16);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
        mantissa == 0 || mantissa > kMantissaBits) {
        return std::nullopt;
    }
    return FromBits(sign | kExponentBits | mantissa);
}

}  // namespace

std::string FormatFloatGeneral(float value) {
    if (std::isnan(value)) {
        const std::uint32_t bits = Bits(value);
        std::string text = (bits & kSignBit) ? "-nan" : "nan";
        if ((bits & kMantissaBits) != kQuietNan) {
            char mantissa[16];
            const auto end =
                std::to_chars(mantissa, mantissa + sizeof mantissa, bits & kMantissaBits, 16).ptr;
            text += "(0x" + std::string(mantissa, end) + ")";
        }
        return text;
    }
    // to_chars is "%g" without the locale's decimal comma; infinities come
    // out as "inf" and "-inf", which strtof reads back.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::optional<float> ParseFloatText(std::string_view text) {
    text = platform::Trim(text, " \t\r\n");
    if (text.empty())
        return std::nullopt;
    if (const auto nan = ParseNanWithMantissa(text))
        return nan;
    // strtof in the C locale, whatever the user's: decimal and hexadecimal
    // notation, "inf" and "nan". It must read the whole text, and a value
    // past the largest float is refused rather than taken as infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float value = strtof_l(copy.c_str(), &end, cLocale);
    if (end != copy.c_str() + copy.size() || (std::isinf(value) && errno == ERANGE))
        return std::nullopt;
    return value;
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
