/*
 * Reads the parts of a force-disconnect target out of node texts and typed input. It handles
 * decimal numbers, module numbers, and six-byte adapter addresses. Addresses are read leniently
 * from tree leaves and strictly from what the user types.
 */
#include "manager/core/disconnect_target.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/hex_digit.h"

namespace manager {

std::int64_t ReadDecimalWide(std::string_view text) {
    constexpr std::int64_t kBound = std::int64_t{1} << 40;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kBound, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

std::int32_t ReadDecimal(std::string_view text) {
    const std::int64_t value = ReadDecimalWide(text);
    // A value out of range reads as 0 rather than being clamped, so "3000000000" gives 0.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

std::uint8_t ModuleNumberFromText(std::string_view moduleText) {
    constexpr std::size_t kPrefix = 6;  // "Module"
    if (moduleText.size() < kPrefix)
        return 0;
    // The first six characters are skipped without being checked. "Module300" reads 300, and the
    // cast keeps 44.
    return static_cast<std::uint8_t>(ReadDecimal(moduleText.substr(kPrefix)));
}

std::array<std::uint8_t, 6> AdapterAddressFromText(std::string_view text) {
    std::array<std::uint8_t, 6> address{};
    for (auto& byte : address) {
        // Each byte takes up to three characters: from "00-1a-..." it reads "00", then "1a". Once
        // the text runs out, the remaining bytes stay 0.
        std::string_view piece = text.substr(0, 3);
        piece = piece.substr(0, piece.find_first_of(";,.- :"));
        int high = piece.size() > 0 ? platform::HexDigitValue(piece[0]) : 0;
        int low = piece.size() > 1 ? platform::HexDigitValue(piece[1]) : 0;
        byte = static_cast<std::uint8_t>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
        text.remove_prefix(std::min<std::size_t>(3, text.size()));
    }
    return address;
}

std::optional<std::array<std::uint8_t, 6>> ParseAdapterAddress(std::string_view text) {
    // Where the separators stand in each spelling, and which they may be.
    std::string_view separators;
    std::size_t group = 0;  // digits between two separators
    // With 17 characters the separators sit at indices 2, 5, 8 and so on; with 14 they sit at 4
    // and 9.
    if (text.size() == 17) {
        separators = "-: ";
        group = 2;
    } else if (text.size() == 14) {
        separators = ".";
        group = 4;
    } else if (text.size() != 12) {
        return std::nullopt;
    }
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (group != 0 && i % (group + 1) == group) {
            // Every separator must equal the first one, at text[group], so "00-1a:2b-..." is
            // refused.
            if (separators.find(text[i]) == std::string_view::npos || text[i] != text[group])
                return std::nullopt;
        } else if (platform::HexDigitValue(text[i]) < 0) {
            return std::nullopt;
        } else {
            digits += text[i];
        }
    }
    // Each accepted spelling leaves exactly twelve digits here, two per byte.
    std::array<std::uint8_t, 6> address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        address[i] = static_cast<std::uint8_t>(platform::HexDigitValue(digits[i * 2]) << 4 |
                                               platform::HexDigitValue(digits[i * 2 + 1]));
    }
    return address;
}

}  // namespace manager
