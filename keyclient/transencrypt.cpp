/*
 * Keys a Blowfish cipher through SetKey and enciphers or deciphers buffers in place, block by
 * block. The key must be set before any block is processed.
 */
#include "keyclient/transencrypt.h"

#include <cstring>

#include "keyclient/client_option.h"

namespace keyclient {

namespace {
constexpr std::size_t kBlock = 8;
constexpr std::size_t kMaxKeyLength = 255;
}  // namespace

void CTransEncrypt::SetKey(const std::uint8_t* key, std::size_t length) {
    if (key == nullptr || length == 0) {
        key = reinterpret_cast<const std::uint8_t*>(kDefaultTransportKey);
        length = std::strlen(kDefaultTransportKey);
    }
    // Clamping to 255 keeps the length inside the int16 that the cipher's SetKey takes.
    if (length > kMaxKeyLength) {
        length = kMaxKeyLength;
    }
    cipher_.SetKey(key, static_cast<std::int16_t>(length));
}

void CTransEncrypt::EncryptBuffer(std::uint8_t* data, std::size_t length) const {
    // For 20 bytes, the blocks at 0 and 8 change and bytes 16 to 19 stay as they are.
    for (std::size_t at = 0; at + kBlock <= length; at += kBlock) {
        cipher_.EncryptBlock(data + at);
    }
}

void CTransEncrypt::DecryptBuffer(std::uint8_t* data, std::size_t length) const {
    for (std::size_t at = 0; at + kBlock <= length; at += kBlock) {
        cipher_.DecryptBlock(data + at);
    }
}

}  // namespace keyclient
