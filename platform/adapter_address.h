#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using HardwareAddress = std::array<std::uint8_t, 6>;

// One network interface as the system lists it.
struct AdapterEntry {
    unsigned index = 0;  // interface index
    unsigned flags = 0;  // IFF_* flags
    std::vector<std::uint8_t> hardwareAddress;
};

// The address a client is known by: that of the first interface, in index
// order, that is up, not loopback and has a non-zero 6-byte hardware
// address; without one, that of the first non-loopback interface with a
// 6-byte address. Nothing when there is neither.
std::optional<HardwareAddress> ChooseAdapterAddress(std::vector<AdapterEntry> adapters);

// ChooseAdapterAddress on this machine's interfaces. Returns false and
// explains why in `error` when there is no address.
bool FirstAdapterAddress(HardwareAddress* address, std::string* error);

}  // namespace platform
