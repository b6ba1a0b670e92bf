#pragma once
#include <cstdint>
#include <string>

namespace keyclient {

// Where requests go, as the configuration loaded by the last FindKeyService
// says: for telling a user what was tried when no service answered.
struct ServiceTarget {
    enum Route { kNone, kTcpThenUdp, kUdp };
    Route route = kNone;     // kNone: neither bUsedTCP nor bUsedUDP is set
    std::string host;        // the first SearchList entry, as written; 127.0.0.1 for an empty one
    std::uint16_t port = 0;  // TcpPort with TCP (the UDP retry uses it too), else UdpPort
};

}  // namespace keyclient
