/*
 * Formats the values shown in the connection tree and parses a process id back from its shown
 * text. Counts and ids go through TreeNumber, so they read as signed 32-bit numbers, and labelled
 * nodes wrap the value in a string-table format.
 */
#include "manager/core/node_text.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

#include "resources/manager/string_table.h"

namespace manager {

std::string ModuleText(int module) {
    return "Module" + std::to_string(module);
}

std::string AdapterAddressText(const platform::HardwareAddress& a) {
    // Six two-digit lowercase hex bytes and five dashes make 17 characters, well inside the
    // buffer.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3],
                  a[4], a[5]);
    return buffer;
}

std::string ProcessIdText(std::uint32_t id) {
    // Example: 4294967295 shows as -1.
    return std::to_string(TreeNumber(id));
}

std::optional<std::uint32_t> ProcessIdFromText(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative || (!text.empty() && text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // A negative value may reach 2^31 in magnitude: "-2147483648" gives 0x80000000, while
    // "-2147483649" and "4294967296" are refused.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 31 : std::numeric_limits<std::uint32_t>::max();
    if (magnitude > limit)
        return std::nullopt;
    // Negation wraps in 64 bits and the cast keeps the low 32: "-1" becomes 0xFFFFFFFF, which
    // ProcessIdText shows again as "-1".
    return static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
}

std::string CurrentConnectionsText(std::uint32_t count) {
    return FormatString(StringId::kCurrentConnectionsNode, TreeNumber(count));
}

std::string MaxConnectionsText(std::uint32_t count) {
    return FormatString(StringId::kMaxConnectionsNode, TreeNumber(count));
}

std::string ProcessCountText(std::uint32_t count) {
    return FormatString(StringId::kProcessCountNode, TreeNumber(count));
}

std::string UseStateText(std::uint8_t state) {
    return FormatString(StringId::kUseStateNode, int{state});
}

std::string ConnectTimeValue(std::uint32_t secondsSince1970) {
    // Any 32-bit count of seconds breaks down with a 64-bit time_t.
    static_assert(sizeof(std::time_t) >= 8);
    // Shifting by eight hours and then breaking down as UTC gives UTC+8 wall time: 0 becomes
    // "1970-01-01 08:00:00".
    constexpr std::time_t kUtcPlus8 = 8 * 60 * 60;
    const std::time_t t = static_cast<std::time_t>(secondsSince1970) + kUtcPlus8;
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2d-%.2d-%.2d %.2d:%.2d:%.2d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buffer;
}

std::string LastConnectTimeText(std::uint32_t secondsSince1970) {
    return FormatString(StringId::kLastConnectTimeNode, ConnectTimeValue(secondsSince1970).c_str());
}

}  // namespace manager
