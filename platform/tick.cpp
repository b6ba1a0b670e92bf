/*
 * Reads the steady clock in milliseconds and keeps its low 32 bits, so callers compare ticks by
 * unsigned subtraction.
 */
#include "platform/tick.h"

#include <chrono>

namespace platform {

std::uint32_t TickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

}  // namespace platform
