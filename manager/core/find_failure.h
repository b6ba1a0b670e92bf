#pragma once
// Why finding the key service failed: the line the console and kestrinctl
// show under the find failure message, in the user's language.
#include <cstdint>
#include <string>

#include "keyclient/service_target.h"

namespace manager {

// The key service's status for a VendorID it serves no key for.
inline constexpr std::uint32_t kVendorNotServed = 0xF0000004;

// `status` is what the find returned, `report` what it tried.
std::string FindFailureReason(std::uint32_t status, const keyclient::FindReport& report);

}  // namespace manager
