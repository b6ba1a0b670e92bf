#pragma once
// "qv7cli.ini", section NET_CONFIG: where the device servers are found.
#include <cstdint>
#include <string>

namespace deviceapi {

inline constexpr char kNetConfigFile[] = "qv7cli.ini";  // in the current directory

struct NetConfig {
    char hostAddress[16];   // "HOSTADDR", dotted IPv4, "" when unset
    char developerId[9];    // "DEVELOPERID", default "ALL"
    std::uint32_t udpPort;  // "UDPPORT", default 7900
    std::uint32_t tcpPort;  // "TCPPORT", default 0; only the low 16 bits count
};

NetConfig ReadNetConfig(const std::string& file);

// Clears `count` bytes of output, then stores up to `count` parts of text
// split at `separator` (overwritten with NUL), each cut to 8 bits: decimal for
// '.', hexadecimal otherwise. Missing or non-numeric parts give 0.
void ParseDottedAddress(char* text, std::uint8_t* output, char separator, int count);

// How an enumeration finds its servers.
struct EnumerationPlan {
    bool fixedServer;         // one TCP server, no datagram
    std::uint8_t address[4];  // the fixed server, or the discovery target
    std::uint16_t port;       // its TCP port, or the discovery UDP port
};

EnumerationPlan PlanEnumeration(const NetConfig& config);

}  // namespace deviceapi
