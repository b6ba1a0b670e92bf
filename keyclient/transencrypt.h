#pragma once
// The transport cipher: every packet to and from the key service is
// enciphered in whole 8-byte blocks (ECB, no padding); a tail shorter than a
// block travels in clear.
#include <cstddef>
#include <cstdint>

#include "keyclient/cipher/blowfish.h"

namespace keyclient {

class CTransEncrypt {
public:
    // An empty key falls back to the default transport key.
    void SetKey(const std::uint8_t* key, std::size_t length);

    void EncryptBlock(std::uint8_t* block) const { cipher_.EncryptBlock(block); }
    void DecryptBlock(std::uint8_t* block) const { cipher_.DecryptBlock(block); }

    // In place, floor(length / 8) blocks; the tail is left as it is.
    void EncryptBuffer(std::uint8_t* data, std::size_t length) const;
    void DecryptBuffer(std::uint8_t* data, std::size_t length) const;

private:
    Blowfish<TransportBlowfishForm> cipher_;
};

}  // namespace keyclient
