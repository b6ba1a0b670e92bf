#pragma once
// The texts of the connection tree's nodes (UTF-8). Force-disconnect reads
// the module number and the adapter address back from them, so they are
// fixed, not cosmetic.
#include <array>
#include <cstdint>
#include <string>

namespace manager::text {

inline constexpr char kRoot[] = "加密锁";
inline constexpr char kShared[] = "共享打开";
inline constexpr char kPrivate[] = "私有打开";
inline constexpr char kConnection[] = "客户连接情况";
inline constexpr char kConnectionMarker[] = "客户";
inline constexpr char kProcesses[] = "正在使用的进程ID";

std::string Module(int module);
std::string CurrentConnections(std::uint32_t count);
std::string MaxConnections(std::uint32_t count);
std::string AdapterAddress(const std::array<std::uint8_t, 6>& address);
// Shown in UTC+8.
std::string LastConnectTime(std::uint32_t secondsSince1970);
std::string ProcessCount(std::uint32_t count);
std::string UseState(std::uint8_t state);
std::string ProcessId(std::uint32_t id);

}  // namespace manager::text
