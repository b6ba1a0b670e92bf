#pragma once
// The devices of one enumeration and how the console names them.
#include <cstdint>
#include <string>
#include <vector>

#include "deviceapi/orvik4.h"

namespace testconsole {

// One enumeration with room for every record the device API keeps (127), so
// that no size query is needed first. Returns EnumDevices' result; the
// records it listed are left in `records`, none on a failure.
std::uint32_t EnumerateDevices(std::vector<deviceapi::DeviceContext>* records);

// The identifier of the record's answer-to-reset, '?' for every byte that is
// not printable ASCII.
std::string DeviceIdentifier(const deviceapi::DeviceContext& record);

// "address:port" of the server that listed the record in the last
// enumeration; empty when it is not known.
std::string DeviceServerText(const deviceapi::DeviceContext& record);

}  // namespace testconsole
