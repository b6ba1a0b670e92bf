// Discovery by broadcast, tried only inside a pair of network namespaces
// that the test makes itself, joined by a veth pair: the client in one, a
// peer in the other whose side of the pair has no address, so that its
// answers come from 0.0.0.0. Nothing leaves those namespaces.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "deviceapi/device_api.h"
#include "deviceapi/tests/test_support.h"
#include "platform/tests/net_namespace.h"

namespace deviceapi::test {
namespace {

constexpr std::uint16_t kDiscoveryPort = 7900;

class BroadcastDiscovery : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        const std::string id = std::to_string(::getpid() % 100000);
        client_.emplace("dvc" + id);
        peer_.emplace("dvp" + id);
        for (const auto* space : {&*client_, &*peer_}) {
            if (!space->Made()) {
                GTEST_SKIP() << "broadcast discovery not tested: no network namespace can be "
                                "made here: "
                             << space->Failure();
            }
        }
        peerLink_ = "dvb" + id;
        const std::string clientLink = "dva" + id;
        const std::pair<platform::test::NetNamespace*, std::string> wiring[] = {
            {&*client_, "ip link add " + clientLink + " type veth peer name " + peerLink_ +
                            " netns " + peer_->Name()},
            {&*client_, "ip addr add 10.215.0.1/24 dev " + clientLink},
            {&*client_, "ip link set " + clientLink + " up"},
            {&*client_, "ip link set lo up"},
            {&*peer_, "ip link set " + peerLink_ + " up"},
            // The limited broadcast needs a route out of the client's namespace.
            {&*client_, "ip route add default dev " + clientLink},
        };
        for (const auto& [space, command] : wiring) {
            if (!space->Run(command)) {
                GTEST_SKIP() << "broadcast discovery not tested: the veth pair between the "
                                "test's network namespaces could not be set up: "
                             << space->Failure();
            }
        }
    }

    std::optional<platform::test::NetNamespace> client_;
    std::optional<platform::test::NetNamespace> peer_;
    std::string peerLink_;
};

// 10.216.1 is the address 10.216.1.0, where this server listens inside the
// client's namespace; the resolver would have read it as 10.216.0.1.
TEST_F(BroadcastDiscovery, AHostAddressOfThreePartsEndsInZero) {
    ASSERT_TRUE(client_->Run("ip addr add 10.216.1.0/16 dev lo")) << client_->Failure();
    client_
        ->Start([&] {
            ScriptedServer server(
                [](const Bytes&) {
                    Bytes record(92, 0);
                    record[8] = 0x01;  // handle word 1
                    return std::optional<Answer>(Reply({U32(0), U32(92), record}));
                },
                "10.216.1.0");
            std::ofstream(dir_ + "/qv7cli.ini")
                << "[NET_CONFIG]\nHOSTADDR=10.216.1\nTCPPORT=" << server.Port() << "\n";
            DeviceApiSetup setup;
            setup.configFolders = {dir_};
            DeviceApi api(setup);
            DeviceContext record{};
            std::uint32_t size = sizeof record;
            EXPECT_EQ(api.EnumDevices(&record, &size), kDeviceOk);
            EXPECT_EQ(server.Requests(), 1);
            const auto at = api.SlotServer(0);
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(std::vector<std::uint8_t>(at->address, at->address + 4),
                      (std::vector<std::uint8_t>{10, 216, 1, 0}));
        })
        .join();
}

// The answer names a port where this host serves a device: taken, the
// client would connect to 0.0.0.0, that is to itself, and list it.
TEST_F(BroadcastDiscovery, AnAnswerFrom0000IsIgnored) {
    std::atomic<bool> listening{false};
    std::atomic<std::uint16_t> namedPort{0};
    std::atomic<bool> answered{false};
    std::thread peer = peer_->Start([&] {
        // Bound to its link, which has no address: what it sends comes from 0.0.0.0.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, peerLink_.c_str(),
                     static_cast<socklen_t>(peerLink_.size()));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kDiscoveryPort);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        listening = true;
        pollfd entry{fd, POLLIN, 0};
        std::uint8_t request[1024];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        if (::poll(&entry, 1, 5000) > 0 &&
            ::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                       &length) == 12) {
            const std::uint16_t port = namedPort;
            const Bytes answer = Reply(
                {U32(0), {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)}});
            sockaddr_in broadcast = from;
            broadcast.sin_addr.s_addr = htonl(INADDR_BROADCAST);
            answered = ::sendto(fd, answer.data(), answer.size(), 0,
                                reinterpret_cast<sockaddr*>(&broadcast), sizeof broadcast) > 0;
        }
        ::close(fd);
    });
    while (!listening)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    client_
        ->Start([&] {
            ScriptedServer thisHost([](const Bytes&) {
                Bytes record(92, 0);
                record[8] = 0x01;  // handle word 1
                return std::optional<Answer>(Reply({U32(0), U32(92), record}));
            });
            namedPort = thisHost.Port();
            DeviceApiSetup setup;
            setup.configFolders = {dir_};  // no qv7cli.ini: broadcast to port 7900
            setup.timeouts.discoveryQuietMs = 500;
            DeviceApi api(setup);
            DeviceContext record{};
            std::uint32_t size = sizeof record;
            EXPECT_EQ(api.EnumDevices(&record, &size), kDeviceNotFound);
            EXPECT_EQ(thisHost.Requests(), 0);
        })
        .join();
    peer.join();
    EXPECT_TRUE(answered) << "the peer did not hear the broadcast";
}

}  // namespace
}  // namespace deviceapi::test
