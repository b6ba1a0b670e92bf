#include "deviceapi/common/netcomm.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "deviceapi/tests/test_support.h"

namespace deviceapi {
namespace {

const std::uint8_t kLoopback[4] = {127, 0, 0, 1};
const std::uint8_t kAny[4] = {0, 0, 0, 0};

// A UDP socket bound on loopback, as a peer.
struct UdpPeer {
    CommSocket socket{};
    std::uint16_t port = 0;
    UdpPeer() {
        CommCreate(&socket, kCommDatagram, kLoopback, 0);
        CommConnect(&socket, kLoopback, 9);  // binds; the peer address is unused
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        getsockname(socket.handle, reinterpret_cast<sockaddr*>(&bound), &length);
        port = ntohs(bound.sin_port);
    }
    ~UdpPeer() { CommClose(&socket); }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(Netcomm, StartupReportsBothProtocols) {
    std::uint32_t mask = 0;
    EXPECT_EQ(CommStartup(&mask), 0);
    EXPECT_EQ(mask, 3u);
}

TEST(Netcomm, ReceiveTimeOutHasWholeSeconds) {
    UdpPeer peer;
    char buffer[16];
    std::uint32_t size = sizeof buffer;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CommReceive(&peer.socket, buffer, &size, 999), kCommTimeout);
    EXPECT_LT(Seconds(start), 0.5);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(CommReceive(&peer.socket, buffer, &size, 1000), kCommTimeout);
    EXPECT_GE(Seconds(start), 0.95);
}

TEST(Netcomm, DatagramReceiveReportsTheSender) {
    UdpPeer receiver;
    CommSocket sender{};
    CommCreate(&sender, kCommDatagram, kAny, 0);
    ASSERT_EQ(CommConnect(&sender, kLoopback, receiver.port), 0);  // no traffic yet
    EXPECT_EQ(sender.kind, kCommDatagram);
    ASSERT_EQ(CommSend(&sender, "ping", 4, 1000), 0);

    char buffer[16] = {};
    std::uint32_t size = sizeof buffer;
    ASSERT_EQ(CommReceive(&receiver.socket, buffer, &size, 1000), 0);
    EXPECT_EQ(size, 4u);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(sender.handle, reinterpret_cast<sockaddr*>(&bound), &length);
    std::uint8_t address[4];
    int addressLength = 0;
    std::uint16_t port = 0;
    ASSERT_EQ(CommPeerAddress(&receiver.socket, address, &addressLength, &port), 0);
    EXPECT_EQ(std::memcmp(address, kLoopback, 4), 0);
    EXPECT_EQ(port, ntohs(bound.sin_port));
    EXPECT_EQ(addressLength, 4);
    CommClose(&sender);
}

TEST(Netcomm, StreamClosedByPeerReadsAsNoBytes) {
    std::uint16_t listening = 0;
    const int listener = testing::BindLoopback(SOCK_STREAM, &listening);

    CommSocket client{};
    CommCreate(&client, kCommStream, kAny, 0);
    ASSERT_EQ(CommConnect(&client, kLoopback, listening), 0);
    const int server = accept(listener, nullptr, nullptr);
    char buffer[16];
    std::uint32_t size = sizeof buffer;
    // Silence: below one second nothing is waited for.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CommReceive(&client, buffer, &size, 999), kCommTimeout);
    EXPECT_LT(Seconds(start), 0.5);
    close(server);
    size = sizeof buffer;
    EXPECT_EQ(CommReceive(&client, buffer, &size, 1000), 0);
    EXPECT_EQ(size, 0u);

    // Closed: handle -1, kind and addresses kept for a reopen.
    EXPECT_EQ(CommClose(&client), 0);
    EXPECT_EQ(client.handle, -1);
    std::uint8_t peer[4];
    int peerLength = 0;
    std::uint16_t port = 0;
    EXPECT_EQ(CommPeerAddress(&client, peer, &peerLength, &port), 0);
    EXPECT_EQ(port, listening);
    EXPECT_EQ(CommSend(&client, "x", 1, 1000), kCommFailed);
    close(listener);
}

TEST(Netcomm, FailedBindLeavesThePeerUnchanged) {
    UdpPeer taken;
    CommSocket socket{};
    CommCreate(&socket, kCommDatagram, kLoopback, taken.port);
    socket.peer.sin_port = htons(1234);
    EXPECT_NE(CommConnect(&socket, kLoopback, 5678), 0);
    EXPECT_EQ(ntohs(socket.peer.sin_port), 1234);
    CommClose(&socket);
}

TEST(Netcomm, LocalAddressAndSocketType) {
    CommSocket socket{};
    CommCreate(&socket, kCommStream, kLoopback, 0);
    EXPECT_EQ(CommSocketType(socket.handle), static_cast<int>(kCommStream));
    EXPECT_EQ(CommSocketType(-1), kCommFailed);
    std::uint8_t address[4];
    int length = 0;
    std::uint16_t port = 1;
    ASSERT_EQ(CommLocalAddress(&socket, address, &length, &port), 0);
    EXPECT_EQ(std::memcmp(address, kLoopback, 4), 0);
    EXPECT_EQ(port, 0);
    CommSocket unset{};  // family 0: no address to report
    EXPECT_EQ(CommPeerAddress(&unset, address, &length, &port), kCommFailed);
    CommClose(&socket);
}

}  // namespace
}  // namespace deviceapi
