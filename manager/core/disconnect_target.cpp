#include "manager/core/disconnect_target.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/hex_digit.h"

namespace manager {

std::int32_t ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

std::uint8_t ModuleNumberFromText(std::string_view moduleText) {
    constexpr std::size_t kPrefix = 6;  // "Module"
    if (moduleText.size() < kPrefix)
        return 0;
    return static_cast<std::uint8_t>(ReadDecimal(moduleText.substr(kPrefix)));
}

std::array<std::uint8_t, 6> AdapterAddressFromText(std::string_view text) {
    std::array<std::uint8_t, 6> address{};
    for (auto& byte : address) {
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
    if (text.size() != 17)
        return std::nullopt;
    std::array<std::uint8_t, 6> address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        int high = platform::HexDigitValue(text[i * 3]);
        int low = platform::HexDigitValue(text[i * 3 + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        if (i < 5 && text[i * 3 + 2] != '-' && text[i * 3 + 2] != ':')
            return std::nullopt;
        address[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return address;
}

}  // namespace manager
