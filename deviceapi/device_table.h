#pragma once
// Process-wide state of the API: the device table of the last enumeration.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "deviceapi/common/netcomm.h"
#include "deviceapi/orvik4.h"

namespace deviceapi {

inline constexpr std::size_t kMaxServers = 20;
inline constexpr std::size_t kDeviceSlots = 127;

// A device as the last enumeration found it; a session starts as a copy.
struct DeviceSlot {
    DeviceContext record;   // only the handle word is set
    CommSocket connection;  // closed; peer is the device's server
    std::uint8_t keyByte;   // 0
    std::uint8_t sessionId[4];
    std::uint8_t key[8];
};

struct DeviceTable {
    DeviceSlot slots[kDeviceSlots];
    std::size_t count;
};

DeviceTable& Devices();

// One caller at a time in the API.
std::mutex& ApiMutex();

// EnumDevices with the API lock already held.
std::uint32_t EnumerateDevices(DeviceContext* records, std::uint32_t* size);

}  // namespace deviceapi
