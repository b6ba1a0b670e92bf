#pragma once
// Thin socket layer of the device client API: IPv4 stream and datagram
// sockets with whole-second time-outs on send and receive.
#include <netinet/in.h>

#include <cstdint>

namespace deviceapi {

inline constexpr std::uint32_t kCommStream = 1;
inline constexpr std::uint32_t kCommDatagram = 2;

// Results besides 0 and the platform's own negative values.
inline constexpr int kCommTimeout = 258;
inline constexpr int kCommFailed = -1;

// Copied byte for byte between the device table and the sessions; a closed
// socket keeps its kind and both addresses so that it can be reopened.
struct CommSocket {
    int handle;
    std::uint32_t kind;
    sockaddr_in local;
    sockaddr_in peer;
    int addressLength;
    int reserved1;
    int reserved2;
    int reservedWord;  // 0 at creation; the receive time-out set on the socket
};

// Addresses are 4 bytes in network order, ports in host order.
int CommStartup(std::uint32_t* protocolMask);
int CommCreate(CommSocket* socket, std::uint32_t kind, const std::uint8_t* address,
               std::uint16_t port);
int CommConnect(CommSocket* socket, const std::uint8_t* address, std::uint16_t port);
int CommSend(CommSocket* socket, const void* data, std::uint32_t length, std::uint32_t timeoutMs);
// *size: capacity in, bytes received out (0 when the peer closed).
int CommReceive(CommSocket* socket, void* buffer, std::uint32_t* size, std::uint32_t timeoutMs);
int CommClose(CommSocket* socket);
int CommSocketType(int handle);
int CommLocalAddress(const CommSocket* socket, std::uint8_t* address, int* addressLength,
                     std::uint16_t* port);
int CommPeerAddress(const CommSocket* socket, std::uint8_t* address, int* addressLength,
                    std::uint16_t* port);

}  // namespace deviceapi
