#include "manager/core/node_text.h"

#include <cstdio>
#include <ctime>

#include "resources/manager/string_table.h"

namespace manager {
namespace {

// Counts and ids are printed as the console always has, as signed 32-bit
// numbers.
int Signed(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string ModuleText(int module) {
    return "Module" + std::to_string(module);
}

std::string AdapterAddressText(const platform::HardwareAddress& a) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3],
                  a[4], a[5]);
    return buffer;
}

std::string ProcessIdText(std::uint32_t id) {
    return std::to_string(Signed(id));
}

std::string CurrentConnectionsText(std::uint32_t count) {
    return FormatString(StringId::kCurrentConnectionsNode, Signed(count));
}

std::string MaxConnectionsText(std::uint32_t count) {
    return FormatString(StringId::kMaxConnectionsNode, Signed(count));
}

std::string ProcessCountText(std::uint32_t count) {
    return FormatString(StringId::kProcessCountNode, Signed(count));
}

std::string UseStateText(std::uint8_t state) {
    return FormatString(StringId::kUseStateNode, int{state});
}

std::string LastConnectTimeText(std::uint32_t secondsSince1970) {
    // Any 32-bit count of seconds breaks down with a 64-bit time_t.
    static_assert(sizeof(std::time_t) >= 8);
    constexpr std::time_t kUtcPlus8 = 8 * 60 * 60;
    const std::time_t t = static_cast<std::time_t>(secondsSince1970) + kUtcPlus8;
    std::tm parts{};
    gmtime_r(&t, &parts);
    return FormatString(StringId::kLastConnectTimeNode, parts.tm_year + 1900, parts.tm_mon + 1,
                        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace manager
