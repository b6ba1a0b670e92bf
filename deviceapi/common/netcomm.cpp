#include "deviceapi/common/netcomm.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace deviceapi {
namespace {

using std::chrono::milliseconds;

// A cached receive time-out at most this much shorter than what is left is
// still used: the read ends early at worst, and is simply made again.
constexpr long kReceiveSlackMs = 50;

sockaddr_in ToAddress(const Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr, endpoint.address, 4);
    return address;
}

Endpoint FromAddress(const sockaddr_in& address) {
    Endpoint endpoint{};
    std::memcpy(endpoint.address, &address.sin_addr, 4);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

// Whole milliseconds left; 0 or less once the deadline has come.
long MsLeft(CommDeadline deadline) {
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(deadline.at - CommClock::now()).count());
}

// Waits for `events` until the deadline: 0, kCommTimeout, kCommStopped or
// kCommFailed.
int WaitReady(int handle, short events, CommDeadline deadline) {
    pollfd entry{handle, events, 0};
    const int result = CommPoll(&entry, 1, deadline);
    if (result != 0)
        return result;
    return (entry.revents & (events | POLLERR | POLLHUP)) != 0 ? 0 : kCommFailed;
}

bool SetBlocking(int handle, bool blocking) {
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(handle, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace

CommDeadline DeadlineAfter(std::uint32_t timeoutMs, int stopFd) {
    return {CommClock::now() + milliseconds(timeoutMs), stopFd};
}

int CommPoll(pollfd* entries, std::size_t count, CommDeadline deadline) {
    // The stop is waited for beside the entries, last.
    std::vector<pollfd> waits(entries, entries + count);
    waits.push_back(pollfd{deadline.stopFd, POLLIN, 0});
    for (;;) {
        const long left = MsLeft(deadline);
        // Rounded up, so that a wait below one millisecond is still a wait.
        const int ready = ::poll(waits.data(), static_cast<nfds_t>(waits.size()),
                                 left < 0 ? 0 : static_cast<int>(left + 1));
        if (ready > 0) {
            if (waits.back().revents != 0)
                return kCommStopped;
            for (std::size_t i = 0; i < count; ++i)
                entries[i].revents = waits[i].revents;
            return 0;
        }
        if (ready == 0) {
            if (left <= 0)
                return kCommTimeout;
            continue;
        }
        if (errno != EINTR)
            return kCommFailed;
    }
}

CommSocket CommSocket::Stream() {
    return CommSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

CommSocket CommSocket::Datagram() {
    CommSocket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    socket.datagram_ = true;
    const int on = 1;
    if (socket.IsOpen() &&
        ::setsockopt(socket.handle_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        socket.Close();
    }
    return socket;
}

CommSocket::~CommSocket() {
    Close();
}

CommSocket::CommSocket(CommSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      datagram_(other.datagram_),
      peer_(other.peer_),
      receiveTimeoutMs_(other.receiveTimeoutMs_) {}

CommSocket& CommSocket::operator=(CommSocket&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
        datagram_ = other.datagram_;
        peer_ = other.peer_;
        receiveTimeoutMs_ = other.receiveTimeoutMs_;
    }
    return *this;
}

void CommSocket::Close() {
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

int CommSocket::Connect(const Endpoint& peer, CommDeadline deadline) {
    int result = StartConnect(peer);
    if (result == kCommPending) {
        result = WaitReady(handle_, POLLOUT, deadline);
        if (result == 0)
            result = FinishConnect();
    }
    return result;
}

int CommSocket::StartConnect(const Endpoint& peer) {
    if (!IsOpen())
        return kCommFailed;
    peer_ = peer;
    if (datagram_)
        return 0;
    // Non-blocking for the connect only, so that a server that never
    // accepts holds the caller no longer than the deadline.
    if (!SetBlocking(handle_, false))
        return kCommFailed;
    const sockaddr_in address = ToAddress(peer);
    if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return FinishConnect();
    return errno == EINPROGRESS || errno == EINTR ? kCommPending : kCommFailed;
}

int CommSocket::FinishConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0 ||
        !SetBlocking(handle_, true)) {
        return kCommFailed;
    }
    // Requests and replies are single small messages: nothing to gather.
    const int on = 1;
    ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 0;
}

int CommSocket::Send(const void* data, std::size_t length, CommDeadline deadline) {
    if (!IsOpen())
        return kCommFailed;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const sockaddr_in peer = ToAddress(peer_);
    std::size_t sent = 0;
    do {
        // A socket with room takes the message at once; only a full one
        // waits, up to the deadline.
        const ssize_t n =
            datagram_ ? ::sendto(handle_, bytes + sent, length - sent, MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&peer), sizeof peer)
                      : ::send(handle_, bytes + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const int ready = WaitReady(handle_, POLLOUT, deadline); ready != 0)
                return ready;
        } else if (errno != EINTR) {
            return kCommFailed;
        }
    } while (sent < length);
    return 0;
}

int CommSocket::Receive(void* buffer, std::size_t capacity, std::size_t* received,
                        CommDeadline deadline, Endpoint* from) {
    *received = 0;
    if (!IsOpen())
        return kCommFailed;
    if (!datagram_)
        return ReceiveStream(buffer, capacity, received, deadline);
    // Discovery ends each collection by a time-out; poll keeps it precise.
    if (const int ready = WaitReady(handle_, POLLIN, deadline); ready != 0)
        return ready;
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t n;
    do {
        n = ::recvfrom(handle_, buffer, capacity, MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&sender), &length);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kCommTimeout : kCommFailed;
    *received = static_cast<std::size_t>(n);
    if (from != nullptr)
        *from = FromAddress(sender);
    return 0;
}

int CommSocket::ReceiveStream(void* buffer, std::size_t capacity, std::size_t* received,
                              CommDeadline deadline) {
    // The wait is the socket's own receive time-out, so that a reply that is
    // there costs one call; it is set again only when it no longer fits. A
    // wait the caller may stop is a poll() that watches the stop too.
    for (;;) {
        const long left = MsLeft(deadline);
        int flags = 0;
        if (left <= 0) {
            flags = MSG_DONTWAIT;
        } else if (deadline.stopFd >= 0) {
            if (const int ready = WaitReady(handle_, POLLIN, deadline); ready != 0)
                return ready;
            flags = MSG_DONTWAIT;
        } else if (receiveTimeoutMs_ <= 0 || receiveTimeoutMs_ > left ||
                   receiveTimeoutMs_ < left - kReceiveSlackMs) {
            const timeval wait{left / 1000, static_cast<suseconds_t>(left % 1000 * 1000)};
            if (::setsockopt(handle_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0)
                return kCommFailed;
            receiveTimeoutMs_ = left;
        }
        const ssize_t n = ::recv(handle_, buffer, capacity, flags);
        if (n >= 0) {
            *received = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (left <= 0)
                return kCommTimeout;
        } else if (errno != EINTR) {
            return kCommFailed;
        }
    }
}

bool CommSocket::HasPendingInput() const {
    if (!IsOpen())
        return false;
    std::uint8_t byte;
    const ssize_t n = ::recv(handle_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Bytes, the peer's end, or an error such as a reset: all mean the
    // stream is no longer where the last reply left it.
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace deviceapi
