// What OpenDevice, ExecuteFile and CloseDevice put on the wire, and how they
// take malformed replies, against a scripted device server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/execute_cipher.h"
#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi {
namespace {

using testing::Answer;
using testing::Bytes;
using testing::Reply;
using testing::ScriptedServer;
using testing::U32;

const Bytes kSessionId = {0x01, 0x02, 0x03, 0x04};
const Bytes kNextKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// One device whose answer-to-reset carries `historical` as historical bytes.
Bytes EnumerationReply(const std::string& historical) {
    DeviceContext record{};
    record.dwHandle = 0x55;
    record.bAtr[0] = 0x3B;
    record.bAtr[1] = static_cast<std::uint8_t>(historical.size());
    std::memcpy(record.bAtr + 2, historical.data(), historical.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return Reply({U32(0), U32(92), Bytes(bytes, bytes + 92)});
}

Bytes Item(const Bytes& message, std::uint32_t k) {
    DeviceMessage copy{};
    std::memcpy(copy.bytes, message.data(), message.size());
    ItemView item{};
    if (!ItemGet(copy, message.size(), k, &item))
        return {0xBA, 0xD0};
    return Bytes(item.data, item.data + item.length);
}

class SessionWireTest : public testing::WorkDirTest {
protected:
    // Enumeration and open answer as a real server; execute with `execute`.
    void Serve(Answer execute, Answer open = Reply({U32(0), kSessionId}),
               std::string historical = "1234567DEVICE01") {
        server_ = std::make_unique<ScriptedServer>(
            [execute, open, historical](const DeviceMessage& request, std::size_t) {
                switch (MessageCommand(request)) {
                    case kCommandEnumerate:
                        return std::optional<Answer>(EnumerationReply(historical));
                    case kCommandOpen:
                        return std::optional<Answer>(open);
                    case kCommandExecute:
                        return std::optional<Answer>(execute);
                    default:
                        return std::optional<Answer>(Reply({U32(0)}));
                }
            });
        WriteConfig(1, server_->port());
        std::uint32_t size = sizeof record_;
        ASSERT_EQ(EnumDevices(&record_, &size), kDeviceOk);
    }

    std::uint32_t Execute(const Bytes& input) {
        output_.assign(16, 0xEE);
        length_ = 77;
        return ExecuteFile(&record_, "0001", input.data(), static_cast<std::uint32_t>(input.size()),
                           output_.data(), static_cast<std::uint32_t>(output_.size()), &length_);
    }

    std::unique_ptr<ScriptedServer> server_;
    DeviceContext record_{};
    Bytes output_;
    std::uint32_t length_ = 0;
};

TEST_F(SessionWireTest, OpenSendsTheIdentifierAndExecuteTheKeystream) {
    Serve(Reply({U32(0), kNextKey, Bytes{0xAA, 0xBB}, U32(2)}));
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_NE(record_.dwHandle, 0x55u);

    Bytes input(300);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(Execute(input), kDeviceOk);
    EXPECT_EQ(length_, 2u);
    EXPECT_EQ(Bytes(output_.begin(), output_.begin() + 3), Bytes({0xAA, 0xBB, 0xEE}));
    ASSERT_EQ(Execute({}), kDeviceOk);
    ASSERT_EQ(Execute({0x10, 0x20}), kDeviceOk);
    EXPECT_EQ(CloseDevice(&record_), kDeviceOk);
    EXPECT_EQ(record_.dwHandle, 0u);

    const std::vector<Bytes> requests = server_->received();
    ASSERT_EQ(requests.size(), 6u);  // enumerate, open, 3 x execute, close
    const Bytes& open = requests[1];
    EXPECT_EQ(Item(open, 1), Bytes(4, 0));
    EXPECT_EQ(Item(open, 2), Bytes({'D', 'E', 'V', 'I', 'C', 'E', '0', '1'}));

    // First run under the all-zero key, later ones under the key of the reply.
    const std::uint8_t block[8] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x80, 0x00, 0x00};
    std::uint8_t zeroStream[8], nextStream[8];
    const std::uint8_t zeroKey[8] = {};
    DesEncryptBlock(zeroKey, block, zeroStream);
    DesEncryptBlock(kNextKey.data(), block, nextStream);
    const Bytes& first = requests[2];
    EXPECT_EQ(Item(first, 1), kSessionId);
    EXPECT_EQ(Item(first, 2), Bytes({'0', '0', '0', '1'}));
    const Bytes cipher = Item(first, 3);
    ASSERT_EQ(cipher.size(), 300u);
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        ASSERT_EQ(cipher[i], input[i] ^ zeroStream[i % 8]) << "byte " << i;
    }
    EXPECT_EQ(Item(first, 4), U32(300));
    EXPECT_EQ(Item(first, 5), U32(16));

    EXPECT_EQ(Item(requests[3], 3), Bytes());  // no input: still items 4 and 5
    EXPECT_EQ(Item(requests[3], 4), U32(0));
    EXPECT_EQ(Item(requests[3], 5), U32(16));
    EXPECT_EQ(Item(requests[4], 3), Bytes({static_cast<std::uint8_t>(0x10 ^ nextStream[0]),
                                           static_cast<std::uint8_t>(0x20 ^ nextStream[1])}));
    EXPECT_EQ(requests[5], Bytes({1, 0, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SessionWireTest, ShortAnswerToResetOpensWithAnEmptyIdentifier) {
    Serve(Reply({U32(0)}), Reply({U32(0), kSessionId}), "12345");
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Item(server_->received().at(1), 2), Bytes());
    CloseDevice(&record_);
}

TEST_F(SessionWireTest, OpenStatusIsPassedOn) {
    Serve(Reply({U32(0)}), Reply({U32(0x6A86)}));
    EXPECT_EQ(OpenDevice(&record_), 0x6A86u);
    EXPECT_EQ(record_.dwHandle, 0x55u);
}

class MalformedOpenReply : public SessionWireTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(MalformedOpenReply, FailsTheExchange) {
    TraceAll();
    Serve(Reply({U32(0)}), GetParam());
    EXPECT_EQ(OpenDevice(&record_), kDeviceExchangeFailed);
    EXPECT_EQ(record_.dwHandle, 0x55u);
    EXPECT_NE(TraceLog().find("接收数据失败!"), std::string::npos);
}

// A reply cut short in transit: the rest never comes, and the connection
// ends. (One that stays open is waited for until the time-out.)
Answer Truncated(Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return Answer(bytes, true);
}

INSTANTIATE_TEST_SUITE_P(Replies, MalformedOpenReply,
                         ::testing::Values(Answer(Reply({})),        // no status
                                           Answer(Reply({U32(0)})),  // no session id
                                           Answer(Reply({U32(0), Bytes{1, 2, 3}})),  // 3-byte id
                                           Answer(Reply({U32(0), Bytes(5, 1)})),     // 5-byte id
                                           Truncated(Reply({U32(0), kSessionId}), 2)));

class MalformedExecuteReply : public SessionWireTest,
                              public ::testing::WithParamInterface<Answer> {};

TEST_P(MalformedExecuteReply, FailsTheExchangeAndLeavesOutputs) {
    TraceAll();
    Serve(GetParam());
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Execute({1, 2, 3}), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(length_, 77u);
    EXPECT_NE(TraceLog().find("接收数据失败!"), std::string::npos);
    // The session is over: nothing more goes to the server for it.
    EXPECT_EQ(Execute({1, 2, 3}), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(server_->requests(), 3);  // enumerate, open, execute
    EXPECT_EQ(CloseDevice(&record_), kDeviceOk);
    EXPECT_EQ(record_.dwHandle, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MalformedExecuteReply,
    ::testing::Values(Answer(Reply({})),                                         // no status
                      Answer(Reply({Bytes{0, 0}})),                              // 2-byte status
                      Answer(Reply({U32(0), Bytes(7, 1), Bytes{1}, U32(1)})),    // 7-byte key
                      Answer(Reply({U32(0), kNextKey, Bytes{1}, Bytes{1, 0}})),  // 2-byte length
                      Answer(Reply({U32(0), kNextKey, Bytes{1}})),               // no length
                      Truncated(Reply({U32(0), kNextKey, Bytes(40, 1), U32(40)}), 10),
                      // Two replies at once: the second is not this request's.
                      [] {
                          Bytes two = Reply({U32(0), kNextKey, Bytes{1}, U32(1)});
                          const Bytes second = two;
                          two.insert(two.end(), second.begin(), second.end());
                          return Answer(two);
                      }()));

TEST_F(SessionWireTest, ExecuteStatusLeavesOutputs) {
    Serve(Reply({U32(0x6981), kNextKey, Bytes{1}, U32(1)}));
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Execute({1}), 0x6981u);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(length_, 77u);
    CloseDevice(&record_);
}

TEST_F(SessionWireTest, RequestTooLongIsRefusedBeforeSending) {
    TraceAll();
    Serve(Reply({U32(0), kNextKey, Bytes{}, U32(0)}));
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    // Five item lengths, 16 bytes of items besides the input and 20 of frame
    // leave 968 bytes for the input.
    EXPECT_EQ(Execute(Bytes(969, 1)), kDeviceInvalid);
    const std::string longName(1000, 'A');
    output_.assign(16, 0);
    EXPECT_EQ(ExecuteFile(&record_, longName.c_str(), nullptr, 0, output_.data(), 16, &length_),
              kDeviceInvalid);
    EXPECT_EQ(server_->requests(), 2);  // enumerate and open only
    EXPECT_EQ(Execute(Bytes(968, 1)), kDeviceOk);
    EXPECT_EQ(server_->requests(), 3);
    EXPECT_NE(TraceLog().find("输入数据太长!"), std::string::npos);
    CloseDevice(&record_);
}

}  // namespace
}  // namespace deviceapi
