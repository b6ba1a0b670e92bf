/*
 * Tests CommSocket against raw loopback peers: deadlines on receive and connect, the sender
 * endpoint a datagram receive reports, how a stream reports a peer's close, the error codes of a
 * closed socket, and how a handle moves between sockets. Each test builds its own peer with plain
 * socket calls or the support helpers and closes it at the end. Timing checks measure wall time
 * with steady_clock through Seconds and allow slack on both sides of a deadline.
 */
#include "deviceapi/common/netcomm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

using namespace std::chrono_literals;

// Target for the connect on a default-constructed socket in the last test, which must fail with
// kCommFailed.
const Endpoint kNowhere{{127, 0, 0, 1}, 9};

// Builds endpoints in the same form that DatagramReceiveReportsTheSender compares against the
// endpoint Receive reports.
Endpoint Loopback(std::uint16_t port) {
    return Endpoint{{127, 0, 0, 1}, port};
}

// Fractional seconds since `since`, so the bounds can be written as 0.29 or 0.8.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// F_GETFD fails with -1 on a descriptor that is not open, so this shows whether a socket's
// descriptor was closed; a later open may reuse the same number.
bool HandleIsOpen(int handle) {
    return ::fcntl(handle, F_GETFD) != -1;
}

// The peer is bound but never sends, so Receive can only end by its 300 ms deadline; the bounds
// 0.29 to 0.8 s allow for timer rounding and late scheduling.
TEST(Netcomm, ReceiveEndsAtItsDeadline) {
    std::uint16_t port = 0;
    const int peer = BindLoopback(SOCK_DGRAM, &port);
    CommSocket socket = CommSocket::Datagram();
    ASSERT_EQ(socket.Connect(Loopback(port), DeadlineAfter(1000)), 0);
    ASSERT_EQ(socket.Send("x", 1, DeadlineAfter(1000)), 0);  // now bound, so it can receive
    char buffer[16];
    std::size_t size = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer, &size, DeadlineAfter(300)), kCommTimeout);
    EXPECT_GE(Seconds(start), 0.29);
    EXPECT_LT(Seconds(start), 0.8);
    ::close(peer);
}

// The raw receiver learns the sender's address from recvfrom and answers it; Receive's last
// argument must then name the receiver's own loopback port.
TEST(Netcomm, DatagramReceiveReportsTheSender) {
    std::uint16_t receiverPort = 0;
    const int receiver = BindLoopback(SOCK_DGRAM, &receiverPort);
    CommSocket sender = CommSocket::Datagram();
    ASSERT_TRUE(sender.IsOpen());
    ASSERT_EQ(sender.Connect(Loopback(receiverPort), DeadlineAfter(1000)), 0);
    ASSERT_EQ(sender.Send("ping", 4, DeadlineAfter(1000)), 0);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    char buffer[16] = {};
    ASSERT_EQ(
        ::recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length),
        4);
    ASSERT_EQ(::sendto(receiver, "pong!", 5, 0, reinterpret_cast<sockaddr*>(&from), length), 5);
    std::size_t size = 0;
    Endpoint answered{};
    ASSERT_EQ(sender.Receive(buffer, sizeof buffer, &size, DeadlineAfter(1000), &answered), 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(answered, Loopback(receiverPort));
    ::close(receiver);
}

// HasPendingInput must be false with nothing queued, true once bytes arrive, false after they are
// read, and true again once the peer closes, since end of stream counts as readable input.
TEST(Netcomm, StreamClosedByPeerReadsAsNoBytesAndIsPending) {
    std::uint16_t listening = 0;
    const int listener = BindLoopback(SOCK_STREAM, &listening);
    CommSocket client = CommSocket::Stream();
    ASSERT_EQ(client.Connect(Loopback(listening), DeadlineAfter(1000)), 0);
    const int server = ::accept(listener, nullptr, nullptr);
    EXPECT_FALSE(client.HasPendingInput());
    char buffer[16];
    std::size_t size = 1;
    EXPECT_EQ(client.Receive(buffer, sizeof buffer, &size, DeadlineAfter(100)), kCommTimeout);
    ASSERT_EQ(::send(server, "ab", 2, 0), 2);
    // HasPendingInput takes no deadline, so the test gives the bytes 50 ms to arrive before the
    // check.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(client.HasPendingInput());  // a peek: the bytes stay
    ASSERT_EQ(client.Receive(buffer, sizeof buffer, &size, DeadlineAfter(1000)), 0);
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(client.HasPendingInput());
    ::close(server);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(client.HasPendingInput());
    // End of stream is a success with size 0, unlike an empty wait, which returns kCommTimeout.
    EXPECT_EQ(client.Receive(buffer, sizeof buffer, &size, DeadlineAfter(1000)), 0);
    EXPECT_EQ(size, 0u);

    // After Close both Send and Receive must return kCommFailed, not block or time out.
    client.Close();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.Send("x", 1, DeadlineAfter(1000)), kCommFailed);
    EXPECT_EQ(client.Receive(buffer, sizeof buffer, &size, DeadlineAfter(1000)), kCommFailed);
    ::close(listener);
}

// Nothing listens on ClosedLoopbackPort, so the refusal must come back well under one second
// although the deadline is five.
TEST(Netcomm, ConnectRefusedFailsAtOnce) {
    CommSocket socket = CommSocket::Stream();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect(Loopback(ClosedLoopbackPort()), DeadlineAfter(5000)), kCommFailed);
    EXPECT_LT(Seconds(start), 1.0);
}

TEST(Netcomm, ConnectToAFullAcceptQueueEndsAtItsDeadline) {
    // A listener that never accepts, with the shortest queue: once the queue
    // is full, a connect gets no answer at all, as from a server that does
    // not respond.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 asks for the shortest queue the kernel allows.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const Endpoint full = Loopback(ntohs(address.sin_port));
    std::vector<CommSocket> queued;
    int result = 0;
    // Each connect either joins the queue at once or times out at 300 ms; either way it must end
    // within a second, and the loop stops at the first time-out or after 16 tries.
    for (int i = 0; i < 16 && result != kCommTimeout; ++i) {
        CommSocket socket = CommSocket::Stream();
        const auto start = std::chrono::steady_clock::now();
        result = socket.Connect(full, DeadlineAfter(300));
        EXPECT_LT(Seconds(start), 1.0) << "connect " << i;
        // Sockets are kept alive so their connections keep filling the queue; dropping one could
        // free a slot.
        queued.push_back(std::move(socket));
    }
    EXPECT_EQ(result, kCommTimeout);
    ::close(listener);
}

// A move leaves the source closed and hands the same descriptor to the target; move assignment
// closes the target's old socket; the destructor closes what is left.
TEST(Netcomm, SocketClosesItselfAndMovesItsHandle) {
    int handle = -1;
    {
        CommSocket socket = CommSocket::Stream();
        ASSERT_TRUE(socket.IsOpen());
        handle = socket.Handle();
        CommSocket moved = std::move(socket);
        EXPECT_FALSE(socket.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from is closed
        EXPECT_EQ(moved.Handle(), handle);
        EXPECT_TRUE(HandleIsOpen(handle));
        CommSocket other = CommSocket::Datagram();
        const int otherHandle = other.Handle();
        other = std::move(moved);  // the datagram socket closes here
        // Passes when the datagram socket's descriptor is no longer open.
        EXPECT_FALSE(HandleIsOpen(otherHandle) && otherHandle != handle);
        EXPECT_EQ(other.Handle(), handle);
    }
    // The descriptor is closed by the destructor of `other` at the end of the scope.
    EXPECT_FALSE(HandleIsOpen(handle));
    CommSocket closed;
    EXPECT_EQ(closed.Connect(kNowhere, DeadlineAfter(100)), kCommFailed);
}

}  // namespace
}  // namespace deviceapi::test
