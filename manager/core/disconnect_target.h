#pragma once
// What a force-disconnect names, and how it is read back out of the tree's
// node texts.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace manager {

struct DisconnectTarget {
    std::array<std::uint8_t, 6> adapterAddress{};
    std::uint32_t processId = 0;  // 0: the whole client connection
    std::uint8_t module = 0;
};

// Leading white space, an optional sign, then decimal digits up to the first
// other character; no digits, or a value outside 32 bits, read as 0.
std::int32_t ReadDecimal(std::string_view text);
// The same reading without the 32-bit range: a value beyond ±2^40 reads as
// that bound.
std::int64_t ReadDecimalWide(std::string_view text);

// The module number of a "Module%i" node text (low 8 bits).
std::uint8_t ModuleNumberFromText(std::string_view moduleText);

// Lenient reading of an address leaf such as 00-1a-2b-3c-4d-5e: three
// characters per byte, cut at any of ";,.- :", two hexadecimal digits, any
// other character counting as 0.
std::array<std::uint8_t, 6> AdapterAddressFromText(std::string_view text);

// Strict reading for typed input, in the usual spellings and any case:
// six pairs of hexadecimal digits separated by one of '-', ':' or ' '
// throughout, three groups of four separated by '.', or twelve digits.
std::optional<std::array<std::uint8_t, 6>> ParseAdapterAddress(std::string_view text);

}  // namespace manager
