/*
 * Runs a loopback TCP server on its own thread that hands each received chunk to the answer
 * callback and sends back what it returns. The constructor binds a free port and starts Serve.
 * Serve takes one connection at a time and passes it to ServeConnection until the stop pipe,
 * written only by the destructor, becomes readable.
 */
#include "fuzz/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace fuzz {

LoopbackPeer::LoopbackPeer(Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so bind picks a free port and getsockname reads the chosen
    // one back into the same struct.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(stop_) != 0) {
        std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&LoopbackPeer::Serve, this);
}

LoopbackPeer::~LoopbackPeer() {
    const char stop = 1;
    (void)!::write(stop_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
}

void LoopbackPeer::Serve() {
    for (;;) {
        pollfd wait[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(wait, 2, -1) < 0 || wait[1].revents != 0)
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ServeConnection(fd);
            ::close(fd);
        }
    }
}

void LoopbackPeer::ServeConnection(int fd) {
    std::uint8_t buffer[4096];
    for (;;) {
        // The clients send each request with one call; a request that takes
        // longer than this to come is a client that has finished.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 2000) <= 0)
            return;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        const std::optional<PeerReply> reply = answer_(Bytes(buffer, buffer + got));
        if (!reply)
            return;
        // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE; an empty reply
        // sends nothing and leaves the connection open for the next request.
        if (!reply->bytes.empty() &&
            ::send(fd, reply->bytes.data(), reply->bytes.size(), MSG_NOSIGNAL) < 0)
            return;
        if (reply->thenClose)
            return;
    }
}

}  // namespace fuzz
