#pragma once
#include <cstddef>
#include <cstdint>

namespace deviceapi {

inline constexpr std::size_t kAtrSize = 64;

// The device identifier in an answer-to-reset: the historical bytes from the
// eighth on (at most 8), ending at the first zero byte. Empty when there are
// fewer than 8 historical bytes; never reads past the 64 bytes. Writes a
// NUL-terminated text of at most 8 characters; returns its length.
std::size_t ReadAtrIdentifier(const std::uint8_t* atr, char* identifier);

}  // namespace deviceapi
