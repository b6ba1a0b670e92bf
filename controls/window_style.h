#pragma once
// The window style bits that the controls' Create operations honour.
#include <cstdint>

namespace controls::ws {
inline constexpr std::uint32_t kVisible = 0x10000000;  // show the control once created
inline constexpr std::uint32_t kChild = 0x40000000;
}  // namespace controls::ws
