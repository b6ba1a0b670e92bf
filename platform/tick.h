#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, in 32 bits; wraps after about 49.7 days.
std::uint32_t TickCount();

}  // namespace platform
