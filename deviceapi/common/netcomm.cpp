#include "deviceapi/common/netcomm.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "deviceapi/common/debug_log.h"

namespace deviceapi {
namespace {

void FillAddress(sockaddr_in* address, const std::uint8_t* bytes, std::uint16_t port) {
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    std::memcpy(&address->sin_addr, bytes, 4);
}

// Whole seconds only: the remainder of the time-out is dropped, so anything
// below one second polls without waiting.
int WaitReady(int handle, short events, std::uint32_t timeoutMs) {
    if (handle < 0)
        return kCommFailed;
    pollfd entry{handle, events, 0};
    const int seconds = static_cast<int>(timeoutMs / 1000);
    int ready;
    do {
        ready = ::poll(&entry, 1, seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return kCommTimeout;
    if (ready < 0 || (entry.revents & (events | POLLERR | POLLHUP)) == 0)
        return kCommFailed;
    return 0;
}

int ReadAddress(const CommSocket* socket, const sockaddr_in& stored, std::uint8_t* address,
                int* addressLength, std::uint16_t* port) {
    if (stored.sin_family != AF_INET && stored.sin_family != AF_INET6)
        return kCommFailed;
    if (socket->kind != kCommStream && socket->kind != kCommDatagram) {
        AssertionBox("netcomm", __LINE__);
        return 0;
    }
    std::memcpy(address, &stored.sin_addr, 4);
    *port = ntohs(stored.sin_port);
    *addressLength = 4;
    return 0;
}

// One send of the whole message; with `flags` MSG_DONTWAIT it fails with
// EAGAIN instead of waiting for room.
ssize_t SendOnce(CommSocket* socket, const void* data, std::uint32_t length, int flags) {
    switch (socket->kind) {
        case kCommStream:
            return ::send(socket->handle, data, length, MSG_NOSIGNAL | flags);
        case kCommDatagram:
            return ::sendto(socket->handle, data, length, flags,
                            reinterpret_cast<const sockaddr*>(&socket->peer), sizeof socket->peer);
        default:
            errno = EINVAL;
            return kCommFailed;
    }
}

}  // namespace

int CommStartup(std::uint32_t* protocolMask) {
    // Nothing to start with BSD sockets; both protocols are there.
    if (protocolMask != nullptr)
        *protocolMask = 0x3;
    return 0;
}

int CommCreate(CommSocket* socket, std::uint32_t kind, const std::uint8_t* address,
               std::uint16_t port) {
    if (socket == nullptr || address == nullptr) {
        AssertionBox("netcomm", __LINE__);
        return 0;
    }
    socket->kind = kind;
    int type = SOCK_STREAM, protocol = IPPROTO_TCP;
    if (kind == kCommStream || kind == kCommDatagram) {
        FillAddress(&socket->local, address, port);
        socket->addressLength = sizeof(sockaddr_in);
        if (kind == kCommDatagram) {
            type = SOCK_DGRAM;
            protocol = IPPROTO_UDP;
        }
    } else {
        AssertionBox("netcomm", __LINE__);
        protocol = 0;
    }
    socket->handle = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (socket->handle < 0) {
        socket->handle = -1;
        AssertionBox("netcomm", __LINE__);
    }
    socket->reservedWord = 0;
    socket->reserved1 = -1;
    socket->reserved2 = -1;
    if (socket->handle >= 0 && CommSocketType(socket->handle) == static_cast<int>(kCommDatagram)) {
        const int on = 1;
        if (::setsockopt(socket->handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            AssertionBox("netcomm", __LINE__);
        }
    }
    return 0;
}

int CommConnect(CommSocket* socket, const std::uint8_t* address, std::uint16_t port) {
    if (::bind(socket->handle, reinterpret_cast<const sockaddr*>(&socket->local),
               sizeof socket->local) != 0) {
        return kCommFailed;
    }
    if (socket->kind != kCommStream && socket->kind != kCommDatagram) {
        AssertionBox("netcomm", __LINE__);
    }
    FillAddress(&socket->peer, address, port);
    socket->addressLength = sizeof(sockaddr_in);
    if (socket->kind == kCommDatagram)
        return 0;
    int result;
    do {
        result = ::connect(socket->handle, reinterpret_cast<const sockaddr*>(&socket->peer),
                           sizeof socket->peer);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : kCommFailed;
}

int CommSend(CommSocket* socket, const void* data, std::uint32_t length, std::uint32_t timeoutMs) {
    if (socket->handle < 0 || (socket->kind != kCommStream && socket->kind != kCommDatagram)) {
        return kCommFailed;
    }
    // A socket with room takes the message at once; only a full one waits
    // for room, up to the time-out. This spares a wait call per message.
    ssize_t sent = SendOnce(socket, data, length, MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const int ready = WaitReady(socket->handle, POLLOUT, timeoutMs);
        if (ready != 0)
            return ready;
        sent = SendOnce(socket, data, length, 0);
    }
    return sent >= 0 ? 0 : kCommFailed;
}

int CommReceive(CommSocket* socket, void* buffer, std::uint32_t* size, std::uint32_t timeoutMs) {
    if (socket->handle < 0 || (socket->kind != kCommStream && socket->kind != kCommDatagram)) {
        return kCommFailed;
    }
    // A stream waits through the socket's own receive time-out, set only when
    // it changes (remembered in the reserved word), so that a reply costs one
    // call. A datagram socket waits with poll: discovery ends on every call
    // by its time-out, and the socket time-out's coarser timer would add tens
    // of milliseconds to it. Whole seconds only; below one second nothing is
    // waited for.
    const auto seconds = static_cast<int>(timeoutMs / 1000);
    int flags = 0;
    if (socket->kind == kCommDatagram) {
        const int ready = WaitReady(socket->handle, POLLIN, timeoutMs);
        if (ready != 0)
            return ready;
    } else if (seconds == 0) {
        flags = MSG_DONTWAIT;
    } else if (socket->reservedWord != seconds) {
        const timeval wait{seconds, 0};
        if (::setsockopt(socket->handle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
            return kCommFailed;
        }
        socket->reservedWord = seconds;
    }
    ssize_t received;
    do {
        if (socket->kind == kCommStream) {
            received = ::recv(socket->handle, buffer, *size, flags);
        } else {
            socklen_t length = sizeof socket->peer;
            received = ::recvfrom(socket->handle, buffer, *size, flags,
                                  reinterpret_cast<sockaddr*>(&socket->peer), &length);
            if (received >= 0)
                socket->addressLength = static_cast<int>(length);
        }
    } while (received < 0 && errno == EINTR);
    if (received > 0) {
        *size = static_cast<std::uint32_t>(received);
        return 0;
    }
    *size = 0;
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return kCommTimeout;
    return received == 0 ? 0 : kCommFailed;
}

int CommClose(CommSocket* socket) {
    if (socket->handle >= 0) {
        ::shutdown(socket->handle, SHUT_RD);
        ::close(socket->handle);
    }
    socket->handle = -1;
    return 0;
}

int CommSocketType(int handle) {
    int type = 0;
    socklen_t length = sizeof type;
    if (handle < 0 || ::getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &length) != 0) {
        return kCommFailed;
    }
    if (type == SOCK_STREAM)
        return static_cast<int>(kCommStream);
    if (type == SOCK_DGRAM)
        return static_cast<int>(kCommDatagram);
    return kCommFailed;
}

int CommLocalAddress(const CommSocket* socket, std::uint8_t* address, int* addressLength,
                     std::uint16_t* port) {
    return ReadAddress(socket, socket->local, address, addressLength, port);
}

int CommPeerAddress(const CommSocket* socket, std::uint8_t* address, int* addressLength,
                    std::uint16_t* port) {
    return ReadAddress(socket, socket->peer, address, addressLength, port);
}

}  // namespace deviceapi
