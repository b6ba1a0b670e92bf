#pragma once
// What deviceserver-sim answers, apart from its sockets.
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "peers/deviceserver/keystream.h"
#include "peers/deviceserver/scenario.h"
#include "peers/deviceserver/wire.h"

namespace deviceserver {

// Status values of this server besides those its programs return.
inline constexpr std::uint32_t kStatusBufferTooSmall = 17;
inline constexpr std::uint32_t kStatusNoDevice = 18;
inline constexpr std::uint32_t kStatusFileMissing = 0x6A82;
inline constexpr std::uint32_t kStatusBadRequest = 0x6F00;

// The state of one TCP connection: at most one open device.
struct Connection {
    const SimDevice* device = nullptr;
    std::uint8_t sessionId[4] = {};
    std::uint8_t key[8] = {};
    // The keystream of the next execute, worked out between requests.
    std::optional<Keystream> keystream;
};

// Works out the next execute's keystream while the client reads the reply,
// so that the stand-in's cipher work stays out of the round trip.
void PrepareKeystream(Connection* connection);

// The answer to a discovery datagram: status 0 and the TCP port (2 bytes).
Bytes DiscoveryReply(std::uint16_t tcpPort);

// A request in words for the log: "enumerate", "open TRV00001", "execute ECHO", "close".
std::string DescribeRequest(const Request& request);

// How a reply goes out: after a delay, in segments with pauses, and once
// more, unasked, when `repeatAfterMs` is set.
struct Delivery {
    std::uint32_t delayMs = 0;
    std::uint32_t segments = 1;
    std::uint32_t pauseMs = 0;
    std::optional<std::uint32_t> repeatAfterMs;
};

// The reply to one request, or nothing when the program never answers;
// *delivery says how to send it.
std::optional<Bytes> AnswerRequest(const Scenario& scenario, Connection* connection,
                                   const Request& request, std::mt19937_64* random,
                                   Delivery* delivery);

}  // namespace deviceserver
