#include "manager/core/node_text.h"

#include <cstdio>
#include <ctime>

namespace manager::text {
namespace {

// Counts are printed as the console always has, as signed 32-bit numbers.
std::string Signed(const char* format, std::uint32_t value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format,
                  static_cast<int>(static_cast<std::int32_t>(value)));
    return buffer;
}

}  // namespace

std::string Module(int module) {
    return Signed("Module%i", static_cast<std::uint32_t>(module));
}
std::string CurrentConnections(std::uint32_t count) {
    return Signed("当前连接数:%i", count);
}
std::string MaxConnections(std::uint32_t count) {
    return Signed("最大连接数:%i", count);
}
std::string ProcessCount(std::uint32_t count) {
    return Signed("共享连接数:%i", count);
}
std::string UseState(std::uint8_t state) {
    return Signed("使用状态:%i", state);
}
std::string ProcessId(std::uint32_t id) {
    return Signed("%i", id);
}

std::string AdapterAddress(const std::array<std::uint8_t, 6>& a) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02x-%02x-%02x-%02x-%02x-%02x", a[0], a[1], a[2], a[3],
                  a[4], a[5]);
    return buffer;
}

std::string LastConnectTime(std::uint32_t secondsSince1970) {
    constexpr std::time_t kUtcPlus8 = 8 * 60 * 60;
    std::time_t t = static_cast<std::time_t>(secondsSince1970) + kUtcPlus8;
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return "最近连接时间:?";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "最近连接时间:%.2d-%.2d-%.2d %.2d:%.2d:%.2d",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return buffer;
}

}  // namespace manager::text
