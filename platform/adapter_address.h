#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace platform {

using HardwareAddress = std::array<std::uint8_t, 6>;

// The hardware address of the first network interface, in the system's index
// order, that is not loopback and has a 6-byte address. Returns false and
// explains why in `error` when there is none.
bool FirstAdapterAddress(HardwareAddress* address, std::string* error);

}  // namespace platform
