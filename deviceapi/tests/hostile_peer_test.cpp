// Device servers that are broken or hostile: every call ends with its
// documented code within its time-outs, and the next call after the server
// behaves again works. (Malformed items and statuses, a reset and a server
// that is skipped are in the enumeration and session wire tests.)
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Bytes kSessionId = {0x0A, 0x0B, 0x0C, 0x0D};
const Bytes kNextKey = Bytes(8, 0x42);

// Records of 92 bytes: version at 4, handle word at 8, answer-to-reset at 24.
Bytes Records(int count) {
    Bytes records(count * 92, 0);
    for (int i = 0; i < count; ++i) {
        PutU32(&records, i * 92 + 4, 0x20001);
        PutU32(&records, i * 92 + 8, 0x300 + i);
        records[i * 92 + 24] = 0x3B;
    }
    return Reply({U32(0), U32(static_cast<std::uint32_t>(records.size())), records});
}

// A server hands out a new key with every result: `run` tells them apart.
Bytes ExecuteReply(const Bytes& output, std::uint8_t run = 0) {
    Bytes key = kNextKey;
    key[7] = static_cast<std::uint8_t>(key[7] + run);
    return Reply({U32(0), key, output, U32(static_cast<std::uint32_t>(output.size()))});
}

// A reply whose item count claims far more items than the message holds.
Bytes HugeItemCount(Bytes reply) {
    PutU32(&reply, 8, 0xFFFFFFFF);
    return reply;
}

// One device whose records item claims 0x7FFFFFF0 bytes.
Bytes RecordsItemPastTheMessage() {
    Bytes reply = Records(1);
    PutU32(&reply, 12 + 8 + 8, 0x7FFFFFF0);
    return reply;
}

// A TCP peer on 127.0.0.1 that answers each request as a good server does,
// and the request of `command` in two sends, the second `pause` after the
// first.
class SplittingServer {
public:
    using Answer = std::function<Bytes(std::uint16_t command)>;
    SplittingServer(Answer answer, std::uint16_t command, std::size_t firstPart,
                    std::chrono::milliseconds pause)
        : answer_(std::move(answer)), command_(command), firstPart_(firstPart), pause_(pause) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~SplittingServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t Port() const { return port_; }

private:
    static bool Readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 20) > 0;
    }
    void Run() {
        while (!stop_) {
            if (!Readable(listener_))
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            while (connection >= 0 && !stop_) {
                if (!Readable(connection))
                    continue;
                std::uint8_t request[kMaxMessage];
                if (::recv(connection, request, sizeof request, 0) < 4)
                    break;
                const auto command = static_cast<std::uint16_t>(request[2] | request[3] << 8);
                const Bytes reply = answer_(command);
                const std::size_t first =
                    command == command_ ? std::min(firstPart_, reply.size()) : reply.size();
                ::send(connection, reply.data(), first, MSG_NOSIGNAL);
                std::this_thread::sleep_for(pause_);
                ::send(connection, reply.data() + first, reply.size() - first, MSG_NOSIGNAL);
            }
            if (connection >= 0)
                ::close(connection);
        }
    }

    Answer answer_;
    std::uint16_t command_;
    std::size_t firstPart_;
    std::chrono::milliseconds pause_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class HostilePeer : public WorkDirTest {
protected:
    // Enumerates the fixed server on `port`; the records land in records_.
    std::uint32_t Enumerate(std::uint16_t port, std::uint32_t* size) {
        WriteConfig(1, port);
        records_.assign(4, DeviceContext{});
        *size = static_cast<std::uint32_t>(records_.size() * sizeof(DeviceContext));
        return EnumDevices(records_.data(), size);
    }
    std::uint32_t Execute() {
        output_.assign(16, 0xEE);
        length_ = 77;
        const std::uint8_t input[] = {1, 2, 3};
        return ExecuteFile(&records_[0], "ECHO", input, sizeof input, output_.data(),
                           static_cast<std::uint32_t>(output_.size()), &length_);
    }
    // A well-behaved server: one device, an open session and a 3-byte result.
    static std::optional<Answer> Good(std::uint16_t command) {
        switch (command) {
            case kEnumerateCommand:
                return Records(1);
            case kOpenCommand:
                return Reply({U32(0), kSessionId});
            case kExecuteCommand:
                return ExecuteReply({7, 8, 9});
            default:
                return Reply({U32(0)});
        }
    }
    void ExpectRecovered(std::uint16_t port) {
        std::uint32_t size = 0;
        ASSERT_EQ(Enumerate(port, &size), kDeviceOk);
        EXPECT_EQ(size, sizeof(DeviceContext));
        ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
        EXPECT_EQ(Execute(), kDeviceOk);
        EXPECT_EQ(length_, 3u);
        EXPECT_EQ(Bytes(output_.begin(), output_.begin() + 3), (Bytes{7, 8, 9}));
        EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    }

    std::vector<DeviceContext> records_;
    Bytes output_;
    std::uint32_t length_ = 0;
};

// ---- Enumeration replies: the server is skipped, then answers well again -------------------

struct EnumerationCase {
    const char* name;
    Bytes reply;
};

class HostileEnumeration : public HostilePeer,
                           public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(HostileEnumeration, FindsNoDeviceThenRecovers) {
    std::atomic<bool> hostile{true};
    ScriptedServer server([&](const Bytes& request) {
        if (hostile && Command(request) == kEnumerateCommand)
            return std::optional<Answer>(GetParam().reply);
        return Good(Command(request));
    });
    std::uint32_t size = 0;
    EXPECT_EQ(Enumerate(server.Port(), &size), kDeviceNotFound);
    EXPECT_EQ(size, 0u);
    hostile = false;
    ExpectRecovered(server.Port());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileEnumeration,
    ::testing::Values(EnumerationCase{"HugeItemCount", HugeItemCount(Reply({U32(0)}))},
                      // Eleven records do not fit the 1012 bytes an enumeration reads.
                      EnumerationCase{"Oversized", Records(11)},
                      EnumerationCase{"ItemLengthPastTheMessage", RecordsItemPastTheMessage()},
                      EnumerationCase{"CountWordLargerThanTheRecords",
                                      Reply({U32(0), U32(0xFFFFFFFF), Bytes(92, 0)})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostilePeer, EnumerationReplySplitAcrossSegmentsIsAssembled) {
    // The status item arrives, the records 300 ms later: both are read.
    SplittingServer split([](std::uint16_t) { return Records(1); }, kEnumerateCommand, 20, 300ms);
    std::uint32_t size = 0;
    EXPECT_EQ(Enumerate(split.Port(), &size), kDeviceOk);
    EXPECT_EQ(size, sizeof(DeviceContext));
    EXPECT_EQ(records_[0].dwDeviceVersion, 0x20001u);
}

TEST_F(HostilePeer, EnumerationNeverAnsweredEndsAfterFiveSeconds) {
    std::atomic<bool> silent{true};
    ScriptedServer server([&](const Bytes& request) {
        if (silent)
            return std::optional<Answer>(Bytes{});  // accepted, never answered
        return Good(Command(request));
    });
    const auto start = Clock::now();
    std::uint32_t size = 0;
    EXPECT_EQ(Enumerate(server.Port(), &size), kDeviceNotFound);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 7s);
    silent = false;
    ExpectRecovered(server.Port());
}

// ---- Execute replies on an open session ----------------------------------------------------

struct ExecuteCase {
    const char* name;
    Answer reply;
};

class HostileExecute : public HostilePeer, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(HostileExecute, FailsTheExchangeLeavesTheOutputsAndReconnects) {
    std::atomic<bool> hostile{true};
    ScriptedServer server([&](const Bytes& request) {
        if (hostile && Command(request) == kExecuteCommand)
            return std::optional<Answer>(GetParam().reply);
        return Good(Command(request));
    });
    std::uint32_t size = 0;
    ASSERT_EQ(Enumerate(server.Port(), &size), kDeviceOk);
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(length_, 77u);
    // What is left of a bad reply may still be on the connection: the
    // session ends, and the way back is a reconnect, which must work.
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(records_[0].dwHandle, 0u);
    hostile = false;
    ExpectRecovered(server.Port());
}

Bytes DataLengthPastTheMessage() {
    Bytes reply = ExecuteReply({1, 2, 3});
    // Item 3 (the output) claims 0x10000 bytes.
    PutU32(&reply, 12 + 8 + 12, 0x10000);
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileExecute,
    ::testing::Values(ExecuteCase{"HugeItemCount", HugeItemCount(Reply({U32(0), kNextKey}))},
                      ExecuteCase{"DataLengthPastTheMessage", DataLengthPastTheMessage()},
                      // Output of 1100 bytes: the header states more than 1024.
                      ExecuteCase{"Oversized", ExecuteReply(Bytes(1100, 0x33))},
                      // Three bytes, then the server hangs up.
                      ExecuteCase{"ShortHeader", Answer(Bytes{1, 0, 0}, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostilePeer, ExecuteReplySplitAcrossSegmentsIsAssembled) {
    SplittingServer split(
        [run = std::uint8_t{0}](std::uint16_t command) mutable {
            return command == kExecuteCommand ? ExecuteReply(Bytes(200, 1), ++run)
                                              : Good(command)->bytes;
        },
        kExecuteCommand, 24, 300ms);
    std::uint32_t size = 0;
    ASSERT_EQ(Enumerate(split.Port(), &size), kDeviceOk);
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Execute(), kDeviceOk);
        EXPECT_EQ(length_, 200u);
        EXPECT_EQ(output_, Bytes(16, 1));
    }
    EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
}

TEST_F(HostilePeer, ServerKilledDuringASessionAndStartedAgain) {
    auto server = std::make_unique<SimServer>();
    ASSERT_TRUE(server->Started());
    std::uint32_t size = 0;
    ASSERT_EQ(Enumerate(server->TcpPort(), &size), kDeviceOk);
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    server.reset();  // gone, with the session's connection
    const auto start = Clock::now();
    EXPECT_EQ(Execute(), kDeviceExchangeFailed);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(Enumerate(1, &size), kDeviceNotFound);  // nothing listens

    SimServer again;
    ASSERT_TRUE(again.Started());
    ASSERT_EQ(Enumerate(again.TcpPort(), &size), kDeviceOk);
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(Execute(), kDeviceOk);
    EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
}

}  // namespace
}  // namespace deviceapi::test
