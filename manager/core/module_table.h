#pragma once
// What the latest walks learned about the key's modules and their client
// connections. One table lives for the whole run; each walk overwrites what
// it learns of a module. It holds only what the key has: a module's
// connections up to its maximum (and any slot beyond it in use), a
// connection's process ids as far as they were asked.
#include <array>
#include <cstdint>
#include <vector>

namespace manager {

inline constexpr int kModuleCount = 64;
inline constexpr int kConnectionSlots = 512;
inline constexpr int kProcessSlots = 255;

struct ConnectionSlot {
    std::array<std::uint8_t, 6> adapterAddress{};
    std::uint32_t lastConnectTime = 0;  // seconds since 1970-01-01 00:00 UTC
    std::uint32_t processCount = 0;
    std::uint8_t useState = 0;  // 0: slot not in use
    // The ids this walk received, in process slot order.
    std::vector<std::uint32_t> processIds;
};

struct ModuleSlot {
    std::uint32_t shared = 0;  // holds the reply's one byte; 0 = opened private
    std::uint32_t maxConnections = 0;
    std::uint32_t currentConnections = 0;
    std::vector<ConnectionSlot> connections;  // by slot number
};

struct ModuleTable {
    std::array<ModuleSlot, kModuleCount> modules;
};

}  // namespace manager
