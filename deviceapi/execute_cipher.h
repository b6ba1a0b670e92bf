#pragma once
#include <cstddef>
#include <cstdint>

namespace deviceapi {

// DES (FIPS 46-3) of one 8-byte block; parity bits of the key are ignored
// and weak keys are used as they are.
void DesEncryptBlock(const std::uint8_t* key, const std::uint8_t* in, std::uint8_t* out);

// The keystream block: DES (one block, parity bits ignored) under `key` of
// key byte, the 4 session id bytes, 0x80, 0x00, 0x00. Weak keys, the
// all-zero key of a new session among them, are used as they are.
void ExecuteKeystream(std::uint8_t keyByte, const std::uint8_t* sessionId, const std::uint8_t* key,
                      std::uint8_t* block);

// XORs every byte i of data with keystream byte i mod 8; applying it twice
// restores the data.
void CipherExecuteInput(std::uint8_t keyByte, const std::uint8_t* sessionId,
                        const std::uint8_t* key, std::uint8_t* data, std::size_t length);

}  // namespace deviceapi
