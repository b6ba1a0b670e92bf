// Broadcast requests, tried only inside network namespaces that the test
// makes itself: the client in one, keyservice-sim in another (or two more
// behind a bridge), joined by veth pairs. Nothing leaves those namespaces.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "keyclient/net_transport.h"
#include "keyclient/packet.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"
#include "peers/keyservice/wire.h"
#include "platform/tests/net_namespace.h"
#include "platform/tick.h"

namespace keyclient::test {
namespace {

// TwoServices puts the client and both services on this one /24 too, giving its services .2 and
// .3, so kServiceAddress names only the first of them.
constexpr char kClientAddress[] = "10.213.0.1";
constexpr char kServiceAddress[] = "10.213.0.2";
constexpr std::uint16_t kPort = 3152;

// A find for VendorID 00000000, broadcast to the service's port.
NetMessage BroadcastFind() {
    NetMessage m;
    // The fixed header carries the current tick and CMD_FIND, and the VendorID follows it as
    // kFindPayload bytes, so the length is header plus payload.
    WriteHeader(m.data, platform::TickCount(), CMD_FIND, 0);
    std::memcpy(m.data + kHeaderSize, "00000000", kFindPayload);
    m.length = kHeaderSize + kFindPayload;
    m.protocol = kViaUdp;
    // The limited broadcast has every bit set, so byte order does not matter for it; the port,
    // unlike the address, has to be put in network order here.
    m.address = INADDR_BROADCAST;
    m.port = htons(kPort);
    return m;
}

// After Send the message holds the reply and, in m.address, the reply's sender in network byte
// order; inet_ntop formats it for comparison with the dotted addresses above.
std::string Sender(const NetMessage& m) {
    char from[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &m.address, from, sizeof from);
    return from;
}

using platform::test::NetNamespace;

// Runs each command in its namespace, in order; empty when all succeeded,
// else the failed command and what it printed.
std::string Wire(const std::vector<std::pair<NetNamespace*, std::string>>& wiring) {
    // Stops at the first command that fails, so that later commands which depend on it, such as
    // addressing a link that was never made, are not run; that namespace's failure text is
    // returned.
    for (const auto& [space, command] : wiring) {
        if (!space->Run(command))
            return space->Failure();
    }
    return {};
}

// keyservice-sim serving `scenario` on kPort of every address of `space`.
std::unique_ptr<keyservice::SimProcess> StartSimIn(const NetNamespace& space,
                                                   const std::string& scenario) {
    auto sim = std::make_unique<keyservice::SimProcess>(
        std::vector<std::string>{
            "--scenario",
            std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + scenario, "--bind",
            "0.0.0.0", "--port", std::to_string(kPort)},
        space.Prefix());
    // A helper that returns a value cannot ASSERT, so this only records the failure with the
    // simulator's log; each caller asserts Ready again before going on.
    EXPECT_TRUE(sim->Ready()) << sim->Log();
    return sim;
}

class Broadcast : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid modulo 100000 keeps names such as "kva" plus five digits within Linux's
        // 15-character interface names, and apart from those of another test process running at
        // the same time.
        const std::string id = std::to_string(::getpid() % 100000);
        client_.emplace("kcc" + id);
        service_.emplace("kcs" + id);
        for (const auto* space : {&*client_, &*service_}) {
            // Where either namespace cannot be made, the test is skipped rather than failed;
            // GTEST_SKIP in SetUp also keeps the test body from running.
            if (!space->Made()) {
                GTEST_SKIP() << "broadcast not tested: no network namespace can be made here: "
                             << space->Failure();
            }
        }
        const std::string a = "kva" + id;
        const std::string b = "kvb" + id;
        // One command makes the veth pair in the client's namespace and moves its peer into the
        // service's, then both ends get addresses on one /24 and are brought up.
        const std::string failure = Wire({
            {&*client_,
             "ip link add " + a + " type veth peer name " + b + " netns " + service_->Name()},
            {&*client_, "ip addr add " + std::string(kClientAddress) + "/24 dev " + a},
            {&*service_, "ip addr add " + std::string(kServiceAddress) + "/24 dev " + b},
            {&*client_, "ip link set " + a + " up"},
            {&*service_, "ip link set " + b + " up"},
            {&*service_, "ip link set lo up"},
            // The limited broadcast needs a route out of the client's namespace.
            {&*client_, "ip route add default dev " + a},
        });
        if (!failure.empty()) {
            GTEST_SKIP() << "broadcast not tested: the veth pair between the test's network "
                            "namespaces could not be set up: "
                         << failure;
        }
    }
    // Start runs the body on a thread inside the client's namespace, so every socket the body
    // opens belongs there; join makes the test wait for it.
    void InClientNamespace(std::function<void()> body) { client_->Start(std::move(body)).join(); }
    std::unique_ptr<keyservice::SimProcess> StartSim() { return StartSimIn(*service_, "demo.ini"); }

    std::optional<NetNamespace> client_;
    std::optional<NetNamespace> service_;
};

TEST_F(Broadcast, GathersForTheTimeOutAndEndsWithTheLastReply) {
    const auto sim = StartSim();
    ASSERT_TRUE(sim->Ready());
    InClientNamespace([&] {
        CNetTransport transport;
        // The 1 is the time-out that a broadcast Send spends gathering replies, which is why the
        // time taken must be at least 900 ms and well under 5 s.
        transport.Init(nullptr, 1);
        NetMessage m = BroadcastFind();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(transport.Send(&m, true), NET_OK);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_EQ(Sender(m), kServiceAddress);
        ASSERT_TRUE(HasHeader(m.data, m.length));
        // The whole header is checked first, so that the big-endian word at offset 24 lies within
        // the received bytes; in the service's answer it must read zero.
        EXPECT_EQ(keyservice::ReadBe32(m.data + 24), 0u);

        // The library reaches the service through the same broadcast.
        TempDir dir;
        // With the broadcast address as the search list, the session's own find goes out exactly
        // like the transport call above and must reach the same service.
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
    std::thread junk = service_->Start([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Set only after bind, so that the client, which spins on this flag, cannot broadcast
        // before this socket is able to hear it.
        listening = true;
        pollfd p{fd, POLLIN, 0};
        std::uint8_t request[kMessageCapacity];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        // The poll bounds the wait to 5 seconds, so the thread ends even if the broadcast never
        // arrives; `answered` then stays false and the check at the end fails.
        if (::poll(&p, 1, 5000) > 0 && ::recvfrom(fd, request, sizeof request, 0,
                                                  reinterpret_cast<sockaddr*>(&from), &n) > 0) {
            // The 300 ms pause puts the junk after the simulator's genuine reply but still inside
            // the one-second gather, so the transport must keep the good reply through a datagram
            // that is no packet and an empty one.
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
        // The junk comes from the same address as the service, so the sender check cannot tell the
        // replies apart; only the whole header and the zero word show that the kept reply is the
        // simulator's.
        ASSERT_TRUE(HasHeader(m.data, m.length));
        EXPECT_EQ(keyservice::ReadBe32(m.data + 24), 0u);
    });
    junk.join();
    // Without this the test could pass without the junk ever being sent, leaving the transport's
    // handling of it unexercised.
    EXPECT_TRUE(answered) << "the second socket did not hear the broadcast";
}

// Two key services on one network segment, both serving VendorID 00000000
// with keys of their own: the client's namespace holds a bridge, and each
// service's namespace hangs on it by a veth pair.
class TwoServices : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string id = std::to_string(::getpid() % 100000);
        client_.emplace("kpc" + id);
        for (int i = 0; i < 2; ++i)
            services_[i].emplace("kps" + std::to_string(i) + "-" + id);
        for (const auto* space : {&*client_, &*services_[0], &*services_[1]}) {
            if (!space->Made()) {
                GTEST_SKIP() << "the pinned service is not tested: no network namespace can be "
                                "made here: "
                             << space->Failure();
            }
        }
        std::vector<std::pair<NetNamespace*, std::string>> wiring = {
            {&*client_, "ip link add kpbr type bridge"},
            {&*client_, "ip addr add " + std::string(kClientAddress) + "/24 dev kpbr"},
            {&*client_, "ip link set kpbr up"},
        };
        for (int i = 0; i < 2; ++i) {
            // Each service's end is called kpv, which is possible only because each one lives in a
            // namespace of its own; the client-side ends, kpp0 and kpp1, are enslaved to the
            // bridge.
            const std::string port = "kpp" + std::to_string(i);
            const std::string address = "10.213.0." + std::to_string(2 + i);
            NetNamespace* service = &*services_[i];
            wiring.insert(wiring.end(),
                          {{&*client_, "ip link add " + port + " type veth peer name kpv netns " +
                                           service->Name()},
                           {&*client_, "ip link set " + port + " master kpbr up"},
                           {service, "ip addr add " + address + "/24 dev kpv"},
                           {service, "ip link set kpv up"},
                           {service, "ip link set lo up"}});
        }
        wiring.push_back({&*client_, "ip route add default dev kpbr"});
        const std::string failure = Wire(wiring);
        if (!failure.empty()) {
            GTEST_SKIP() << "the pinned service is not tested: the bridge between the test's "
                            "network namespaces could not be set up: "
                         << failure;
        }
    }
    std::unique_ptr<keyservice::SimProcess> StartSim(int i, const std::string& scenario) {
        return StartSimIn(*services_[i], scenario);
    }

    std::optional<NetNamespace> client_;
    std::optional<NetNamespace> services_[2];
};

// After a find sent to every service, every request goes to the one whose
// answer was taken, never to the broadcast address again: its key's
// handle works for every query, the other service hears no keep-alive, and
// no delete, with its password, ever reaches it.
TEST_F(TwoServices, RequestsAfterABroadcastFindGoToTheServiceThatAnswered) {
    // Both simulators answer the broadcast find with keys of their own, so which reply the session
    // takes decides which service the later requests must all reach.
    const std::unique_ptr<keyservice::SimProcess> sims[2] = {StartSim(0, "demo.ini"),
                                                             StartSim(1, "heavy.ini")};
    ASSERT_TRUE(sims[0]->Ready() && sims[1]->Ready());
    std::thread client = client_->Start([] {
        TempDir dir;
        dir.Write("clicfg.ini", ClientConfig(0, kPort, 0, 1, "255.255.255.255"));
        SessionSetup setup;
        setup.configFolders = {dir.Path()};
        // A fixed adapter address makes the client's identity known in advance; demoMac below
        // repeats it for the delete.
        setup.adapterAddress = [](platform::HardwareAddress* a, std::string*) {
            *a = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
            return true;
        };
        Session client(std::move(setup));
        std::uint32_t value = 0;
        ASSERT_EQ(client.FindKeyService("00000000", &value), KS_OK);
        std::uint32_t handle = 0;
        ASSERT_EQ(client.OpenKeyService(&handle, 1), KS_OK);
        // The handle comes from the service that answered the open, so all 20 queries succeed only
        // if every one of them goes to that same service.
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
    // Each simulator logs the requests it handles; the substrings show which of the two got a
    // delete and which got a keep-alive.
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
    // Since deletedBy cannot be -1, this also requires that at least one keep-alive was logged,
    // and by the same service that got the delete.
    EXPECT_EQ(keptAliveBy, deletedBy);
}

}  // namespace
}  // namespace keyclient::test
