#pragma once
// What the latest walks learned about the key's modules and their client
// connections. One table lives for the whole run; walks overwrite it.
#include <array>
#include <cstdint>

namespace manager {

inline constexpr int kModuleCount = 64;
inline constexpr int kConnectionSlots = 512;
inline constexpr int kProcessSlots = 255;

struct ConnectionSlot {
    std::array<std::uint8_t, 6> adapterAddress;
    std::array<std::uint32_t, kProcessSlots> processIds;
    std::uint32_t lastConnectTime;  // seconds since 1970-01-01 00:00 UTC
    std::uint32_t processCount;
    std::uint8_t useState;  // 0: slot not in use
};

struct ModuleSlot {
    std::uint32_t shared;  // holds the reply's one byte; 0 = opened private
    std::uint32_t maxConnections;
    std::uint32_t currentConnections;
    std::array<ConnectionSlot, kConnectionSlots> connections;
};

// About 34 MB: allocate it once (value-initialised, so all zeros).
struct ModuleTable {
    std::array<ModuleSlot, kModuleCount> modules;
};

}  // namespace manager
