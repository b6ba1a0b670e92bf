#pragma once
// "qv7cli.ini", section NET_CONFIG: where the device servers are found.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deviceapi/common/netcomm.h"

namespace deviceapi {

// In the current directory, else in the user's or the system's configuration
// folder.
inline constexpr char kNetConfigFile[] = "qv7cli.ini";

struct NetConfig {
    char hostAddress[256];  // "HOSTADDR", dotted IPv4 or a host name, "" when unset
    char developerId[9];    // "DEVELOPERID", default "ALL"
    std::uint32_t udpPort;  // "UDPPORT", default 7900
    std::uint32_t tcpPort;  // "TCPPORT", default 0; only the low 16 bits count
};

NetConfig ReadNetConfig(const std::string& file);

// The "qv7cli.ini" of the first of `folders` that has one; the first
// folder's when none does.
std::string NetConfigFile(const std::vector<std::string>& folders);

// How an enumeration finds its servers.
struct EnumerationPlan {
    bool fixedServer;         // one TCP server, no datagram
    bool byName;              // HOSTADDR is a name, to be looked up as `host`
    std::string host;         // HOSTADDR as written
    std::uint8_t address[4];  // a dotted HOSTADDR, or broadcast without one
    std::uint16_t port;       // the fixed server's TCP port, or the discovery UDP port
};

EnumerationPlan PlanEnumeration(const NetConfig& config);

// The IPv4 address of a host name, looked up through the system's resolver;
// nothing when it has none or the look-up takes longer than `limit`.
std::optional<Endpoint> ResolveHostName(const std::string& host, std::uint16_t port,
                                        std::chrono::milliseconds limit);

}  // namespace deviceapi
