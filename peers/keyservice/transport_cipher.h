#pragma once
// The transport cipher as this stand-in implements it, from the protocol's
// description and the published Blowfish: the Blowfish rounds and key
// schedule over the initial tables of pi's hexadecimal digits, with the
// protocol's differences (S-box 0 takes the low byte of F's input, a block
// is two little-endian halves, key bytes widen as signed chars). Packets are
// enciphered in whole 8-byte blocks; a shorter tail travels in clear.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keyservice {

// The transport key both sides use unless clicfg.ini's TransportKey says
// otherwise.
inline constexpr char kDefaultTransportKey[] = "QBWillowIXCrownfez";

class TransportCipher {
public:
    // An empty key stands for the default one.
    explicit TransportCipher(std::string_view key = kDefaultTransportKey);

    void Encipher(std::uint8_t* data, std::size_t length) const;
    void Decipher(std::uint8_t* data, std::size_t length) const;

    // Blowfish's initial P-array and S-boxes, worked out from pi.
    static const std::array<std::uint32_t, 18 + 4 * 256>& InitialTables();

private:
    std::uint32_t F(std::uint32_t x) const;
    // Sixteen rounds over a pair of halves with the subkeys in `order`.
    void Rounds(std::uint32_t& left, std::uint32_t& right,
                const std::array<std::uint32_t, 18>& order) const;
    void Blocks(std::uint8_t* data, std::size_t length,
                const std::array<std::uint32_t, 18>& order) const;

    std::array<std::uint32_t, 18> subkeys_;
    std::array<std::uint32_t, 18> reversed_;  // deciphering runs them backwards
    std::array<std::array<std::uint32_t, 256>, 4> boxes_;
};

}  // namespace keyservice
