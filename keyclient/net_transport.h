#pragma once
// Moves one enciphered request to the key service and brings back its reply:
// TCP, UDP, or TCP with a UDP retry; a UDP request to 255.255.255.255 gathers
// the answers of every service that replies. Each exchange has a socket of
// its own, every wait has its time-out, and a stop request ends any wait at
// once; exchanges may run on several threads at once. A reply is taken only whole: as many bytes as
// its shape and its length word say, over as many TCP segments as it takes, at most 512.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <unordered_map>

#include "keyclient/packet.h"
#include "keyclient/transencrypt.h"

namespace keyclient {

// Protocol selectors.
inline constexpr std::uint16_t kViaTcpThenUdp = 1;
inline constexpr std::uint16_t kViaUdp = 2;

struct NetMessage {
    std::uint16_t protocol = 0;
    std::uint16_t port = 0;     // network byte order
    std::uint32_t address = 0;  // network byte order; after a UDP reply, the answering server
    std::uint32_t length = 0;   // bytes to send; after a reply, bytes received
    ReplyShape reply = ReplyShape::kStatus;  // what the reply must bring to be whole
    bool overUdp = false;                    // after Send: the last attempt went over UDP
    // A datagram to one service that got no answer within the time-out is
    // sent once more (queries: asking twice changes nothing).
    bool resendable = false;
    std::uint8_t data[kMessageCapacity] = {};
};

// Transport results; they stay inside the library.
enum NetResult : int {
    NET_OK = 0,
    NET_ERR_STARTUP = 2001,
    NET_ERR_PROTOCOL = 2002,
    NET_ERR_UDP_SOCKET = 2003,
    NET_ERR_BROADCAST = 2004,
    NET_ERR_TCP_SOCKET = 2007,
    NET_ERR_SENDTO = 2012,
    NET_ERR_UDP_NOT_WRITABLE = 2013,
    NET_ERR_RECVFROM = 2014,
    NET_ERR_CONNECT = 2015,
    NET_ERR_TCP_NOT_WRITABLE = 2016,
    NET_ERR_SEND = 2017,
    NET_ERR_TCP_NO_REPLY = 2018,
    NET_ERR_RECV = 2019,
    NET_ERR_UDP_NO_REPLY = 2029,
    // The caller asked the exchange to stop; nothing is retried.
    NET_ERR_CANCELLED = 2030,
    // The service answered with something that is not a whole reply of this
    // protocol (no magic, or fewer bytes than the reply's shape and length
    // word say, by the end of the wait or of the connection). The service is
    // there, so nothing is retried.
    NET_ERR_BAD_REPLY = 2031,
};

class CNetTransport {
public:
    // Keys the cipher (null or empty: the default key, cut at 255
    // characters) and takes the time-out: a TCP connection must be made and
    // a socket become writable within it, a reply is awaited 10 seconds
    // longer, a broadcast gathers for that long.
    int Init(const char* key, std::uint32_t timeoutSeconds);

    // Enciphers the message once and exchanges it as its selector says. Once
    // `stop` is asked to stop, every wait ends with NET_ERR_CANCELLED.
    int Send(NetMessage* message, bool waitReply, std::stop_token stop = {});

    std::uint32_t TimeoutSeconds() const { return timeoutSeconds_; }

private:
    using Clock = std::chrono::steady_clock;

    // `cancel` becomes readable when the exchange is to stop (-1: never).
    int SendTcp(NetMessage* message, bool waitReply, int cancel);
    int SendUdp(NetMessage* message, bool waitReply, int cancel);
    // A UDP socket on a local port that no exchange has used lately, or -1.
    int FreshUdpSocket();
    // The UDP exchange on `port` has ended.
    void RetireUdpPort(std::uint16_t port);
    Clock::duration ReplyWait() const;

    CTransEncrypt cipher_;
    // Set once, at initialisation; read by every request.
    std::atomic<std::uint32_t> timeoutSeconds_{20};

    // Local UDP ports of exchanges that ended within the last reply wait: a
    // datagram still on its way to one of them answers an earlier request,
    // so no new exchange listens there.
    std::mutex portsLock_;
    std::deque<std::pair<Clock::time_point, std::uint16_t>> retiredPorts_;  // oldest first
    std::unordered_map<std::uint16_t, Clock::time_point> retiredAt_;
};

}  // namespace keyclient
