// Find, open, the request exchange and the management requests against an
// in-process service over loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "keyclient/packet.h"
#include "keyclient/tests/session_fixture.h"
#include "peers/keyservice/wire.h"
#include "platform/tick.h"

namespace keyclient::test {
namespace {

TEST_F(SessionTest, FirstFindUsesClicfg6AndLaterFindsClicfg) {
    FakeService six(ServeKey, FakeService::kTcp);
    FakeService plain(ServeKey, FakeService::kTcp);
    dir_.Write("clicfg6.ini",
               "[Common]\nTimeOut=3\n[TCPUDP]\nTcpPort=" + std::to_string(six.TcpPort()) + "\n");
    // The two files carry different time-outs, 3 and 1, so the last check can tell which load set
    // it.
    Configure("[Common]\nTimeOut=1\n[TCPUDP]\nTcpPort=" + std::to_string(plain.TcpPort()) + "\n");
    EXPECT_EQ(Find(), KS_OK);
    EXPECT_EQ(six.Requests().size(), 1u);
    EXPECT_EQ(plain.Requests().size(), 0u);
    EXPECT_EQ(Find(), KS_OK);
    EXPECT_EQ(six.Requests().size(), 1u);
    EXPECT_EQ(plain.Requests().size(), 1u);
    // The time-out is taken once, from the first load.
    EXPECT_EQ(client_->TransportTimeout(), 3u);
}

TEST_F(SessionTest, ExplicitConfigFileReplacesTheSearch) {
    FakeService service(ServeKey, FakeService::kTcp);
    dir_.Write("clicfg6.ini", "[TCPUDP]\nTcpPort=1\n");
    dir_.Write("site.ini", ClientConfig(service.TcpPort(), 0));
    MakeClient();
    // With a file named, neither the clicfg6.ini whose port 1 would fail nor clicfg.ini is read,
    // and both finds reach the service.
    client_->UseConfigFile(dir_.Path() + "/site.ini");
    EXPECT_EQ(Find(), KS_OK);
    EXPECT_EQ(Find(), KS_OK);
    EXPECT_EQ(service.Requests().size(), 2u);
}

TEST_F(SessionTest, BothProtocolsOffFailsWithoutTraffic) {
    FakeService service(ServeKey);
    Configure(ClientConfig(service.TcpPort(), service.UdpPort(), 0, 0));
    // With both protocol switches off, the find fails with KS_ERR_EXCHANGE and nothing reaches
    // either port.
    EXPECT_EQ(Find(), KS_ERR_EXCHANGE);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(SessionTest, UdpOnlyGoesToUdpPort) {
    FakeService service(ServeKey, FakeService::kUdp);
    // TCP port 1 is configured but TCP is off, so the single request has to arrive by UDP.
    Configure(ClientConfig(1, service.UdpPort(), 0, 1));
    EXPECT_EQ(Find(), KS_OK);
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_FALSE(service.Requests()[0].tcp);
}

TEST_F(SessionTest, RefusedTcpIsRetriedOverUdpOnTheSamePort) {
    // Nothing listens for TCP on the UDP service's port.
    FakeService service(ServeKey, FakeService::kUdp);
    // TCP points at the UDP service's port, where nothing accepts TCP. The refused connection
    // makes the find go again by UDP to that same port, so the configured UDP port 1 is never
    // used.
    Configure(ClientConfig(service.UdpPort(), 1, 1, 0));
    EXPECT_EQ(Find(), KS_OK);
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].tcp);
    EXPECT_EQ(requests[0].command, CMD_FIND);
}

TEST_F(SessionTest, OnlyTheFirstSearchListEntryIsAddressed) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0, 1, 0, "127.0.0.1,host.invalid"));
    EXPECT_EQ(Find(), KS_OK);
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(SessionTest, AnEmptySearchListEntryIsThisMachine) {
    FakeService service(ServeKey, FakeService::kTcp);
    // Both an empty list and a list whose first entry is empty address this machine, reported as
    // 127.0.0.1. Each Configure builds a new session, which is why the service sees two finds in
    // all.
    for (const char* list : {"", ",10.0.0.1"}) {
        Configure(ClientConfig(service.TcpPort(), 0, 1, 0, list));
        EXPECT_EQ(Find(), KS_OK) << "SearchList=" << list;
        EXPECT_EQ(client_->LastFind().target.host, "127.0.0.1");
    }
    EXPECT_EQ(service.Requests().size(), 2u);
}

TEST_F(SessionTest, SearchOffFindsWithoutTraffic) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure("[Common]\nSearchFlag=0\n[TCPUDP]\nTcpPort=" + std::to_string(service.TcpPort()) +
              "\n");
    // 0xAAAA shows that a find which sends nothing leaves the output value untouched.
    std::uint32_t value = 0xAAAA;
    EXPECT_EQ(client_->FindKeyService("00000000", &value), KS_OK);
    EXPECT_EQ(value, 0xAAAAu);
    EXPECT_TRUE(service.Requests().empty());
    std::uint32_t handle = 0;
    // The open still goes to the configured TCP port and gets ServeKey's kTestHandle; only the
    // find is skipped.
    EXPECT_EQ(client_->OpenKeyService(&handle, 1), KS_OK);
    EXPECT_EQ(handle, kTestHandle);
}

TEST_F(SessionTest, NothingIsSentBeforeTheFirstFind) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    // Before a successful find there is no target, so the query fails locally with
    // KS_ERR_EXCHANGE.
    EXPECT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_ERR_EXCHANGE);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(SessionTest, OpenCopiesTheHandleWhateverTheStatus) {
    FakeService service(
        [](const Received& r) {
            return r.command == CMD_OPEN ? Answer{ValueReply(0xF0000042, 0xCAFE0001)} : ServeKey(r);
        },
        FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    std::uint32_t handle = 0;
    // The service's failing status comes back unchanged and the handle is still copied out, but no
    // keep-alive worker starts.
    EXPECT_EQ(client_->OpenKeyService(&handle, 1), 0xF0000042u);
    EXPECT_EQ(handle, 0xCAFE0001u);
    EXPECT_FALSE(client_->KeepAliveRunning());
}

// ---- Where requests go, and what a find tells of its failure ------------------------------

// A name of the search list is looked up once per find, not for every
// request: a walk of a heavy key makes thousands.
TEST_F(SessionTest, TheHostIsLookedUpOncePerFind) {
    FakeService service(ServeKey, FakeService::kTcp);
    // Held by shared_ptr, so the copy of the resolver inside the session counts into the same
    // atomic the test reads.
    auto lookUps = std::make_shared<std::atomic<int>>(0);
    // Only "keys.example" resolves, to the loopback address in network byte order; any other name
    // gets no address.
    resolveHost_ = [lookUps](const std::string& host) -> std::optional<std::uint32_t> {
        ++*lookUps;
        return host == "keys.example" ? std::optional<std::uint32_t>(htonl(INADDR_LOOPBACK))
                                      : std::nullopt;
    };
    Configure(ClientConfig(service.TcpPort(), 0, 1, 0, "keys.example"));
    ASSERT_EQ(Find(), KS_OK);
    std::uint32_t handle = 0;
    ASSERT_EQ(client_->OpenKeyService(&handle, 1), KS_OK);
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    // Twenty queries after the open: if every request looked the name up, the count would reach 22
    // rather than 1.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(client_->QueryModule(handle, 0, out, &length), KS_OK);
    EXPECT_EQ(*lookUps, 1);
    ASSERT_EQ(Find(), KS_OK);
    // A new find looks the name up again, making two.
    EXPECT_EQ(*lookUps, 2);
}

// Once a find has succeeded, requests go to the service that answered it;
// a later find that fails leaves them there, with the handle that service
// gave.
TEST_F(SessionTest, AFailedFindLeavesRequestsWithTheServiceThatAnsweredBefore) {
    FakeService first(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(first.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    // The rewritten clicfg.ini points at a port with no listener, and the next find reads it and
    // fails.
    dir_.Write("clicfg.ini", ClientConfig(UnusedLoopbackPort(), 0));
    ASSERT_EQ(Find(), KS_ERR_EXCHANGE);
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    // The query still reaches `first` and succeeds with the handle that service gives.
    EXPECT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_OK);
    EXPECT_EQ(first.Requests().back().command, CMD_QUERY_MODULE);
}

// A host name whose look-up never ends: held until the test ends.
struct HungLookUp {
    // A promise's get_future may be called only once, so Resolver must be called once per
    // HungLookUp.
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    platform::HostResolver Resolver() const {
        // Every call blocks on the shared future until the HungLookUp is destroyed, then reports
        // no address.
        return [ended = release->get_future().share()](const std::string&) {
            ended.wait();
            return std::optional<std::uint32_t>();
        };
    }
    // Setting the value lets any look-up still blocked return, so no thread stays stuck in wait
    // after the test.
    ~HungLookUp() { release->set_value(); }
};

TEST_F(SessionTest, ALookUpEndsAtItsLimitOrWhenTheFindIsStopped) {
    FakeService service(ServeKey, FakeService::kTcp);
    HungLookUp hung;
    resolveHost_ = hung.Resolver();
    // A 200 ms limit ends the look-up on its own, well inside the 2 s bound checked below.
    hostLookupLimit_ = std::chrono::milliseconds(200);
    Configure(ClientConfig(service.TcpPort(), 0, 1, 0, "slow.example"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Find(), KS_ERR_EXCHANGE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(client_->LastFind().failure, FindReport::kLookupTimedOut);

    // An hour, so only the stop token can end the second find. MakeClient is needed for the new
    // limit to reach a session.
    hostLookupLimit_ = std::chrono::hours(1);
    MakeClient();
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    std::uint32_t value = 0;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(client_->FindKeyService("00000000", &value, stop.get_token()), KS_ERR_EXCHANGE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(client_->LastFind().failure, FindReport::kCancelled);
    // Neither find got an address, so nothing reached the service.
    EXPECT_TRUE(service.Requests().empty());
}

// `protocols` is where the service listens and `useTcp` picks the one protocol the client uses.
// `overUdp` is compared only for a broken reply, and `sent` says whether the service should have
// recorded any request.
struct FindFailureCase {
    const char* name;
    std::function<Answer(const Received&)> answer;  // the find's
    int protocols;                                  // where the service listens
    int useTcp;
    const char* searchList;
    FindReport::Failure failure;
    bool overUdp;
    bool sent;
};

// Prints only the name, so gtest does not dump the std::function's bytes in failure messages.
void PrintTo(const FindFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FindFailure : public SessionTest, public ::testing::WithParamInterface<FindFailureCase> {};

TEST_P(FindFailure, SaysWhatHappened) {
    const FindFailureCase& c = GetParam();
    FakeService service(c.answer, c.protocols);
    // No name resolves here, so "nowhere.invalid" gives kNotResolved without touching the system
    // resolver.
    resolveHost_ = [](const std::string&) { return std::optional<std::uint32_t>(); };
    // When TCP is used and the service listens only by UDP, an unused loopback port is given for
    // both protocols. TCP is refused and UDP gets no answer, as NoAnswerOverTcpThenUdp needs.
    const std::uint16_t port =
        c.useTcp ? (c.protocols & FakeService::kTcp ? service.TcpPort() : UnusedLoopbackPort())
                 : service.UdpPort();
    // Exactly one protocol switch is on: TCP when `useTcp` is 1, UDP otherwise.
    Configure(ClientConfig(port, port, c.useTcp, c.useTcp ? 0 : 1, c.searchList));
    EXPECT_EQ(Find(), KS_ERR_EXCHANGE);
    const FindReport report = client_->LastFind();
    EXPECT_EQ(report.failure, c.failure);
    if (c.failure == FindReport::kBrokenReply) {
        EXPECT_EQ(report.overUdp, c.overUdp);
    }
    // The report carries the search list entry exactly as it was written.
    EXPECT_EQ(report.target.host, c.searchList);
    EXPECT_EQ(!service.Requests().empty(), c.sent);
}

// Byte 3 lies in the header's first 8 bytes, the magic checked in the wire test. The flip makes a
// reply that arrives but is not accepted.
Answer Broken(const Received&) {
    Bytes junk = ValueReply(0, 1);
    junk[3] ^= 0x55;
    return {junk};
}

INSTANTIATE_TEST_SUITE_P(
    Finds, FindFailure,
    ::testing::Values(FindFailureCase{"NameNotResolved", ServeKey, FakeService::kTcp, 1,
                                      "nowhere.invalid", FindReport::kNotResolved, false, false},
                      FindFailureCase{"Ipv6Address", ServeKey, FakeService::kTcp, 1, "::1",
                                      FindReport::kIpv6Address, false, false},
                      FindFailureCase{"NoAnswerOverTcpThenUdp", ServeKey, FakeService::kUdp, 1,
                                      "127.0.0.1", FindReport::kNoAnswer, false, false},
                      FindFailureCase{"BrokenReplyOverTcp", Broken, FakeService::kTcp, 1,
                                      "127.0.0.1", FindReport::kBrokenReply, false, true},
                      FindFailureCase{"BrokenReplyOverUdp", Broken, FakeService::kUdp, 0,
                                      "127.0.0.1", FindReport::kBrokenReply, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The find request as it leaves the library, compared with the bytes that
// the stand-in's code and the known answer agree on.
TEST_F(SessionTest, FindRequestOnTheWireIsTheKnownAnswer) {
    FakeService service(ServeKey, FakeService::kTcp);
    dir_.Write("clicfg.ini", ClientConfig(service.TcpPort(), 0));
    SessionSetup setup;
    setup.configFolders = {dir_.Path()};
    // A tick count fixed at 0 fixes the header's tick word, and with it every enciphered byte, so
    // the request can be compared with fixed bytes.
    setup.tickCount = [] { return 0u; };
    Session client(std::move(setup));
    std::uint32_t value = 0;
    ASSERT_EQ(client.FindKeyService("00000000", &value), KS_OK);
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].wire,
              FromHex("84a261d33fb964ee25ca36ed9f394e04fcf9ff88acb41975da3f75b188bca6f030303030"));
}

// ---- Each request's bytes on the wire -------------------------------------------------------

struct WireCase {
    const char* name;
    std::function<std::uint32_t(Session&)> call;
    std::uint32_t command;
    // The expected bytes after the 28-byte header.
    Bytes payload;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

const Bytes kHandleBytes = {0x01, 0x00, 0x53, 0x4B};  // kTestHandle, little-endian

// Shared output used by the case lambdas; neither its content nor its length is checked.
std::uint8_t gOut[kMaxReplyData];
std::uint32_t gOutLength;

std::vector<WireCase> WireCases() {
    const std::uint8_t mac[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    // Static locals can be used in a lambda without capture, and they outlive WireCases, so the
    // c_str pointer is still valid when the case runs.
    static const std::string kLongName(120, 'n');
    // It is filled with 'p' and holds no terminator, so the delete must stop at the field size;
    // the expected payload shows 100 bytes.
    static char unterminated[kCredentialFieldSize];
    std::memset(unterminated, 'p', sizeof unterminated);
    // The process id as four little-endian bytes, as the keep-alive sends it.
    const Bytes pid = {
        static_cast<std::uint8_t>(::getpid()), static_cast<std::uint8_t>(::getpid() >> 8),
        static_cast<std::uint8_t>(::getpid() >> 16), static_cast<std::uint8_t>(::getpid() >> 24)};
    return {
        {"FindShortVendorIdIsPadded",
         [](Session& c) {
             std::uint32_t v;
             return c.FindKeyService("ABCD", &v);
         },
         CMD_FIND, Text(std::string("ABCD\0\0\0\0", 8))},
        {"FindLongVendorIdIsCut",
         [](Session& c) {
             std::uint32_t v;
             return c.FindKeyService("ABCDEFGHIJKL", &v);
         },
         CMD_FIND, Text("ABCDEFGH")},
        {"Open",
         [](Session& c) {
             std::uint32_t h;
             return c.OpenKeyService(&h, 1);
         },
         CMD_OPEN,
         {1, 0, 0, 0}},
        {"QueryModuleSendsAnyModule",
         [](Session& c) { return c.QueryModule(kTestHandle, 200, gOut, &gOutLength); },
         CMD_QUERY_MODULE, Concat({kHandleBytes, {200}})},
        {"QueryConnection",
         [](Session& c) { return c.QueryConnection(kTestHandle, 63, gOut, &gOutLength, 0x0102); },
         CMD_QUERY_CONNECTION, Concat({kHandleBytes, {63, 0x02, 0x01, 0, 0}})},
        {"QueryProcessHighestSlotAndIndex",
         [](Session& c) {
             // Slot 511 and index 254 are the highest accepted (512 and 255 are refused below).
             // Each travels as 4 little-endian bytes: FF 01 00 00 and FE 00 00 00.
             return c.QueryConnectionProcess(kTestHandle, 5, gOut, &gOutLength, 511, 254);
         },
         CMD_QUERY_PROCESS, Concat({kHandleBytes, {5, 0xFF, 0x01, 0, 0, 254, 0, 0, 0}})},
        {"DeleteNullAddressAndShortUser",
         [](Session& c) {
             // Delete layout: handle, module byte, 6 address bytes (zero when null), 4
             // little-endian bytes of 0x1234, then 100-byte user and password fields. A
             // 50-character user is padded with 50 zeros and "pw" with 98.
             return c.DeleteConnection(kTestHandle, 2, nullptr, 0x1234,
                                       std::string(50, 'u').c_str(), "pw");
         },
         CMD_DELETE_CONNECTION,
         Concat({kHandleBytes,
                 {2},
                 Bytes(6, 0),
                 {0x34, 0x12, 0, 0},
                 Bytes(50, 'u'),
                 Bytes(50, 0),
                 Text("pw"),
                 Bytes(98, 0)})},
        {"DeleteCutsLongAndUnterminatedFields",
         [mac](Session& c) {
             // Both the 120-character user and the unterminated password are cut to exactly 100
             // bytes, with no terminator kept.
             return c.DeleteConnection(kTestHandle, 63, mac, 0, kLongName.c_str(), unterminated);
         },
         CMD_DELETE_CONNECTION,
         Concat({kHandleBytes,
                 {63},
                 Bytes(mac, mac + 6),
                 {0, 0, 0, 0},
                 Bytes(100, 'n'),
                 Bytes(100, 'p')})},
        {"KeepAlive", [](Session& c) { return c.SendKeepAlive(kTestHandle, 0); }, CMD_KEEP_ALIVE,
         Concat({kHandleBytes, {0}, Bytes(kTestMac.begin(), kTestMac.end()), pid})},
    };
}

void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

class Wire : public SessionTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(Wire, HeaderPayloadAndClearTail) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    // The header's tick word must lie between these two readings.
    const std::uint32_t before = platform::TickCount();
    GetParam().call(*client_);
    const std::uint32_t after = platform::TickCount();
    const auto requests = service.Requests();
    const Received* sent = nullptr;
    for (const auto& r : requests) {
        if (r.command == GetParam().command) {
            sent = &r;
        }
    }
    ASSERT_NE(sent, nullptr);
    // The header read back where the protocol puts it, not through the
    // library's own offsets.
    const Bytes& p = sent->plain;
    ASSERT_EQ(p.size(), 28 + GetParam().payload.size());
    EXPECT_EQ(std::memcmp(p.data(), "NetTarvy", 8), 0);
    // Both sides are unsigned differences from `before`, so the check still holds if the tick
    // counter wraps during the call.
    EXPECT_LE(keyservice::ReadBe32(&p[8]) - before, after - before);
    // Header words are big-endian: 3 at offset 12, zeros at 16 and 24, and the command at 20. The
    // payload words are little-endian.
    EXPECT_EQ(keyservice::ReadBe32(&p[12]), 3u);
    EXPECT_EQ(keyservice::ReadBe32(&p[16]), 0u);
    EXPECT_EQ(keyservice::ReadBe32(&p[20]), GetParam().command);
    EXPECT_EQ(keyservice::ReadBe32(&p[24]), 0u);
    EXPECT_EQ(Bytes(p.begin() + 28, p.end()), GetParam().payload);
    // Whole blocks travel enciphered, the tail in clear.
    const std::size_t whole = p.size() / 8 * 8;
    // The first block differing from the plain magic shows that whole blocks were enciphered.
    EXPECT_NE(std::memcmp(sent->wire.data(), p.data(), 8), 0);
    EXPECT_EQ(Bytes(sent->wire.begin() + whole, sent->wire.end()),
              Bytes(p.begin() + whole, p.end()));
}

INSTANTIATE_TEST_SUITE_P(Requests, Wire, ::testing::ValuesIn(WireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Arguments refused before anything is sent ----------------------------------------------

struct RefusedCase {
    const char* name;
    std::function<std::uint32_t(Session&)> call;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public SessionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, SendsNothing) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    EXPECT_EQ(GetParam().call(*client_), KS_ERR_PARAM);
    // The one recorded request is the find, so the refused call sent nothing.
    EXPECT_EQ(service.Requests().size(), 1u);
}

// The refused values set the limits: module at most 63, slot at most 511, index at most 254, and
// no null output, length, user or password pointer.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Refused,
    ::testing::Values(
        RefusedCase{"OpenNullHandle", [](Session& c) { return c.OpenKeyService(nullptr, 1); }},
        RefusedCase{"FindNullValue",
                    [](Session& c) { return c.FindKeyService("00000000", nullptr); }},
        RefusedCase{"ModuleNullOut",
                    [](Session& c) { return c.QueryModule(1, 0, nullptr, &gOutLength); }},
        RefusedCase{"ConnectionModule64",
                    [](Session& c) { return c.QueryConnection(1, 64, gOut, &gOutLength, 0); }},
        RefusedCase{"ConnectionNullLength",
                    [](Session& c) { return c.QueryConnection(1, 0, gOut, nullptr, 0); }},
        RefusedCase{
            "ProcessModule64",
            [](Session& c) { return c.QueryConnectionProcess(1, 64, gOut, &gOutLength, 0, 0); }},
        RefusedCase{
            "ProcessSlot512",
            [](Session& c) { return c.QueryConnectionProcess(1, 0, gOut, &gOutLength, 512, 0); }},
        RefusedCase{
            "ProcessIndex255",
            [](Session& c) { return c.QueryConnectionProcess(1, 0, gOut, &gOutLength, 0, 255); }},
        RefusedCase{"DeleteModule64",
                    [](Session& c) { return c.DeleteConnection(1, 64, nullptr, 0, "a", "b"); }},
        RefusedCase{"DeleteNullUser",
                    [](Session& c) { return c.DeleteConnection(1, 0, nullptr, 0, nullptr, "b"); }},
        RefusedCase{"DeleteNullPassword",
                    [](Session& c) { return c.DeleteConnection(1, 0, nullptr, 0, "a", nullptr); }},
        RefusedCase{"KeepAliveModule64", [](Session& c) { return c.SendKeepAlive(1, 64); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Replies that are not packets of this protocol ------------------------------------------

struct MalformedCase {
    const char* name;
    Answer answer;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public SessionTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Malformed, IsAFailedExchangeThatLeavesTheOutputAlone) {
    FakeService service(
        [](const Received& r) {
            return r.command == CMD_QUERY_MODULE ? GetParam().answer : ServeKey(r);
        },
        FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    std::uint8_t out[kMaxReplyData];
    // The 0xEE and 0x7777 sentinels show that neither output is written when the exchange fails.
    std::memset(out, 0xEE, sizeof out);
    std::uint32_t length = 0x7777;
    EXPECT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_ERR_EXCHANGE);
    EXPECT_EQ(length, 0x7777u);
    EXPECT_EQ(out[0], 0xEE);
}

// Lengths 20 and 27 both stop short of the 28-byte header.
Bytes Truncated(std::size_t length) {
    Bytes p = DataReply(0, {1, 2, 3});
    p.resize(length);
    return p;
}

Bytes WithoutMagic() {
    Bytes p = DataReply(0, {1, 2, 3});
    p[0] = 'X';
    return p;
}

// A reply is read whole: one whose length word claims more than comes before
// the connection closes is not whole.
Bytes ClaimsMoreThanItBrings(std::uint32_t status = 0) {
    Bytes p = DataReply(status, {9, 8, 7, 6});
    // Offset 28 is the first word after the header. Setting it to 1000 while only four data bytes
    // follow leaves the reply short when the connection closes.
    keyservice::WriteLe32(&p[28], 1000);
    return p;
}

// A header alone with status 0 is rejected, while a nonzero status alone is passed on (see
// StatusOnlyReplyPassesTheStatusWithNoData). A refusal whose length word is too long still fails.
INSTANTIATE_TEST_SUITE_P(
    Replies, Malformed,
    ::testing::Values(MalformedCase{"TwentyBytes", {Truncated(20)}},
                      MalformedCase{"ShorterThanTheHeader", {Truncated(27)}},
                      MalformedCase{"WithoutTheMagic", {WithoutMagic()}},
                      MalformedCase{"NotEnciphered", {DataReply(0, {1, 2, 3}), false}},
                      MalformedCase{"ClosedWithoutSending", {Bytes{}}},
                      MalformedCase{"HeaderAloneWithStatusZero", {ReplyPacket(0)}},
                      MalformedCase{"LengthWordClaimsMore", {ClaimsMoreThanItBrings()}},
                      MalformedCase{"RefusalWhoseLengthWordClaimsMore",
                                    {ClaimsMoreThanItBrings(0xF0000005)}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Value replies too short for their value ----------------------------------------------

struct ShortValueCase {
    const char* name;
    std::uint32_t command;
    std::size_t length;
};

void PrintTo(const ShortValueCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortValue : public SessionTest, public ::testing::WithParamInterface<ShortValueCase> {};

TEST_P(ShortValue, IsAFailedExchangeThatLeavesTheOutputAlone) {
    FakeService service(
        [](const Received& r) {
            if (r.command != GetParam().command) {
                return ServeKey(r);
            }
            // A value reply is the 28-byte header plus a 4-byte value. Cutting it to 28 or 31
            // bytes drops all or part of the value.
            Bytes p = ValueReply(0, 0xCAFE0001);
            p.resize(GetParam().length);
            return Answer{p};
        },
        FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    std::uint32_t out = 0xAAAA;
    if (GetParam().command == CMD_FIND) {
        EXPECT_EQ(client_->FindKeyService("00000000", &out), KS_ERR_EXCHANGE);
    } else {
        ASSERT_EQ(Find(), KS_OK);
        EXPECT_EQ(client_->OpenKeyService(&out, 1), KS_ERR_EXCHANGE);
        // A failed open starts no keep-alive worker.
        EXPECT_FALSE(client_->KeepAliveRunning());
    }
    EXPECT_EQ(out, 0xAAAAu);
}

INSTANTIATE_TEST_SUITE_P(Replies, ShortValue,
                         ::testing::Values(ShortValueCase{"FindHeaderOnly", CMD_FIND, 28},
                                           ShortValueCase{"FindThreeValueBytes", CMD_FIND, 31},
                                           ShortValueCase{"OpenHeaderOnly", CMD_OPEN, 28},
                                           ShortValueCase{"OpenThreeValueBytes", CMD_OPEN, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, StatusOnlyReplyPassesTheStatusWithNoData) {
    FakeService service(
        [](const Received& r) {
            return r.command == CMD_QUERY_CONNECTION ? Answer{ReplyPacket(0xF0000077)}
                                                     : ServeKey(r);
        },
        FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    std::uint8_t out[kMaxReplyData] = {};
    std::uint32_t length = 99;
    // Unlike a header alone with status 0, a nonzero status with no data is returned as the
    // result, and the length is set to 0.
    EXPECT_EQ(client_->QueryConnection(kTestHandle, 0, out, &length, 0), 0xF0000077u);
    EXPECT_EQ(length, 0u);
}

TEST_F(SessionTest, UnicastUdpIgnoresDatagramsFromOtherPorts) {
    FakeService service(
        [](const Received& r) {
            Answer a = ServeKey(r);
            // A datagram from another port arrives before the real answer. Its failing status
            // would fail the find if the client took it.
            a.strangerFirst = ValueReply(0xF0000099, 0);
            return a;
        },
        FakeService::kUdp);
    Configure(ClientConfig(1, service.UdpPort(), 0, 1));
    EXPECT_EQ(Find(), KS_OK);
}

TEST_F(SessionTest, DeleteAndQueriesPassTheServiceStatus) {
    FakeService service(ServeKey, FakeService::kTcp);
    Configure(ClientConfig(service.TcpPort(), 0));
    ASSERT_EQ(Find(), KS_OK);
    // ServeKey answers deletes with KS_DELETED, which comes back unchanged.
    EXPECT_EQ(client_->DeleteConnection(kTestHandle, 0, nullptr, 0, "admin", "pw"), KS_DELETED);
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    EXPECT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_OK);
    EXPECT_EQ(length, 9u);
    // ServeKey's 9 module bytes are copied out unchanged.
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{1, 3, 0, 0, 0, 16, 0, 0, 0}));
}

}  // namespace
}  // namespace keyclient::test

namespace keyclient::test {
namespace {

// ---- What an unanswered request leaves behind --------------------------------------------

constexpr char kPassword[] = "Kestrin-Secret-77";
// The password fills the packet's 8-byte block at offset 144 from its
// second character on ("estrin-S"); that block travels enciphered as this.
const std::uint8_t* const kPlainBlock = reinterpret_cast<const std::uint8_t*>(kPassword) + 1;
// The password field starts at 28 + 4 + 1 + 6 + 4 + 100 = 143. The block at 144 therefore holds
// password characters 1 to 8, and these bytes hold only while the cipher and that layout stay as
// they are.
constexpr std::uint8_t kEncipheredBlock[8] = {0x83, 0xd1, 0x82, 0x30, 0xaf, 0xf2, 0x94, 0x35};

// Forces a connection off where nothing answers. Not inlined, so that the
// library's frames lie below the caller's.
[[gnu::noinline]] std::uint32_t DeleteUnanswered(Session& client) {
    // Nothing listens on the configured port, so the delete fails with KS_ERR_EXCHANGE after the
    // client has built the request with the password.
    return client.DeleteConnection(kTestHandle, 1, nullptr, 0, "admin", kPassword);
}

// True when the 8 bytes at `needle` are in the 64 KiB of stack below this
// frame, where the frames of the calls made just before lay. A plain loop:
// a call would overwrite what it looks for. Reading there is the point, so
// AddressSanitizer is told not to watch it.
[[gnu::noinline, gnu::no_sanitize("address")]] bool DeadStackHolds(const std::uint8_t* needle) {
    // The address of a local marks this frame. The scan assumes a stack that grows toward lower
    // addresses, where the frames of earlier callees lay.
    volatile std::uint8_t here = 0;
    const volatile std::uint8_t* top = &here;
    const volatile std::uint8_t* bottom = top - 64 * 1024;
    // Volatile reads stop the compiler from turning the comparison into a library call or skipping
    // reads of memory it sees as dead.
    for (const volatile std::uint8_t* p = bottom; p + 8 <= top; ++p) {
        int i = 0;
        while (i < 8 && p[i] == needle[i]) {
            ++i;
        }
        if (i == 8) {
            return true;
        }
    }
    return false;
}

TEST_F(SessionTest, UnansweredRequestLeavesNoCopyOfThePasswordOnTheStack) {
    // The find sends nothing; the delete is refused over TCP and UDP.
    Configure("[Common]\nSearchFlag=0\nTimeOut=1\n[TCPUDP]\nTcpPort=" +
              std::to_string(UnusedLoopbackPort()) + "\n");
    // With searching off, the find succeeds without any traffic.
    ASSERT_EQ(Find(), KS_OK);
    // A first unanswered exchange binds the system calls the transport makes:
    // the dynamic linker's first-call path saves vector registers, and with
    // them whatever they last copied, on the stack. For the same reason the
    // test never copies the password itself.
    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    // This warm-up exchange fails the same way as the delete, but it carries no password.
    ASSERT_EQ(client_->QueryModule(kTestHandle, 0, out, &length), KS_ERR_EXCHANGE);
    ASSERT_EQ(DeleteUnanswered(*client_), KS_ERR_EXCHANGE);
    // Neither the enciphered block nor the plain one may remain anywhere in the scanned stack.
    EXPECT_FALSE(DeadStackHolds(kEncipheredBlock));
    EXPECT_FALSE(DeadStackHolds(kPlainBlock));
}

}  // namespace
}  // namespace keyclient::test
