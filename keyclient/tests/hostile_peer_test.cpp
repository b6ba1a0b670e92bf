// Key services that are broken or hostile, beyond the malformed replies of
// the session tests: an oversized reply, a reply split over several TCP
// segments, a connection accepted and never answered, a host that never
// completes the connection, a slow service that another thread's requests
// wait for and a service that sends every UDP reply many times. Each ends
// with its documented status within the transport's time-outs, or at once
// when the caller stops it, and the next request after the service behaves
// again works.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "keyclient/tests/session_fixture.h"
#include "peers/keyservice/sim_process.h"
#include "peers/keyservice/wire.h"

namespace keyclient::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Bytes kModuleData = {1, 3, 0, 0, 0, 16, 0, 0, 0};

// How the peer answers the module query; every other request is answered
// whole, as a service that serves the key would.
struct Behaviour {
    Bytes reply;                    // in clear; enciphered in whole blocks before sending
    std::vector<std::size_t> cuts;  // split points: each part after a pause
    bool silent = false;            // accept, read the request, never answer
};

// A TCP key service on 127.0.0.1 whose module-query answers follow a
// behaviour that the test can change between requests.
class PacedService {
public:
    PacedService() {
        listener_ = Bound(SOCK_STREAM);
        port_ = PortOf(listener_);
        thread_ = std::thread([this] { Run(); });
    }
    ~PacedService() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    void Set(Bytes reply, std::vector<std::size_t> cuts = {}, bool silent = false) {
        std::lock_guard lock(lock_);
        behaviour_ = Behaviour{std::move(reply), std::move(cuts), silent};
    }
    void Behave() { Set(DataReply(0, kModuleData)); }

private:
    static bool Readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void Run() {
        while (!stop_) {
            if (!Readable(listener_, 20))
                continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                Serve(fd);
                ::close(fd);
            }
        }
    }
    void Serve(int fd) {
        if (!Readable(fd, 2000))
            return;
        std::uint8_t request[keyservice::kMaxPacket];
        const ssize_t got = ::recv(fd, request, sizeof request, 0);
        if (got < 28)
            return;
        cipher_.Decipher(request, static_cast<std::size_t>(got));
        const std::uint32_t command = keyservice::ReadBe32(request + 20);
        Received r{Bytes(request, request + got), Bytes(request, request + got), command, true};
        Behaviour b;
        if (command == CMD_QUERY_MODULE) {
            std::lock_guard lock(lock_);
            b = behaviour_;
        } else {
            b.reply = ServeKey(r).packet;
        }
        if (b.silent) {
            // Until the client gives up and closes, or the test ends.
            while (!stop_ && !Readable(fd, 20)) {
            }
            return;
        }
        cipher_.Encipher(b.reply.data(), b.reply.size());
        std::size_t from = 0;
        b.cuts.push_back(b.reply.size());
        for (std::size_t cut : b.cuts) {
            if (from > 0)
                std::this_thread::sleep_for(300ms);
            ::send(fd, b.reply.data() + from, cut - from, MSG_NOSIGNAL);
            from = cut;
        }
        Readable(fd, 2000);  // the client closes first
    }

    keyservice::TransportCipher cipher_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex lock_;
    Behaviour behaviour_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class HostileService : public SessionTest {
protected:
    void SetUp() override {
        service_.Behave();
        Configure(ClientConfig(service_.Port(), 0));  // TimeOut=1
        ASSERT_EQ(Find(), KS_OK);
    }
    std::uint32_t Query() {
        std::memset(out_, 0xEE, sizeof out_);
        length_ = 0x7777;
        return client_->QueryModule(kTestHandle, 0, out_, &length_);
    }
    void ExpectRecovered() {
        service_.Behave();
        ASSERT_EQ(Query(), KS_OK);
        EXPECT_EQ(length_, kModuleData.size());
        EXPECT_EQ(Bytes(out_, out_ + kModuleData.size()), kModuleData);
    }

    PacedService service_;
    std::uint8_t out_[kMaxReplyData + 16];
    std::uint32_t length_ = 0;
};

TEST_F(HostileService, OversizedReplyIsReadUpTo512BytesAndCopiedUpTo480) {
    Bytes data(700);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    service_.Set(DataReply(0, data));
    EXPECT_EQ(Query(), KS_OK);
    EXPECT_EQ(length_, 700u);  // the length word as it came
    EXPECT_EQ(Bytes(out_, out_ + kMaxReplyData), Bytes(data.begin(), data.begin() + kMaxReplyData));
    EXPECT_EQ(out_[kMaxReplyData], 0xEE);
    ExpectRecovered();
}

// A reply is read whole, however the network cuts it: inside the header,
// inside the length word, inside a block of the data (whose clear tail then
// comes apart from its blocks), one byte at a time.
TEST_F(HostileService, ReplySplitAnywhereIsReadWhole) {
    const std::vector<std::vector<std::size_t>> cuts = {
        {16}, {30}, {38}, {32 + 8, 32 + 9}, {8, 24, 33}};
    for (const auto& at : cuts) {
        service_.Set(DataReply(0, kModuleData), at);
        EXPECT_EQ(Query(), KS_OK) << "cut at " << at.front();
        EXPECT_EQ(length_, kModuleData.size());
        EXPECT_EQ(Bytes(out_, out_ + kModuleData.size()), kModuleData) << "cut at " << at.front();
    }
}

TEST_F(HostileService, ReplyCutShortAndClosedIsAFailedExchange) {
    Bytes cut = DataReply(0, kModuleData);
    cut.resize(38);
    service_.Set(cut, {33});
    EXPECT_EQ(Query(), KS_ERR_EXCHANGE);
    EXPECT_EQ(length_, 0x7777u);
    EXPECT_EQ(out_[0], 0xEE);
    ExpectRecovered();
}

// Queries the module on a thread of its own, with a stop of its own.
class QueryThread {
public:
    explicit QueryThread(Session& client)
        : thread_([this, &client](std::stop_token stop) {
              std::uint8_t out[kMaxReplyData];
              std::uint32_t length = 0;
              status_ = client.QueryModule(kTestHandle, 0, out, &length, stop);
              done_ = true;
          }) {}
    // Asks it to stop; returns how long it then took to end.
    Clock::duration Stop() {
        const auto start = Clock::now();
        thread_.request_stop();
        thread_.join();
        return Clock::now() - start;
    }
    bool Done() const { return done_; }
    std::uint32_t Status() const { return status_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<std::uint32_t> status_{0};
    std::jthread thread_;
};

TEST_F(HostileService, StopEndsAQueryInFlightOrWaitingForTheLockAtOnce) {
    service_.Set({}, {}, true);
    QueryThread inFlight(*client_);
    std::this_thread::sleep_for(300ms);  // connected, sent, waiting for the reply
    QueryThread waiting(*client_);
    std::this_thread::sleep_for(300ms);  // waiting for the first one's exchange
    EXPECT_FALSE(waiting.Done());
    EXPECT_LT(waiting.Stop(), 1s);
    EXPECT_EQ(waiting.Status(), KS_ERR_EXCHANGE);
    EXPECT_FALSE(inFlight.Done()) << "the other request goes on";
    EXPECT_LT(inFlight.Stop(), 1s);
    EXPECT_EQ(inFlight.Status(), KS_ERR_EXCHANGE);
    ExpectRecovered();
}

TEST_F(HostileService, ConnectionNeverAnsweredFailsAfterTheTimeOutPlusTenSeconds) {
    service_.Set({}, {}, true);
    const auto start = Clock::now();
    EXPECT_EQ(Query(), KS_ERR_EXCHANGE);
    const auto took = Clock::now() - start;
    // TimeOut=1: one second to become writable, 11 for the reply; the UDP
    // retry to the same port is refused at once.
    EXPECT_GE(took, 10500ms);
    EXPECT_LT(took, 14s);
    EXPECT_EQ(length_, 0x7777u);
    ExpectRecovered();
}

// A loopback listener whose accept queue is full: the kernel drops every
// further connection request, so a connect to it never completes.
class FullListener {
public:
    FullListener() {
        listener_ = Bound(SOCK_STREAM, 0);
        port_ = PortOf(listener_);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        for (int i = 0; i < 3; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(fd);
        }
        std::this_thread::sleep_for(100ms);  // the first ones are queued
    }
    ~FullListener() {
        for (int fd : fillers_)
            ::close(fd);
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(SessionTest, ConnectThatNeverCompletesEndsWithinTheTimeOut) {
    FullListener hung;
    // TimeOut=1; the UDP retry to the same port is refused at once.
    Configure(ClientConfig(hung.Port(), 0));
    const auto start = Clock::now();
    EXPECT_EQ(Find(), KS_ERR_EXCHANGE);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 4s) << "a blocked connect waits for the system's time-out, minutes";
}

// A walk's thread sends one slow query after another; a request of another
// thread that comes meanwhile goes next, after the query in flight only.
TEST_F(SessionTest, ARequestWaitsForTheExchangeInFlightOnly) {
    FakeService service(
        [](const Received& r) {
            if (r.command == CMD_QUERY_MODULE)
                std::this_thread::sleep_for(200ms);
            return ServeKey(r);
        },
        FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    std::jthread walk([this] {
        std::uint8_t out[kMaxReplyData];
        std::uint32_t length = 0;
        for (int i = 0; i < 5; ++i)
            client_->QueryModule(kTestHandle, 0, out, &length);
    });
    ASSERT_TRUE(service.WaitForRequests(2, 5000));  // the find, then the first query in flight
    EXPECT_EQ(client_->DeleteConnection(kTestHandle, 0, nullptr, 0, "admin", "pw"), KS_DELETED);
    walk.join();
    std::vector<std::uint32_t> commands;
    for (const Received& r : service.Requests())
        commands.push_back(r.command);
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[2], CMD_DELETE_CONNECTION) << "the walk's thread took the lock again first";
}

// A copy of a UDP reply, or a reply that comes late, reaches the local port
// its query left from: no later query listens there while one can still
// come. The system hands ports out at random and gives recent ones again.
TEST_F(SessionTest, UdpQueriesNeverReuseARecentLocalPort) {
    FakeService service(ServeKey, FakeService::kUdp);
    Configure(ClientConfig(0, service.UdpPort(), 0, 1));
    ASSERT_EQ(Find(), KS_OK);
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_OK);
    std::set<std::uint16_t> ports;
    for (const Received& r : service.Requests())
        ports.insert(r.port);
    EXPECT_EQ(ports.size(), service.Requests().size());
}

// A service that sends each UDP reply many times, the copies spread over a
// while: each query gets its own answer (each process query here has one of
// its own). Whether a copy meets a later query depends on the ports the
// system hands out; the test above shows that none can.
TEST(UdpCopies, NeverAnswerALaterQuery) {
    TempDir dir;
    std::ifstream heavy(std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/heavy.ini");
    std::stringstream scenario;
    scenario << heavy.rdbuf() << "\n[Replies]\nUdpCopies=20 3\n";
    dir.Write("copies.ini", scenario.str());
    keyservice::SimProcess sim({"--scenario", dir.Path() + "/copies.ini", "--port", "0"});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    dir.Write("clicfg.ini", ClientConfig(0, sim.UdpPort(), 0, 1));
    SessionSetup setup;
    setup.configFolders = {dir.Path()};
    Session client(std::move(setup));
    std::uint32_t value = 0;
    ASSERT_EQ(client.FindKeyService("00000000", &value), KS_OK);
    constexpr std::uint32_t kHeavyHandle = 0x4B530002;
    int wrong = 0;
    for (std::uint32_t slot = 0; slot < 50; ++slot) {
        for (std::uint32_t index = 0; index < 8; ++index) {
            std::uint8_t out[kMaxReplyData] = {};
            std::uint32_t length = 0;
            ASSERT_EQ(client.QueryConnectionProcess(kHeavyHandle, 1, out, &length, slot, index),
                      KS_OK);
            // The heavy key's made-up process ids.
            if (GetLe32(out) != 10000 + 100000 + slot * 16 + index)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace keyclient::test
