// What OpenDevice, ExecuteFile and CloseDevice put on the wire, and how they
// take malformed replies, against a scripted device server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

const Bytes kSessionId = {0x01, 0x02, 0x03, 0x04};
const Bytes kFirstKey = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
const Bytes kNextKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// One device whose answer-to-reset (at offset 24 of the record) carries
// `historical` as historical bytes; handle word 0x55 at offset 8.
Bytes EnumerationReply(const std::string& historical) {
    Bytes record(92, 0);
    PutU32(&record, 8, 0x55);
    record[24] = 0x3B;
    record[25] = static_cast<std::uint8_t>(historical.size());
    std::copy(historical.begin(), historical.end(), record.begin() + 26);
    return Reply({U32(0), U32(92), record});
}

class SessionWireTest : public WorkDirTest {
protected:
    // Enumeration and open answer as a real server; the executes with
    // `executes` in turn, the last one again and again.
    void Serve(std::vector<Answer> executes, Answer open = Reply({U32(0), kSessionId}),
               std::string historical = "1234567DEVICE01") {
        server_ = std::make_unique<ScriptedServer>(
            [executes, open, historical, run = std::size_t{0}](const Bytes& request) mutable {
                switch (Command(request)) {
                    case kEnumerateCommand:
                        return std::optional<Answer>(EnumerationReply(historical));
                    case kOpenCommand:
                        return std::optional<Answer>(open);
                    case kExecuteCommand:
                        return std::optional<Answer>(
                            executes[std::min(run++, executes.size() - 1)]);
                    default:
                        return std::optional<Answer>(Reply({U32(0)}));
                }
            });
        WriteConfig(1, server_->Port());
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
    // Each reply hands out a new key; the second one kNextKey.
    Serve({Reply({U32(0), kFirstKey, Bytes{0xAA, 0xBB}, U32(2)}),
           Reply({U32(0), kNextKey, Bytes{}, U32(0)}),
           Reply({U32(0), kFirstKey, Bytes{}, U32(0)})});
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

    const std::vector<Bytes> requests = server_->Received();
    ASSERT_EQ(requests.size(), 6u);  // enumerate, open, 3 x execute, close
    // Enumeration: the caller's size (92) and the developer "ALL".
    EXPECT_EQ(requests[0], FromHex("0100 0A00 17000000 02000000"
                                   "04000000 5C000000 03000000 414C4C 0000000000000000"));
    // Open: four zero bytes and the identifier from the answer-to-reset.
    EXPECT_EQ(requests[1], FromHex("0100 1400 1C000000 02000000"
                                   "04000000 00000000 08000000 4445564943453031"
                                   "0000000000000000"));

    // The keystream is the block 00 01 02 03 04 80 00 00 under DES: the first
    // run under a new session's all-zero key, later ones under the reply's key.
    const Bytes zeroStream = FromHex("88FBD7F75ECA34B3");
    const Bytes& first = requests[2];
    EXPECT_EQ(Item(first, 1), kSessionId);
    EXPECT_EQ(Item(first, 2), Bytes({'0', '0', '0', '1'}));
    const Bytes cipher = Item(first, 3).value_or(Bytes());
    ASSERT_EQ(cipher.size(), 300u);
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        ASSERT_EQ(cipher[i], input[i] ^ zeroStream[i % 8]) << "byte " << i;
    }
    EXPECT_EQ(Item(first, 4), U32(300));
    EXPECT_EQ(Item(first, 5), U32(16));

    // No input: an empty item 3, and still items 4 and 5.
    EXPECT_EQ(requests[3], FromHex("0100 3C00 2C000000 05000000"
                                   "04000000 01020304 04000000 30303031 00000000"
                                   "04000000 00000000 04000000 10000000 0000000000000000"));
    // 10 20 under the reply's key 0123456789ABCDEF: keystream 3080B498445FA5C3.
    EXPECT_EQ(requests[4], FromHex("0100 3C00 2E000000 05000000"
                                   "04000000 01020304 04000000 30303031 02000000 20A0"
                                   "04000000 02000000 04000000 10000000 0000000000000000"));
    EXPECT_EQ(requests[5], FromHex("0100 4600 00000000 00000000"));
}

TEST_F(SessionWireTest, ShortAnswerToResetOpensWithAnEmptyIdentifier) {
    Serve({Reply({U32(0)})}, Reply({U32(0), kSessionId}), "12345");
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Item(server_->Received().at(1), 2), Bytes());
    CloseDevice(&record_);
}

TEST_F(SessionWireTest, OpenStatusIsPassedOn) {
    Serve({Reply({U32(0)})}, Reply({U32(0x6A86)}));
    EXPECT_EQ(OpenDevice(&record_), 0x6A86u);
    EXPECT_EQ(record_.dwHandle, 0x55u);
}

class MalformedOpenReply : public SessionWireTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(MalformedOpenReply, FailsTheExchange) {
    TraceAll();
    Serve({Reply({U32(0)})}, GetParam());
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
    Serve({GetParam()});
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Execute({1, 2, 3}), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(length_, 77u);
    EXPECT_NE(TraceLog().find("接收数据失败!"), std::string::npos);
    // The session is over: nothing more goes to the server for it.
    EXPECT_EQ(Execute({1, 2, 3}), kDeviceExchangeFailed);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(server_->Requests(), 3);  // enumerate, open, execute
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
    Serve({Reply({U32(0x6981), kNextKey, Bytes{1}, U32(1)})});
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    EXPECT_EQ(Execute({1}), 0x6981u);
    EXPECT_EQ(output_, Bytes(16, 0xEE));
    EXPECT_EQ(length_, 77u);
    CloseDevice(&record_);
}

TEST_F(SessionWireTest, RequestTooLongIsRefusedBeforeSending) {
    TraceAll();
    Serve({Reply({U32(0), kNextKey, Bytes{}, U32(0)})});
    ASSERT_EQ(OpenDevice(&record_), kDeviceOk);
    // Five item lengths, 16 bytes of items besides the input and 20 of frame
    // leave 968 bytes for the input.
    EXPECT_EQ(Execute(Bytes(969, 1)), kDeviceInvalid);
    const std::string longName(1000, 'A');
    output_.assign(16, 0);
    EXPECT_EQ(ExecuteFile(&record_, longName.c_str(), nullptr, 0, output_.data(), 16, &length_),
              kDeviceInvalid);
    EXPECT_EQ(server_->Requests(), 2);  // enumerate and open only
    EXPECT_EQ(Execute(Bytes(968, 1)), kDeviceOk);
    EXPECT_EQ(server_->Requests(), 3);
    EXPECT_NE(TraceLog().find("输入数据太长!"), std::string::npos);
    CloseDevice(&record_);
}

}  // namespace
}  // namespace deviceapi::test
