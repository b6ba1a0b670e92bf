#pragma once
// The texts of the connection tree's nodes that carry values (UTF-8); the
// others are in the string table. Force-disconnect reads the module number,
// the adapter address and the process id back from them, so they are fixed,
// not cosmetic.
#include <cstdint>
#include <string>

#include "platform/adapter_address.h"

namespace manager {

// "Module%i": untranslated, since force-disconnect reads the number after
// its first six characters.
std::string ModuleText(int module);
std::string AdapterAddressText(const platform::HardwareAddress& address);
std::string ProcessIdText(std::uint32_t id);

std::string CurrentConnectionsText(std::uint32_t count);
std::string MaxConnectionsText(std::uint32_t count);
// Shown in UTC+8.
std::string LastConnectTimeText(std::uint32_t secondsSince1970);
std::string ProcessCountText(std::uint32_t count);
std::string UseStateText(std::uint8_t state);

}  // namespace manager
