#include "keyclient/net_transport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

namespace keyclient {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kReplyGrace{10};

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// 1 when `fd` is ready for `events` before `deadline`, 0 when the time ran
// out, -1 on an error.
int WaitUntil(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // A huge configured time-out waits as long as poll can, never forever.
        const auto left = std::clamp<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(),
            0, std::numeric_limits<int>::max());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n;
        }
        // A pending error shows as readiness; the following call reports it.
        return 1;
    }
}

sockaddr_in Target(const NetMessage& m) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = m.port;
    to.sin_addr.s_addr = m.address;
    return to;
}

}  // namespace

int CNetTransport::Init(const char* key, std::uint32_t timeoutSeconds) {
    const std::size_t length = key != nullptr ? std::strlen(key) : 0;
    cipher_.SetKey(reinterpret_cast<const std::uint8_t*>(key), length);
    timeoutSeconds_ = timeoutSeconds;
    return NET_OK;
}

int CNetTransport::Send(NetMessage* message, bool waitReply) {
    if (message->length > kMessageCapacity) {
        message->length = kMessageCapacity;
    }
    cipher_.EncryptBuffer(message->data, message->length);
    switch (message->protocol) {
        case kViaUdp:
            return SendUdp(message, waitReply);
        case kViaTcpThenUdp:
            if (SendTcp(message, waitReply) == NET_OK) {
                return NET_OK;
            }
            return SendUdp(message, waitReply);
        default:
            return NET_ERR_PROTOCOL;
    }
}

int CNetTransport::SendTcp(NetMessage* message, bool waitReply) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        return NET_ERR_TCP_SOCKET;
    }
    const sockaddr_in to = Target(*message);
    int rc;
    do {
        rc = ::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        return NET_ERR_CONNECT;
    }
    const auto timeout = std::chrono::seconds(timeoutSeconds_);
    if (WaitUntil(s.fd(), POLLOUT, Clock::now() + timeout) <= 0) {
        return NET_ERR_TCP_NOT_WRITABLE;
    }
    if (::send(s.fd(), message->data, message->length, MSG_NOSIGNAL) < 0) {
        return NET_ERR_SEND;
    }
    if (!waitReply) {
        return NET_OK;
    }
    if (WaitUntil(s.fd(), POLLIN, Clock::now() + timeout + kReplyGrace) <= 0) {
        return NET_ERR_TCP_NO_REPLY;
    }
    // One receive: the service answers in a single segment.
    ssize_t got;
    do {
        got = ::recv(s.fd(), message->data, kMessageCapacity, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return NET_ERR_RECV;
    }
    OnReceive(message, static_cast<std::uint32_t>(got));
    return NET_OK;
}

int CNetTransport::SendUdp(NetMessage* message, bool waitReply) {
    Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        return NET_ERR_UDP_SOCKET;
    }
    const bool broadcast = message->address == INADDR_BROADCAST;
    const sockaddr_in to = Target(*message);
    if (broadcast) {
        const int on = 1;
        if (::setsockopt(s.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
            return NET_ERR_BROADCAST;
        }
    } else if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        // A connected socket takes datagrams from the addressed service only.
        return NET_ERR_SENDTO;
    }
    const auto timeout = std::chrono::seconds(timeoutSeconds_);
    if (WaitUntil(s.fd(), POLLOUT, Clock::now() + timeout) <= 0) {
        return NET_ERR_UDP_NOT_WRITABLE;
    }
    if (::sendto(s.fd(), message->data, message->length, MSG_NOSIGNAL,
                 broadcast ? reinterpret_cast<const sockaddr*>(&to) : nullptr,
                 broadcast ? sizeof to : 0) < 0) {
        return NET_ERR_SENDTO;
    }
    if (!waitReply) {
        return NET_OK;
    }
    const auto start = Clock::now();
    bool gathered = false;
    for (;;) {
        // A broadcast gathers until its window closes; the first answer may
        // take the full reply wait.
        const auto deadline = gathered ? start + timeout : Clock::now() + timeout + kReplyGrace;
        const int ready = WaitUntil(s.fd(), POLLIN, deadline);
        if (ready == 0) {
            return gathered ? NET_OK : NET_ERR_UDP_NO_REPLY;
        }
        if (ready < 0) {
            return NET_ERR_RECVFROM;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        std::uint8_t datagram[kMessageCapacity];
        const ssize_t got = ::recvfrom(s.fd(), datagram, sizeof datagram, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return NET_ERR_RECVFROM;
        }
        if (got == 0) {
            return NET_ERR_UDP_NO_REPLY;
        }
        std::memcpy(message->data, datagram, static_cast<std::size_t>(got));
        message->address = from.sin_addr.s_addr;
        message->port = from.sin_port;
        OnReceive(message, static_cast<std::uint32_t>(got));
        if (!broadcast) {
            return NET_OK;
        }
        gathered = true;
        if (Clock::now() - start >= timeout) {
            return NET_OK;
        }
    }
}

void CNetTransport::OnReceive(NetMessage* message, std::uint32_t length) const {
    message->length = length;
    cipher_.DecryptBuffer(message->data, length);
}

}  // namespace keyclient
