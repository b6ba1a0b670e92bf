#pragma once
// The keystream that protects an execute request's input: the block
// 00, session id (4 bytes), 80 00 00 enciphered once with DES (FIPS 46-3)
// under the session's key, repeated over the whole input.
#include <array>
#include <cstdint>

namespace deviceserver {

using Keystream = std::array<std::uint8_t, 8>;

Keystream ExecuteKeystream(const std::uint8_t (&sessionId)[4], const std::uint8_t (&key)[8]);

}  // namespace deviceserver
