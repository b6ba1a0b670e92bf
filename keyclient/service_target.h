#pragma once
#include <cstdint>
#include <string>

namespace keyclient {

// Where the last FindKeyService looked for the key service, as its
// configuration says: for telling a user what was tried.
struct ServiceTarget {
    enum Route { kNone, kTcpThenUdp, kUdp };
    Route route = kNone;     // kNone: neither bUsedTCP nor bUsedUDP is set
    std::string host;        // the first SearchList entry, as written; 127.0.0.1 for an empty one
    std::uint16_t port = 0;  // TcpPort with TCP (the UDP retry uses it too), else UdpPort
};

// What the last FindKeyService tried, and why it got no usable answer.
struct FindReport {
    enum Failure {
        kAnswered,        // the service answered; its status says the rest
        kNoTransport,     // neither transport is switched on: nothing was sent
        kNotResolved,     // the host name has no IPv4 address: nothing was sent
        kIpv6Address,     // the host is an IPv6 address, which the protocol cannot reach
        kLookupTimedOut,  // the name's look-up took longer than its limit: nothing was sent
        kNoAnswer,        // no reply over the route's transports within the time-outs
        kBrokenReply,     // a reply came that is not a whole reply of this protocol
        kCancelled,       // the caller stopped it
    };
    ServiceTarget target;
    Failure failure = kAnswered;
    bool overUdp = false;  // kBrokenReply: the broken reply came over UDP
};

}  // namespace keyclient
