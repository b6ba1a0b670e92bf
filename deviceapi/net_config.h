#pragma once
// "qv7cli.ini", section NET_CONFIG: where the device servers are found.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "deviceapi/common/netcomm.h"

namespace deviceapi {

// In the current directory, else in the user's or the system's configuration
// folder.
inline constexpr char kNetConfigFile[] = "qv7cli.ini";
// A larger file is not read, as if it could not be.
inline constexpr std::size_t kMaxNetConfigBytes = 1 << 20;

struct NetConfig {
    char hostAddress[256];  // "HOSTADDR", dotted IPv4 or a host name, "" when unset
    char developerId[9];    // "DEVELOPERID", default "ALL"
    std::uint32_t udpPort;  // "UDPPORT", default 7900
    std::uint32_t tcpPort;  // "TCPPORT", default 0; only the low 16 bits count
};

// Reads the file once; one that is not a regular file, or is larger than
// kMaxNetConfigBytes, gives the defaults and a trace line.
NetConfig ReadNetConfig(const std::string& file);

// The "qv7cli.ini" of the first of `folders` that has one; the first
// folder's when none does.
std::string NetConfigFile(const std::vector<std::string>& folders);

// How an enumeration finds its servers.
struct EnumerationPlan {
    bool fixedServer;         // one TCP server, no datagram
    bool byName;              // HOSTADDR is a name, to be looked up as `host`
    bool badAddress;          // HOSTADDR is a number that is no address
    std::string host;         // HOSTADDR as written
    std::uint8_t address[4];  // a dotted HOSTADDR, or broadcast without one
    std::uint16_t port;       // the fixed server's TCP port, or the discovery UDP port
};

EnumerationPlan PlanEnumeration(const NetConfig& config);

// A dotted IPv4 address of one to four decimal parts, each at most 255; the
// parts left out are 0, so "192.168.1" is 192.168.1.0 and "10" is 10.0.0.0.
// False for any other text.
bool ParseDottedAddress(std::string_view text, std::uint8_t* address);

// The IPv4 address of a host name, looked up through the system's resolver;
// nothing when it has none, the look-up takes longer than `limit` or the
// caller stops waiting.
std::optional<Endpoint> ResolveHostName(const std::string& host, std::uint16_t port,
                                        std::chrono::milliseconds limit, std::stop_token stop = {});

}  // namespace deviceapi
