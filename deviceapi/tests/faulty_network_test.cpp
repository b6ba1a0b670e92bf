// A network where replies come late, in pieces or not at all, against an
// API instance with short time-outs. The peer here writes its replies as
// literal bytes and reads requests with a decoder of its own, so that a
// mistake in the client's wire code is not mirrored.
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
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "deviceapi/device_api.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Replies as the device server writes them: header (version 1, command 0,
// length L, item count), the items, 8 closing zero bytes.
const Bytes kEnumerateOneDevice = [] {
    Bytes reply = {1,  0, 0, 0, 0x78, 0, 0, 0, 3, 0, 0, 0,  // L = 120, 3 items
                   4,  0, 0, 0, 0,    0, 0, 0,              // status 0
                   4,  0, 0, 0, 92,   0, 0, 0,              // 92 bytes of records
                   92, 0, 0, 0};
    Bytes record(92, 0);
    record[4] = 0x01, record[6] = 0x02;  // version 0x20001
    record[8] = 0x01, record[9] = 0x03;  // handle word 0x301
    record[24] = 0x3B;                   // answer-to-reset
    reply.insert(reply.end(), record.begin(), record.end());
    reply.insert(reply.end(), 8, 0);
    return reply;
}();
const Bytes kOpenReply = {1, 0, 0, 0, 24, 0, 0,    0,    2,    0,    0, 0, 4, 0, 0, 0, 0, 0,
                          0, 0, 4, 0, 0,  0, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kCloseReply = {1, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 4, 0,
                           0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};

// The execute reply with a 3-byte output `a b c`; the next key ends in `c`,
// so that replies of different outputs hand out different keys.
Bytes ExecuteReply(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return {1, 0, 0, 0, 43,  0,   0,   0,    4,    0,    0,    0,  // L = 43, 4 items
            4, 0, 0, 0, 0,   0,   0,   0,                          // status 0
            8, 0, 0, 0, 'K', 'E', 'Y', 0x10, 0x20, 0x30, 0x40, c,  // next key
            3, 0, 0, 0, a,   b,   c,                               // output
            4, 0, 0, 0, 3,   0,   0,   0,                          // length 3
            0, 0, 0, 0, 0,   0,   0,   0};
}

// How one reply goes out: after `delay`, in `segments` pieces `pause` apart,
// and again `extraAfter` later when that is set.
struct Delivery {
    Bytes bytes;
    std::chrono::milliseconds delay{0};
    int segments = 1;
    std::chrono::milliseconds pause{0};
    std::chrono::milliseconds extraAfter{-1};
};

// One connection at a time; every request is read whole with a decoder of
// its own, then answered as `answer` says for its command.
class LiteralPeer {
public:
    using AnswerFor = std::function<Delivery(int command, int executeNumber)>;
    explicit LiteralPeer(AnswerFor answer) : answer_(std::move(answer)) {
        listener_ = BindLoopback(SOCK_STREAM, &port_);
        thread_ = std::thread([this] { Run(); });
    }
    ~LiteralPeer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    int executes() const { return executes_; }

private:
    static bool Readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 20) > 0;
    }
    bool ReadExactly(int fd, std::uint8_t* buffer, std::size_t size) {
        std::size_t have = 0;
        while (have < size && !stop_) {
            if (!Readable(fd))
                continue;
            const ssize_t n = ::recv(fd, buffer + have, size - have, 0);
            if (n <= 0)
                return false;
            have += static_cast<std::size_t>(n);
        }
        return have == size;
    }
    void Send(int fd, const Delivery& d) {
        std::this_thread::sleep_for(d.delay);
        const std::size_t part = d.bytes.size() / static_cast<std::size_t>(d.segments);
        for (int i = 0; i < d.segments; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(d.pause);
            const std::size_t from = part * static_cast<std::size_t>(i);
            const std::size_t to = i + 1 == d.segments ? d.bytes.size() : from + part;
            ::send(fd, d.bytes.data() + from, to - from, MSG_NOSIGNAL);
        }
        if (d.extraAfter.count() >= 0) {
            std::this_thread::sleep_for(d.extraAfter);
            ::send(fd, d.bytes.data(), d.bytes.size(), MSG_NOSIGNAL);
        }
    }
    void Run() {
        while (!stop_) {
            if (!Readable(listener_))
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            std::uint8_t request[1024];
            while (fd >= 0 && !stop_ && ReadExactly(fd, request, 12)) {
                const std::size_t length = request[4] | request[5] << 8 | request[6] << 16 |
                                           static_cast<std::size_t>(request[7]) << 24;
                if (length > sizeof request - 12 || !ReadExactly(fd, request + 12, length))
                    break;
                const int command = request[2] | request[3] << 8;
                Send(fd, answer_(command, command == 60 ? ++executes_ : 0));
            }
            if (fd >= 0)
                ::close(fd);
        }
    }

    AnswerFor answer_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> executes_{0};
    std::thread thread_;
};

Delivery Plain(int command) {
    switch (command) {
        case 10:
            return {kEnumerateOneDevice};
        case 20:
            return {kOpenReply};
        default:
            return {kCloseReply};
    }
}

class FaultyNetwork : public WorkDirTest {
protected:
    // Execute time-out 600 ms, the others 400 ms.
    static DeviceApiSetup ShortTimeouts() {
        DeviceApiSetup setup;
        setup.timeouts.enumerateMs = 400;
        setup.timeouts.openMs = 400;
        setup.timeouts.executeMs = 600;
        setup.timeouts.closeMs = 400;
        return setup;
    }
    void OpenOn(std::uint16_t port) {
        WriteConfig(1, port);
        std::uint32_t size = sizeof record_;
        ASSERT_EQ(api_.EnumDevices(&record_, &size), kDeviceOk);
        ASSERT_EQ(api_.OpenDevice(&record_), kDeviceOk);
    }
    std::uint32_t Execute() {
        output_.assign(8, 0xEE);
        length_ = 77;
        const std::uint8_t input[] = {1, 2, 3};
        return api_.ExecuteFile(&record_, "ECHO", input, sizeof input, output_.data(),
                                static_cast<std::uint32_t>(output_.size()), &length_);
    }
    Bytes Output() const { return Bytes(output_.begin(), output_.begin() + 3); }

    DeviceApi api_{ShortTimeouts()};
    DeviceContext record_{};
    Bytes output_;
    std::uint32_t length_ = 0;
};

TEST_F(FaultyNetwork, LateReplyIsNeverTakenForTheNextRequest) {
    TraceAll();
    // The first execute is answered 900 ms late, after its 600 ms time-out;
    // every later one at once, each with its own output.
    LiteralPeer peer([](int command, int execute) {
        if (command != 60)
            return Plain(command);
        Delivery d{ExecuteReply(0xA0, 0xA1, static_cast<std::uint8_t>(execute))};
        if (execute == 1)
            d.delay = 900ms;
        return d;
    });
    OpenOn(peer.Port());
    auto start = Clock::now();
    EXPECT_EQ(Execute(), kDeviceExecuteTimeout);
    EXPECT_GE(Clock::now() - start, 590ms);
    EXPECT_LT(Clock::now() - start, 1500ms);
    std::this_thread::sleep_for(500ms);  // the late reply would be waiting now
    start = Clock::now();
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
    EXPECT_LT(Clock::now() - start, 400ms);
    EXPECT_EQ(output_, Bytes(8, 0xEE));
    EXPECT_EQ(length_, 77u);
    EXPECT_EQ(peer.executes(), 1);  // nothing more was sent on the broken session
    EXPECT_NE(TraceLog().find("连接已重置，需要重新连接设备"), std::string::npos);

    EXPECT_EQ(api_.CloseDevice(&record_), kDeviceOk);
    OpenOn(peer.Port());
    ASSERT_EQ(Execute(), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({0xA0, 0xA1, 2}));
    ASSERT_EQ(Execute(), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({0xA0, 0xA1, 3}));
    EXPECT_EQ(api_.CloseDevice(&record_), kDeviceOk);
}

TEST_F(FaultyNetwork, ReplyInThreeSegmentsWithinTheTimeOut) {
    LiteralPeer peer([](int command, int execute) {
        if (command != 60)
            return Plain(command);
        Delivery d{ExecuteReply(0xB0, 0xB1, static_cast<std::uint8_t>(execute))};
        d.segments = 3;
        d.pause = 150ms;
        return d;
    });
    OpenOn(peer.Port());
    for (std::uint8_t run = 1; run <= 2; ++run) {
        ASSERT_EQ(Execute(), kDeviceOk);
        EXPECT_EQ(length_, 3u);
        EXPECT_EQ(Output(), Bytes({0xB0, 0xB1, run}));
        EXPECT_EQ(output_[3], 0xEE);
    }
}

TEST_F(FaultyNetwork, SegmentsThatOutlastTheTimeOutEndTheSession) {
    LiteralPeer peer([](int command, int) {
        if (command != 60)
            return Plain(command);
        Delivery d{ExecuteReply(1, 2, 3)};
        d.segments = 2;
        d.pause = 800ms;
        return d;
    });
    OpenOn(peer.Port());
    EXPECT_EQ(Execute(), kDeviceExecuteTimeout);
    EXPECT_EQ(output_, Bytes(8, 0xEE));
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
}

TEST_F(FaultyNetwork, BytesWaitingBeforeARequestEndTheSession) {
    TraceAll();
    // The first reply is sent again 100 ms later, unasked.
    LiteralPeer peer([](int command, int execute) {
        if (command != 60)
            return Plain(command);
        Delivery d{ExecuteReply(0xC0, 0xC1, static_cast<std::uint8_t>(execute))};
        if (execute == 1)
            d.extraAfter = 100ms;
        return d;
    });
    OpenOn(peer.Port());
    ASSERT_EQ(Execute(), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({0xC0, 0xC1, 1}));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(8, 0xEE));
    EXPECT_EQ(peer.executes(), 1);  // the request was never sent
    EXPECT_NE(TraceLog().find("连接上有未请求的数据!"), std::string::npos);
}

// The first reply is sent again 300 ms later, unasked: by then the next
// request is on its way, and the copy arrives where its answer should. It
// hands back the key that request was enciphered with, so it is no answer to
// it; nothing of it, nor of any later reply, is handed out as a result.
TEST_F(FaultyNetwork, ADuplicatedReplyEndsTheSessionAndNeverShiftsTheAnswers) {
    TraceAll();
    LiteralPeer peer([](int command, int execute) {
        if (command != 60)
            return Plain(command);
        Delivery d{ExecuteReply(0xD0, 0xD1, static_cast<std::uint8_t>(execute))};
        if (execute == 1)
            d.extraAfter = 300ms;
        return d;
    });
    OpenOn(peer.Port());
    ASSERT_EQ(Execute(), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({0xD0, 0xD1, 1}));
    for (int line = 2; line <= 6; ++line) {
        EXPECT_EQ(Execute(), kDeviceExchangeFailed) << line;
        EXPECT_EQ(output_, Bytes(8, 0xEE)) << line;
        EXPECT_EQ(length_, 77u) << line;
    }
    EXPECT_LE(peer.executes(), 2);  // nothing more was sent on the broken session
    EXPECT_NE(TraceLog().find("应答中的新密钥与请求所用的密钥相同，不是此请求的应答!"),
              std::string::npos);
}

// A stalling listener that answers one enumeration when told to.
class FullListener : public StallingListener {
public:
    ~FullListener() {
        if (server_.joinable())
            server_.join();
    }

    // Answers the enumeration of the next connection, then accepts no more.
    void AnswerOneEnumeration() {
        server_ = std::thread([this] {
            const int fd = ::accept(Handle(), nullptr, nullptr);
            std::uint8_t request[1024];
            if (::recv(fd, request, 12, MSG_WAITALL) == 12) {
                const std::size_t length = request[4] | request[5] << 8;
                if (length <= sizeof request - 12 &&
                    ::recv(fd, request + 12, length, MSG_WAITALL) == static_cast<ssize_t>(length)) {
                    ::send(fd, kEnumerateOneDevice.data(), kEnumerateOneDevice.size(),
                           MSG_NOSIGNAL);
                }
            }
            ::close(fd);
        });
    }

private:
    std::thread server_;
};

TEST_F(FaultyNetwork, ConnectToAFullAcceptQueueEndsWithinTheTimeOut) {
    // Enumeration of that server: no device, within its 400 ms.
    FullListener full;
    full.Fill();
    WriteConfig(1, full.Port());
    std::uint32_t size = sizeof record_;
    const auto start = Clock::now();
    EXPECT_EQ(api_.EnumDevices(&record_, &size), kDeviceNotFound);
    EXPECT_LT(Clock::now() - start, 1400ms);
}

TEST_F(FaultyNetwork, OpenOfAServerThatStoppedAcceptingEndsWithinTheTimeOut) {
    FullListener server;
    server.AnswerOneEnumeration();
    WriteConfig(1, server.Port());
    std::uint32_t size = sizeof record_;
    ASSERT_EQ(api_.EnumDevices(&record_, &size), kDeviceOk);
    server.Fill();
    const auto start = Clock::now();
    EXPECT_EQ(api_.OpenDevice(&record_), kDeviceExchangeFailed);
    EXPECT_LT(Clock::now() - start, 1400ms);
    EXPECT_EQ(record_.dwHandle, 0x301u);
}

int Occurrences(const std::string& text, const std::string& of) {
    int n = 0;
    for (auto at = text.find(of); at != std::string::npos; at = text.find(of, at + 1))
        ++n;
    return n;
}

TEST_F(FaultyNetwork, TwentyStallingServersCostOneTimeOutTogether) {
    TraceAll();
    // Ten whose connects are never answered, ten that take the request and
    // never answer it, found before the one server that answers.
    std::vector<std::unique_ptr<StallingListener>> stalling;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < 20; ++i) {
        stalling.push_back(std::make_unique<StallingListener>());
        if (i % 2 == 0)
            stalling.back()->Fill();
        ports.push_back(stalling.back()->Port());
    }
    LiteralPeer good([](int command, int) { return Plain(command); });
    ports.push_back(good.Port());
    ScriptedDiscovery discovery(ports);
    WriteConfig(discovery.Port(), 0);
    DeviceContext records[2] = {};
    std::uint32_t size = sizeof records;
    const auto start = Clock::now();
    EXPECT_EQ(api_.EnumDevices(records, &size), kDeviceOk);
    // Discovery's quiet second, then one 400 ms time-out for all of them.
    EXPECT_LT(Clock::now() - start, 1000ms + 3 * 400ms);
    EXPECT_EQ(size, 92u);
    EXPECT_EQ(records[0].dwHandle, 0x301u);
    const std::string log = TraceLog();
    EXPECT_EQ(Occurrences(log, "连接主机失败!"), 10);
    EXPECT_EQ(Occurrences(log, "从主机接收数据失败!"), 10);
}

// A discovery peer that names one server, then sends something every
// `every` until destroyed: junk, an answer naming port 0, and the same
// server's answer again.
class DrippingDiscovery {
public:
    DrippingDiscovery(std::uint16_t tcpPort, std::chrono::milliseconds every)
        : socket_(BindLoopback(SOCK_DGRAM, &port_)) {
        thread_ = std::thread([this, tcpPort, every] {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            std::uint8_t request[1024];
            pollfd entry{socket_, POLLIN, 0};
            while (!stop_ && ::poll(&entry, 1, 20) <= 0) {
            }
            if (stop_ || ::recvfrom(socket_, request, sizeof request, 0,
                                    reinterpret_cast<sockaddr*>(&from), &length) < 0) {
                return;
            }
            const Bytes answer = {1,
                                  0,
                                  0x0A,
                                  0,
                                  0x16,
                                  0,
                                  0,
                                  0,
                                  2,
                                  0,
                                  0,
                                  0,
                                  4,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  2,
                                  0,
                                  0,
                                  0,
                                  static_cast<std::uint8_t>(tcpPort),
                                  static_cast<std::uint8_t>(tcpPort >> 8),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
            Bytes portZero = answer;
            portZero[24] = portZero[25] = 0;
            const Bytes junk = {'n', 'o', ' ', 's', 'e', 'r', 'v', 'e', 'r'};
            const Bytes* drip[] = {&junk, &portZero, &answer};
            for (int i = 0; !stop_; ++i) {
                const Bytes& bytes = i == 0 ? answer : *drip[i % 3];
                ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         length);
                for (auto slept = 0ms; slept < every && !stop_; slept += 10ms)
                    std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~DrippingDiscovery() {
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }
    std::uint16_t Port() const { return port_; }

private:
    std::uint16_t port_ = 0;
    int socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(FaultyNetwork, OnlyANewServerHoldsDiscoveryOpen) {
    DeviceApiSetup setup = ShortTimeouts();
    setup.timeouts.discoveryQuietMs = 300;
    setup.timeouts.discoveryLimitMs = 5000;
    DeviceApi api(setup);
    LiteralPeer good([](int command, int) { return Plain(command); });
    DrippingDiscovery discovery(good.Port(), 150ms);
    WriteConfig(discovery.Port(), 0);
    DeviceContext records[2] = {};
    std::uint32_t size = sizeof records;
    const auto start = Clock::now();
    EXPECT_EQ(api.EnumDevices(records, &size), kDeviceOk);
    // The quiet spell after the one server's answer, not the 5 s limit.
    EXPECT_LT(Clock::now() - start, 300ms + 400ms + 800ms);
    EXPECT_EQ(size, 92u);
}

// A peer's answers: every call plainly, but an execute's reply 1.5 s late.
Delivery ExecuteAnsweredLate(int command, int) {
    if (command != 60)
        return Plain(command);
    Delivery d{ExecuteReply(1, 2, 3)};
    d.delay = 1500ms;
    return d;
}

TEST_F(FaultyNetwork, TheLockIsHeldNoLongerThanACallsTimeOuts) {
    // One caller waits for a reply that never comes; another caller's
    // enumeration waits for the lock no longer than the first call's 600 ms.
    LiteralPeer peer(ExecuteAnsweredLate);
    LiteralPeer second([](int command, int) { return Plain(command); });
    OpenOn(peer.Port());
    WriteConfig(1, second.Port());
    std::atomic<std::uint32_t> executed{1};
    std::thread waiting([&] { executed = Execute(); });
    std::this_thread::sleep_for(100ms);
    DeviceContext other{};
    std::uint32_t size = sizeof other;
    const auto start = Clock::now();
    EXPECT_EQ(api_.EnumDevices(&other, &size), kDeviceOk);
    EXPECT_LT(Clock::now() - start, 1s);
    waiting.join();
    EXPECT_EQ(executed, kDeviceExecuteTimeout);
}

// Asks `source` to stop `after` from now, from a thread of its own, as a
// window that is closed during a call does.
class StopLater {
public:
    StopLater(std::stop_source& source, std::chrono::milliseconds after)
        : thread_([&source, after] {
              std::this_thread::sleep_for(after);
              source.request_stop();
          }) {}

private:
    std::jthread thread_;
};

// With the program's own time-outs (execute 10 s, the others 5 s), a stop
// ends the wait in hand at once.
TEST_F(FaultyNetwork, AStoppedExecuteEndsAtOnceAndEndsTheSession) {
    TraceAll();
    DeviceApi api;
    LiteralPeer peer(ExecuteAnsweredLate);
    WriteConfig(1, peer.Port());
    std::uint32_t size = sizeof record_;
    ASSERT_EQ(api.EnumDevices(&record_, &size), kDeviceOk);
    ASSERT_EQ(api.OpenDevice(&record_), kDeviceOk);
    std::uint8_t output[8] = {};
    std::uint32_t length = 77;
    std::stop_source stop;
    const auto start = Clock::now();
    {
        StopLater later(stop, 200ms);
        EXPECT_EQ(api.ExecuteFile(&record_, "ECHO", output, 1, output, sizeof output, &length,
                                  stop.get_token()),
                  kDeviceExchangeFailed);
    }
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(length, 77u);
    EXPECT_NE(TraceLog().find("调用方不再等待应答!"), std::string::npos);
    // Its answer may still come: the session is over, and nothing more is sent.
    EXPECT_EQ(api.ExecuteFile(&record_, "ECHO", output, 1, output, sizeof output, &length),
              kDeviceExchangeFailed);
    EXPECT_EQ(peer.executes(), 1);
    EXPECT_EQ(api.CloseDevice(&record_), kDeviceOk);
    EXPECT_LT(Clock::now() - start, 1s);  // no goodbye on a broken session
}

struct StoppedCall {
    const char* name;
    std::uint32_t result;
};

class StoppedEnumerationOrOpen : public FaultyNetwork,
                                 public ::testing::WithParamInterface<StoppedCall> {};

// Discovery that nobody answers (its quiet spell made 5 s), a server that
// takes the enumeration and never answers, and one that never answers the
// open: each ends at the stop with no device or 774.
TEST_P(StoppedEnumerationOrOpen, EndsAtOnce) {
    DeviceApiSetup setup;
    setup.timeouts.discoveryQuietMs = 5000;
    DeviceApi api(setup);
    const std::string call = GetParam().name;
    StallingListener stalling;
    std::unique_ptr<LiteralPeer> peer;
    std::uint16_t silentUdp = 0;
    const int udp = BindLoopback(SOCK_DGRAM, &silentUdp);
    if (call == "discovery") {
        WriteConfig(silentUdp, 0);
    } else if (call == "enumeration") {
        WriteConfig(1, stalling.Port());
    } else {
        peer = std::make_unique<LiteralPeer>([](int command, int) {
            Delivery d = Plain(command);
            if (command == 20)
                d.delay = 1500ms;
            return d;
        });
        WriteConfig(1, peer->Port());
        std::uint32_t size = sizeof record_;
        ASSERT_EQ(api.EnumDevices(&record_, &size), kDeviceOk);
    }
    std::stop_source stop;
    const auto start = Clock::now();
    {
        StopLater later(stop, 200ms);
        std::uint32_t size = sizeof record_;
        EXPECT_EQ(call == "open" ? api.OpenDevice(&record_, stop.get_token())
                                 : api.EnumDevices(&record_, &size, stop.get_token()),
                  GetParam().result);
        if (call != "open") {
            EXPECT_EQ(size, 0u);
        }
    }
    EXPECT_LT(Clock::now() - start, 1s);
    ::close(udp);
}

INSTANTIATE_TEST_SUITE_P(Calls, StoppedEnumerationOrOpen,
                         ::testing::Values(StoppedCall{"discovery", kDeviceNotFound},
                                           StoppedCall{"enumeration", kDeviceNotFound},
                                           StoppedCall{"open", kDeviceExchangeFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deviceapi::test
