#include "peers/keyservice/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace keyservice {

namespace {

std::uint16_t BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

int BoundSocket(int type, const in_addr& address, std::uint16_t port, std::string* error) {
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0 ||
        (type == SOCK_STREAM && ::listen(fd, 512) < 0)) {
        *error = std::string(type == SOCK_STREAM ? "TCP" : "UDP") + " port " +
                 std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Server::Server(KeyService* service, const TransportCipher* cipher)
    : service_(service), cipher_(cipher) {}

Server::~Server() {
    for (const auto& [fd, unused] : pending_) {
        ::close(fd);
    }
    for (const auto& [at, part] : scheduled_) {
        if (part.fd >= 0) {
            ::close(part.fd);
        }
    }
    for (int fd : {epoll_, tcp_, udp_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool Server::Open(const std::string& address, std::uint16_t port, std::string* error) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) {
        *error = "not an IPv4 address: " + address;
        return false;
    }
    tcp_ = BoundSocket(SOCK_STREAM, a, port, error);
    if (tcp_ < 0) {
        return false;
    }
    udp_ = BoundSocket(SOCK_DGRAM, a, port, error);
    if (udp_ < 0) {
        return false;
    }
    tcpPort_ = BoundPort(tcp_);
    udpPort_ = BoundPort(udp_);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    for (int fd : {tcp_, udp_}) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }
    return true;
}

void Server::Run(int signalFd) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = signalFd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, signalFd, &e);
    epoll_event events[64];
    for (;;) {
        const int n = ::epoll_wait(epoll_, events, 64, SendDue());
        if (n < 0 && errno != EINTR) {
            return;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == signalFd) {
                signalfd_siginfo signal{};
                if (::read(signalFd, &signal, sizeof signal) == sizeof signal &&
                    signal.ssi_signo == SIGHUP) {
                    service_->Restart();
                    continue;
                }
                return;
            }
            if (fd == tcp_) {
                AcceptAll();
            } else if (fd == udp_) {
                ServeDatagrams();
            } else if (auto it = pending_.find(fd); it != pending_.end()) {
                ReadFrom(fd, &it->second);
            }
        }
    }
}

int Server::SendDue() {
    const auto now = Clock::now();
    while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
        const Scheduled& part = scheduled_.begin()->second;
        if (part.fd >= 0) {
            ::send(part.fd, part.bytes.data(), part.bytes.size(), MSG_NOSIGNAL);
            ::close(part.fd);
        } else {
            ::sendto(udp_, part.bytes.data(), part.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&part.to), sizeof part.to);
        }
        scheduled_.erase(scheduled_.begin());
    }
    if (scheduled_.empty()) {
        return -1;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(scheduled_.begin()->first - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void Server::AcceptAll() {
    for (;;) {
        const int fd = ::accept4(tcp_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        Pending& p = pending_[fd];
        p.have = 0;
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
        // The request usually follows the connect at once.
        ReadFrom(fd, &p);
    }
}

void Server::ReadFrom(int fd, Pending* p) {
    const ssize_t got = ::recv(fd, p->data + p->have, sizeof p->data - p->have, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (got <= 0) {
        Close(fd);
        return;
    }
    p->have += static_cast<std::size_t>(got);
    // The header's command (offset 20), deciphered from a copy, tells how
    // long the request is; the shortest request is four blocks.
    constexpr std::size_t kPeek = 32;
    if (p->have < kPeek) {
        return;
    }
    std::uint8_t head[kPeek];
    std::memcpy(head, p->data, kPeek);
    cipher_->Decipher(head, kPeek);
    const std::size_t payload = RequestPayloadLength(ReadBe32(head + 20));
    if (payload != 0 && p->have < kHeaderLength + payload && p->have < sizeof p->data) {
        return;
    }
    std::uint8_t reply[kMaxPacket];
    const keyservice::Reply r = Answer(p->data, p->have, reply);
    const std::uint8_t* bytes = reply;
    std::size_t left = r.length;
    if (r.plan.kind == ReplyPlan::kAtOnce || left == 0) {
        if (left > 0) {
            ::send(fd, bytes, left, MSG_NOSIGNAL);
        }
        Close(fd);
        return;
    }
    // The connection leaves the loop's watch and waits in the schedule.
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    pending_.erase(fd);
    if (r.plan.kind == ReplyPlan::kSplit) {
        const std::size_t first = std::min<std::size_t>(r.plan.splitAt, left);
        ::send(fd, bytes, first, MSG_NOSIGNAL);
        bytes += first;
        left -= first;
    }
    scheduled_.emplace(Clock::now() + std::chrono::milliseconds(r.plan.ms),
                       Scheduled{fd, {}, std::vector<std::uint8_t>(bytes, bytes + left)});
}

void Server::Close(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    pending_.erase(fd);
}

keyservice::Reply Server::Answer(std::uint8_t* packet, std::size_t length, std::uint8_t* reply) {
    cipher_->Decipher(packet, length);
    const keyservice::Reply r = service_->Answer(packet, length, reply);
    cipher_->Encipher(reply, r.length);
    return r;
}

void Server::ServeDatagrams() {
    for (;;) {
        std::uint8_t packet[kMaxPacket];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(udp_, packet, sizeof packet, 0,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            return;
        }
        std::uint8_t reply[kMaxPacket];
        const keyservice::Reply r = Answer(packet, static_cast<std::size_t>(got), reply);
        if (r.length == 0) {
            continue;
        }
        // A datagram goes whole: a split plan only delays it.
        const bool late = r.plan.kind != ReplyPlan::kAtOnce;
        for (std::uint32_t copy = 0; copy < r.udpCopies; ++copy) {
            const auto delay =
                std::chrono::milliseconds((late ? r.plan.ms : 0) + copy * r.udpCopyGapMs);
            if (delay.count() == 0) {
                ::sendto(udp_, reply, r.length, 0, reinterpret_cast<const sockaddr*>(&from),
                         fromLength);
            } else {
                scheduled_.emplace(
                    Clock::now() + delay,
                    Scheduled{-1, from, std::vector<std::uint8_t>(reply, reply + r.length)});
            }
        }
    }
}

}  // namespace keyservice
