#pragma once
// Why finding the key service failed, as the line shown under "查找锁失败"
// (finding the key failed) by the console and kestrinctl (UTF-8).
#include <cstdint>
#include <string>

#include "keyclient/keyclient.h"

namespace manager {

// The key service's status for a VendorID it serves no key for.
inline constexpr std::uint32_t kVendorNotServed = 0xF0000004;

// `status` is what the find returned, `target` where it went.
std::string FindFailureReason(std::uint32_t status, const keyclient::ServiceTarget& target);

}  // namespace manager
