#pragma once
// The texts of the connection tree's nodes that carry values (UTF-8); the
// others are in the string table. Force-disconnect reads the module number,
// the adapter address and the process id back from them, so they are fixed,
// not cosmetic.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adapter_address.h"

namespace manager {

// Counts and ids are shown as the console always has: as signed 32-bit
// numbers, so that ids of 2^31 and more read negative.
inline std::int32_t TreeNumber(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// "Module%i": untranslated, since force-disconnect reads the number after
// its first six characters.
std::string ModuleText(int module);
std::string AdapterAddressText(const platform::HardwareAddress& address);

// A process id as the tree shows it, and back: the shown form (negative for
// 2^31 and more) or the unsigned one, an optional sign and decimal digits,
// nothing else.
std::string ProcessIdText(std::uint32_t id);
std::optional<std::uint32_t> ProcessIdFromText(std::string_view text);

std::string CurrentConnectionsText(std::uint32_t count);
std::string MaxConnectionsText(std::uint32_t count);
// The time in UTC+8 as "YYYY-MM-DD hh:mm:ss", and the node that shows it.
std::string ConnectTimeValue(std::uint32_t secondsSince1970);
std::string LastConnectTimeText(std::uint32_t secondsSince1970);
std::string ProcessCountText(std::uint32_t count);
std::string UseStateText(std::uint8_t state);

}  // namespace manager
