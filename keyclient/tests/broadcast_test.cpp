// Broadcast requests, tried only inside network namespaces that the test
// makes itself: the client in one, keyservice-sim in another (or two more
// behind a bridge), joined by veth pairs. Nothing leaves those namespaces.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "keyclient/net_transport.h"
#include "keyclient/packet.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"
#include "peers/keyservice/wire.h"
#include "platform/tick.h"

namespace keyclient::test {
namespace {

constexpr char kClientAddress[] = "10.213.0.1";
constexpr char kServiceAddress[] = "10.213.0.2";
constexpr std::uint16_t kPort = 3152;

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A find for VendorID 00000000, broadcast to the service's port.
NetMessage BroadcastFind() {
    NetMessage m;
    WriteHeader(m.data, platform::TickCount(), CMD_FIND, 0);
    std::memcpy(m.data + kHeaderSize, "00000000", kFindPayload);
    m.length = kHeaderSize + kFindPayload;
    m.protocol = kViaUdp;
    m.address = INADDR_BROADCAST;
    m.port = htons(kPort);
    return m;
}

std::string Sender(const NetMessage& m) {
    char from[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &m.address, from, sizeof from);
    return from;
}

// Starts `body` on a thread inside the network namespace `name`.
std::thread InNamespace(const std::string& name, std::function<void()> body) {
    return std::thread([name, body = std::move(body)] {
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::setns(fd, CLONE_NEWNET), 0) << std::strerror(errno);
        ::close(fd);
        body();
    });
}

class Broadcast : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string id = std::to_string(::getpid() % 100000);
        client_ = "kcc" + id;
        service_ = "kcs" + id;
        const std::string a = "kva" + id;
        const std::string b = "kvb" + id;
        made_ = Shell("ip netns add " + client_);
        if (!made_ || !Shell("ip netns add " + service_)) {
            GTEST_SKIP() << "broadcast not tested: creating network namespaces (ip netns add) "
                            "is not permitted here";
        }
        const bool wired =
            Shell("ip -n " + client_ + " link add " + a + " type veth peer name " + b + " netns " +
                  service_) &&
            Shell("ip -n " + client_ + " addr add " + kClientAddress + "/24 dev " + a) &&
            Shell("ip -n " + service_ + " addr add " + kServiceAddress + "/24 dev " + b) &&
            Shell("ip -n " + client_ + " link set " + a + " up") &&
            Shell("ip -n " + service_ + " link set " + b + " up") &&
            Shell("ip -n " + service_ + " link set lo up") &&
            // The limited broadcast needs a route out of the client's namespace.
            Shell("ip -n " + client_ + " route add default dev " + a);
        if (!wired) {
            GTEST_SKIP() << "broadcast not tested: the veth pair between the test's network "
                            "namespaces could not be set up";
        }
    }
    void TearDown() override {
        if (made_) {
            Shell("ip netns del " + client_);
            Shell("ip netns del " + service_);
        }
    }
    void InClientNamespace(std::function<void()> body) {
        InNamespace(client_, std::move(body)).join();
    }
    std::unique_ptr<keyservice::SimProcess> StartSim() {
        auto sim = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{
                "--scenario",
                std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/demo.ini", "--bind",
                "0.0.0.0", "--port", std::to_string(kPort)},
            std::vector<std::string>{"ip", "netns", "exec", service_});
        EXPECT_TRUE(sim->Ready()) << sim->Log();
        return sim;
    }

    std::string client_;
    std::string service_;
    bool made_ = false;
};

TEST_F(Broadcast, GathersForTheTimeOutAndEndsWithTheLastReply) {
    const auto sim = StartSim();
    ASSERT_TRUE(sim->Ready());
    InClientNamespace([&] {
        CNetTransport transport;
        transport.Init(nullptr, 1);
        NetMessage m = BroadcastFind();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(transport.Send(&m, true), NET_OK);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(Sender(m), kServiceAddress);
        ASSERT_TRUE(HasHeader(m.data, m.length));
        EXPECT_EQ(keyservice::ReadBe32(m.data + 24), 0u);

        // The library reaches the service through the same broadcast.
        TempDir dir;
        dir.Write("clicfg.ini", ClientConfig(0, kPort, 0, 1, "255.255.255.255"));
        SessionSetup setup;
        setup.configFolders = {dir.Path()};
        Session client(std::move(setup));
        std::uint32_t value = 0;
        EXPECT_EQ(client.FindKeyService("00000000", &value), 0u);
        EXPECT_EQ(value, 1u);
    });
}

TEST_F(Broadcast, JunkAndEmptyDatagramsAfterAGoodReplyAreIgnored) {
    const auto sim = StartSim();
    ASSERT_TRUE(sim->Ready());
    // A second socket on the service's port hears the broadcast too and
    // answers after the service: bytes that are no packet, then nothing.
    std::atomic<bool> listening{false};
    std::atomic<bool> answered{false};
    std::thread junk = InNamespace(service_, [&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listening = true;
        pollfd p{fd, POLLIN, 0};
        std::uint8_t request[kMessageCapacity];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        if (::poll(&p, 1, 5000) > 0 && ::recvfrom(fd, request, sizeof request, 0,
                                                  reinterpret_cast<sockaddr*>(&from), &n) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const char text[] = "NOT A PACKET OF THIS PROTOCOL, NOR OF ANY";
            ::sendto(fd, text, sizeof text, 0, reinterpret_cast<sockaddr*>(&from), n);
            ::sendto(fd, text, 0, 0, reinterpret_cast<sockaddr*>(&from), n);
            answered = true;
        }
        ::close(fd);
    });
    while (!listening) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    InClientNamespace([&] {
        CNetTransport transport;
        transport.Init(nullptr, 1);
        NetMessage m = BroadcastFind();
        EXPECT_EQ(transport.Send(&m, true), NET_OK);
        EXPECT_EQ(Sender(m), kServiceAddress);
        ASSERT_TRUE(HasHeader(m.data, m.length));
        EXPECT_EQ(keyservice::ReadBe32(m.data + 24), 0u);
    });
    junk.join();
    EXPECT_TRUE(answered) << "the second socket did not hear the broadcast";
}

// Two key services on one network segment, both serving VendorID 00000000
// with keys of their own: the client's namespace holds a bridge, and each
// service's namespace hangs on it by a veth pair.
class TwoServices : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string id = std::to_string(::getpid() % 100000);
        client_ = "kpc" + id;
        for (int i = 0; i < 2; ++i)
            services_[i] = "kps" + std::to_string(i) + "-" + id;
        made_ = Shell("ip netns add " + client_);
        if (!made_ || !Shell("ip netns add " + services_[0]) ||
            !Shell("ip netns add " + services_[1])) {
            GTEST_SKIP() << "the pinned service is not tested: creating network namespaces (ip "
                            "netns add) is not permitted here";
        }
        bool wired = Shell("ip -n " + client_ + " link add kpbr type bridge") &&
                     Shell("ip -n " + client_ + " addr add " + kClientAddress + "/24 dev kpbr") &&
                     Shell("ip -n " + client_ + " link set kpbr up");
        for (int i = 0; wired && i < 2; ++i) {
            const std::string port = "kpp" + std::to_string(i);
            const std::string address = "10.213.0." + std::to_string(2 + i);
            wired = Shell("ip -n " + client_ + " link add " + port + " type veth peer name kpv" +
                          " netns " + services_[i]) &&
                    Shell("ip -n " + client_ + " link set " + port + " master kpbr up") &&
                    Shell("ip -n " + services_[i] + " addr add " + address + "/24 dev kpv") &&
                    Shell("ip -n " + services_[i] + " link set kpv up") &&
                    Shell("ip -n " + services_[i] + " link set lo up");
        }
        wired = wired && Shell("ip -n " + client_ + " route add default dev kpbr");
        if (!wired) {
            GTEST_SKIP() << "the pinned service is not tested: the bridge between the test's "
                            "network namespaces could not be set up";
        }
    }
    void TearDown() override {
        if (made_) {
            Shell("ip netns del " + client_);
            Shell("ip netns del " + services_[0]);
            Shell("ip netns del " + services_[1]);
        }
    }
    std::unique_ptr<keyservice::SimProcess> StartSim(int i, const std::string& scenario) {
        auto sim = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{
                "--scenario",
                std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + scenario,
                "--bind", "0.0.0.0", "--port", std::to_string(kPort)},
            std::vector<std::string>{"ip", "netns", "exec", services_[i]});
        EXPECT_TRUE(sim->Ready()) << sim->Log();
        return sim;
    }

    std::string client_;
    std::string services_[2];
    bool made_ = false;
};

// After a find sent to every service, every request goes to the one whose
// answer was taken, never to the broadcast address again: its key's
// handle works for every query, the other service hears no keep-alive, and
// no delete, with its password, ever reaches it.
TEST_F(TwoServices, RequestsAfterABroadcastFindGoToTheServiceThatAnswered) {
    const std::unique_ptr<keyservice::SimProcess> sims[2] = {StartSim(0, "demo.ini"),
                                                             StartSim(1, "heavy.ini")};
    ASSERT_TRUE(sims[0]->Ready() && sims[1]->Ready());
    std::thread client = InNamespace(client_, [] {
        TempDir dir;
        dir.Write("clicfg.ini", ClientConfig(0, kPort, 0, 1, "255.255.255.255"));
        SessionSetup setup;
        setup.configFolders = {dir.Path()};
        setup.adapterAddress = [](platform::HardwareAddress* a, std::string*) {
            *a = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
            return true;
        };
        Session client(std::move(setup));
        std::uint32_t value = 0;
        ASSERT_EQ(client.FindKeyService("00000000", &value), KS_OK);
        std::uint32_t handle = 0;
        ASSERT_EQ(client.OpenKeyService(&handle, 1), KS_OK);
        for (int i = 0; i < 20; ++i) {
            std::uint8_t out[kMaxReplyData];
            std::uint32_t length = 0;
            EXPECT_EQ(client.QueryModule(handle, 0, out, &length), KS_OK) << "query " << i;
        }
        // The first connection of each key's module 0.
        const bool demo = handle == 0x4B530001;
        const std::uint8_t demoMac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        const std::uint8_t heavyMac[6] = {0x02, 0x4B, 0x00, 0x00, 0x00, 0x01};
        EXPECT_EQ(
            client.DeleteConnection(handle, 0, demo ? demoMac : heavyMac, 0, "admin", "kestrin"),
            KS_DELETED);
    });
    client.join();
    int deletedBy = -1;
    int keptAliveBy = -1;
    for (int i = 0; i < 2; ++i) {
        const std::string log = sims[i]->Log();
        if (log.find("delete") != std::string::npos) {
            EXPECT_EQ(deletedBy, -1) << "both services received the delete";
            deletedBy = i;
        }
        if (log.find("keep-alive") != std::string::npos) {
            EXPECT_EQ(keptAliveBy, -1) << "both services received a keep-alive";
            keptAliveBy = i;
        }
    }
    EXPECT_NE(deletedBy, -1);
    EXPECT_EQ(keptAliveBy, deletedBy);
}

}  // namespace
}  // namespace keyclient::test
