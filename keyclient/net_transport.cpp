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
#include <optional>
#include <vector>

#include "platform/stop_pipe.h"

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
    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_;
};

enum class Wait { kReady, kTimedOut, kFailed, kCancelled };

// Waits until `fd` is ready for `events`, `deadline` passes or `cancel`
// becomes readable. A pending socket error shows as readiness; the call that
// follows reports it.
Wait WaitUntil(int fd, short events, Clock::time_point deadline, int cancel) {
    for (;;) {
        // A huge configured time-out waits as long as poll can, never forever.
        const auto left = std::clamp<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(),
            0, std::numeric_limits<int>::max());
        pollfd p[2] = {{fd, events, 0}, {cancel, POLLIN, 0}};
        const int n = ::poll(p, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Wait::kFailed;
        }
        if (p[1].revents != 0) {
            return Wait::kCancelled;
        }
        return n == 0 ? Wait::kTimedOut : Wait::kReady;
    }
}

sockaddr_in Target(const NetMessage& m) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = m.port;
    to.sin_addr.s_addr = m.address;
    return to;
}

std::uint16_t LocalPort(int fd) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

enum class Received { kIncomplete, kWhole, kBroken };

// Whether the `have` bytes of `plain` are a whole reply of `shape`; `ended`
// when no more can come (a datagram, a closed connection). `plain` is
// deciphered as a reply of `have` bytes is: its whole blocks, and a tail in
// clear. Without the magic in its first block a reply is broken as soon as
// that block is there. A refusal may be the header alone: a reply with a
// status other than 0 that ends before the value or length word would
// begin is whole, whatever its shape.
Received Check(ReplyShape shape, const std::uint8_t* plain, std::size_t have, bool ended) {
    if (have >= 8 && std::memcmp(plain, kPacketMagic, sizeof kPacketMagic) != 0) {
        return Received::kBroken;
    }
    if (have >= ReplyHeadLength(shape) && have >= WholeReplyLength(shape, plain)) {
        return Received::kWhole;
    }
    if (ended && have >= kHeaderSize && have < kOffData && GetBe32(plain + kOffStatus) != 0) {
        return Received::kWhole;
    }
    return Received::kIncomplete;
}

}  // namespace

int CNetTransport::Init(const char* key, std::uint32_t timeoutSeconds) {
    const std::size_t length = key != nullptr ? std::strlen(key) : 0;
    cipher_.SetKey(reinterpret_cast<const std::uint8_t*>(key), length);
    timeoutSeconds_ = timeoutSeconds;
    return NET_OK;
}

int CNetTransport::Send(NetMessage* message, bool waitReply, std::stop_token stop) {
    if (stop.stop_requested()) {
        return NET_ERR_CANCELLED;
    }
    if (message->length > kMessageCapacity) {
        message->length = kMessageCapacity;
    }
    cipher_.EncryptBuffer(message->data, message->length);
    const platform::StopPipe cancel(std::move(stop));
    message->overUdp = false;
    switch (message->protocol) {
        case kViaUdp:
            message->overUdp = true;
            return SendUdp(message, waitReply, cancel.Fd());
        case kViaTcpThenUdp: {
            const int tcp = SendTcp(message, waitReply, cancel.Fd());
            // A service that answered over TCP, even badly, is there.
            if (tcp == NET_OK || tcp == NET_ERR_CANCELLED || tcp == NET_ERR_BAD_REPLY) {
                return tcp;
            }
            message->overUdp = true;
            return SendUdp(message, waitReply, cancel.Fd());
        }
        default:
            return NET_ERR_PROTOCOL;
    }
}

int CNetTransport::SendTcp(NetMessage* message, bool waitReply, int cancel) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.Valid()) {
        return NET_ERR_TCP_SOCKET;
    }
    const auto timeout = std::chrono::seconds(timeoutSeconds_);
    // Connecting and becoming writable share the time-out: a host that
    // never answers holds the request no longer than that.
    const auto connectDeadline = Clock::now() + timeout;
    const sockaddr_in to = Target(*message);
    if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0 &&
        errno != EINPROGRESS && errno != EINTR) {
        return NET_ERR_CONNECT;
    }
    switch (WaitUntil(s.Fd(), POLLOUT, connectDeadline, cancel)) {
        case Wait::kReady:
            break;
        case Wait::kCancelled:
            return NET_ERR_CANCELLED;
        default:
            return NET_ERR_TCP_NOT_WRITABLE;
    }
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &error, &errorLength) < 0 || error != 0) {
        return NET_ERR_CONNECT;
    }
    if (::send(s.Fd(), message->data, message->length, MSG_NOSIGNAL) < 0) {
        return NET_ERR_SEND;
    }
    if (!waitReply) {
        return NET_OK;
    }
    // Read until the reply is whole, over as many segments as it takes,
    // within one wait for all of it. Every block is enciphered that the
    // reply holds whole, so each is deciphered as soon as it is there.
    const auto replyDeadline = Clock::now() + ReplyWait();
    std::size_t have = 0;
    std::size_t deciphered = 0;
    for (;;) {
        switch (WaitUntil(s.Fd(), POLLIN, replyDeadline, cancel)) {
            case Wait::kReady:
                break;
            case Wait::kCancelled:
                return NET_ERR_CANCELLED;
            default:
                return have == 0 ? NET_ERR_TCP_NO_REPLY : NET_ERR_BAD_REPLY;
        }
        const ssize_t got = ::recv(s.Fd(), message->data + have, kMessageCapacity - have, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return have == 0 ? NET_ERR_RECV : NET_ERR_BAD_REPLY;
        }
        have += static_cast<std::size_t>(got);
        const std::size_t blocks = have / 8 * 8;
        cipher_.DecryptBuffer(message->data + deciphered, blocks - deciphered);
        deciphered = blocks;
        const Received received = Check(message->reply, message->data, have, got == 0);
        if (received == Received::kWhole) {
            break;
        }
        // A reply that cannot become whole, or a connection closed before it is.
        if (received == Received::kBroken || got == 0) {
            return NET_ERR_BAD_REPLY;
        }
    }
    message->length = static_cast<std::uint32_t>(have);
    return NET_OK;
}

int CNetTransport::SendUdp(NetMessage* message, bool waitReply, int cancel) {
    Socket s(FreshUdpSocket());
    if (!s.Valid()) {
        return NET_ERR_UDP_SOCKET;
    }
    // However the exchange ends, its port rests for a while.
    struct Retire {
        CNetTransport* transport;
        int fd;
        ~Retire() {
            if (const std::uint16_t port = LocalPort(fd); port != 0) {
                transport->RetireUdpPort(port);
            }
        }
    } retire{this, s.Fd()};

    const bool broadcast = message->address == INADDR_BROADCAST;
    const sockaddr_in to = Target(*message);
    if (broadcast) {
        const int on = 1;
        if (::setsockopt(s.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
            return NET_ERR_BROADCAST;
        }
    } else if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        // A connected socket takes datagrams from the addressed service only.
        return NET_ERR_SENDTO;
    }
    const auto timeout = std::chrono::seconds(timeoutSeconds_);
    switch (WaitUntil(s.Fd(), POLLOUT, Clock::now() + timeout, cancel)) {
        case Wait::kReady:
            break;
        case Wait::kCancelled:
            return NET_ERR_CANCELLED;
        default:
            return NET_ERR_UDP_NOT_WRITABLE;
    }
    if (::sendto(s.Fd(), message->data, message->length, MSG_NOSIGNAL,
                 broadcast ? reinterpret_cast<const sockaddr*>(&to) : nullptr,
                 broadcast ? sizeof to : 0) < 0) {
        return NET_ERR_SENDTO;
    }
    if (!waitReply) {
        return NET_OK;
    }
    const auto start = Clock::now();
    // The first answer may take the full reply wait, however many stray
    // datagrams come before it; a broadcast then gathers until its window
    // closes. A datagram may be lost on its way, either way: one that may be
    // asked again is sent once more when the time-out passes unanswered, and
    // the reply to either copy counts.
    const auto firstDeadline = start + ReplyWait();
    bool resend = message->resendable && !broadcast;
    bool gathered = false;
    for (;;) {
        const auto deadline =
            gathered ? start + timeout : (resend ? start + timeout : firstDeadline);
        switch (WaitUntil(s.Fd(), POLLIN, deadline, cancel)) {
            case Wait::kReady:
                break;
            case Wait::kCancelled:
                return NET_ERR_CANCELLED;
            case Wait::kTimedOut:
                if (resend) {
                    resend = false;
                    if (::send(s.Fd(), message->data, message->length, MSG_NOSIGNAL) < 0) {
                        return NET_ERR_SENDTO;
                    }
                    continue;
                }
                return gathered ? NET_OK : NET_ERR_UDP_NO_REPLY;
            case Wait::kFailed:
                return NET_ERR_RECVFROM;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        std::uint8_t datagram[kMessageCapacity];
        const ssize_t got = ::recvfrom(s.Fd(), datagram, sizeof datagram, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return NET_ERR_RECVFROM;
        }
        if (got == 0 && !broadcast) {
            return NET_ERR_UDP_NO_REPLY;
        }
        // A datagram is the whole reply or none: one longer than 512 bytes
        // comes cut to them, as over TCP.
        const auto length = static_cast<std::uint32_t>(got);
        cipher_.DecryptBuffer(datagram, length);
        if (Check(message->reply, datagram, length, true) != Received::kWhole) {
            // Any host may answer a broadcast: only a whole packet of this
            // protocol counts, so that a stray, junk or empty datagram
            // neither ends the gathering nor replaces a good answer.
            if (broadcast) {
                continue;
            }
            return NET_ERR_BAD_REPLY;
        }
        std::memcpy(message->data, datagram, length);
        message->length = length;
        message->address = from.sin_addr.s_addr;
        message->port = from.sin_port;
        if (!broadcast) {
            return NET_OK;
        }
        gathered = true;
        if (Clock::now() - start >= timeout) {
            return NET_OK;
        }
    }
}

int CNetTransport::FreshUdpSocket() {
    // The system hands out local ports at random and may give back one that
    // an exchange has just left, where copies of that exchange's reply may
    // still arrive. Such a socket is kept open while another is taken, so
    // that the system cannot give its port again; a few tries find a port
    // at rest, and the last try is taken whatever it got.
    constexpr int kTries = 8;
    std::vector<int> resting;
    int fd = -1;
    for (int i = 0; i < kTries; ++i) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
            break;
        }
        const std::uint16_t port = LocalPort(fd);
        bool restingPort = false;
        {
            std::lock_guard lock(portsLock_);
            const auto it = retiredAt_.find(port);
            restingPort = it != retiredAt_.end() && Clock::now() - it->second < ReplyWait();
        }
        if (!restingPort || i + 1 == kTries) {
            break;
        }
        resting.push_back(fd);
        fd = -1;
    }
    for (int r : resting) {
        ::close(r);
    }
    return fd;
}

void CNetTransport::RetireUdpPort(std::uint16_t port) {
    const auto now = Clock::now();
    std::lock_guard lock(portsLock_);
    while (!retiredPorts_.empty() && now - retiredPorts_.front().first >= ReplyWait()) {
        const auto [when, old] = retiredPorts_.front();
        retiredPorts_.pop_front();
        // A port retired again since keeps its later time.
        if (const auto it = retiredAt_.find(old); it != retiredAt_.end() && it->second == when) {
            retiredAt_.erase(it);
        }
    }
    retiredPorts_.emplace_back(now, port);
    retiredAt_[port] = now;
}

CNetTransport::Clock::duration CNetTransport::ReplyWait() const {
    return std::chrono::seconds(timeoutSeconds_) + kReplyGrace;
}

}  // namespace keyclient
