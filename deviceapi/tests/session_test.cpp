// Device sessions against deviceserver-sim with its demo scenario.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

class SessionTest : public WorkDirTest {
protected:
    // Starts the simulator, writes a config naming one server on its port, sizes the record array
    // through a call with no buffer, enumerates and opens the first record, so each test begins
    // with an open session.
    void SetUp() override {
        WorkDirTest::SetUp();
        ASSERT_TRUE(sim_.Started());
        WriteConfig(1, sim_.TcpPort());
        std::uint32_t size = 0;
        // With a null buffer the call fails with kDeviceBufferTooSmall and sets size to the bytes
        // the records need; records_ is sized from that.
        ASSERT_EQ(EnumDevices(nullptr, &size), kDeviceBufferTooSmall);
        records_.resize(size / sizeof(DeviceContext));
        ASSERT_EQ(EnumDevices(records_.data(), &size), kDeviceOk);
        ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    }
    void TearDown() override {
        // Tests that close the session themselves leave dwHandle at 0, and the close is skipped
        // for them.
        if (records_[0].dwHandle != 0)
            CloseDevice(&records_[0]);
        WorkDirTest::TearDown();
    }

    std::uint32_t Run(const char* file, const Bytes& input, std::uint32_t capacity = 512) {
        // Only `capacity` bytes are passed, but 8 more 0xEE bytes follow, so a write past the
        // capacity shows; length_ starts at 77 so an untouched length shows too.
        output_.assign(capacity + 8, 0xEE);
        length_ = 77;
        return ExecuteFile(&records_[0], file, input.data(),
                           static_cast<std::uint32_t>(input.size()), output_.data(), capacity,
                           &length_);
    }

    // Reads length_ bytes, so it holds only when the result fits output_;
    // LongResultIsCutToTheCapacity checks bytes directly for that reason.
    Bytes Output() const { return Bytes(output_.begin(), output_.begin() + length_); }

    SimServer sim_;
    std::vector<DeviceContext> records_;
    Bytes output_;
    std::uint32_t length_ = 0;
};

TEST_F(SessionTest, EchoAcrossKeyChanges) {
    // Bytes are i * 13 modulo 256: byte 20 is 260, stored as 4.
    Bytes input(300);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i * 13);
    // The server deciphers with the key it handed out last: every echo after
    // the first proves that the client took the new key.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(Run("ECHO", input), kDeviceOk) << "run " << run;
        EXPECT_EQ(length_, 300u);
        EXPECT_EQ(Output(), input);
    }
    // An empty input gives a zero-length result and writes no output byte.
    ASSERT_EQ(Run("ECHO", {}), kDeviceOk);
    EXPECT_EQ(length_, 0u);
    EXPECT_EQ(output_[0], 0xEE);
}

struct StatusCase {
    const char* file;
    std::uint32_t status;
};

class SessionStatusTest : public SessionTest, public ::testing::WithParamInterface<StatusCase> {};

// A device status other than OK is the call's result, leaves length and output untouched, and the
// session still serves the next ECHO.
TEST_P(SessionStatusTest, PassedOnWithOutputsLeftAndTheSessionKept) {
    EXPECT_EQ(Run(GetParam().file, {1, 2, 3}), GetParam().status);
    EXPECT_EQ(length_, 77u);
    EXPECT_EQ(output_[0], 0xEE);
    ASSERT_EQ(Run("ECHO", {4, 5}), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({4, 5}));
}

// Statuses pass through as the server sent them, including 3 and 0x10000, which is wider than 16
// bits.
INSTANTIATE_TEST_SUITE_P(Statuses, SessionStatusTest,
                         ::testing::Values(StatusCase{"NOEX", 0x6981}, StatusCase{"COMM", 3},
                                           StatusCase{"OVER", 0x10000},
                                           StatusCase{"MISS", 0x6A82}));

// LONG returns 600 bytes, i modulo 256; length_ reports all 600 while only 512 are copied, and the
// sentinel at 512 stays.
TEST_F(SessionTest, LongResultIsCutToTheCapacity) {
    ASSERT_EQ(Run("LONG", {}), kDeviceOk);
    EXPECT_EQ(length_, 600u);
    for (std::size_t i = 0; i < 512; ++i)
        ASSERT_EQ(output_[i], static_cast<std::uint8_t>(i));
    EXPECT_EQ(output_[512], 0xEE);
}

TEST_F(SessionTest, LateReplyEndsTheSessionAndIsNeverTakenForTheNextOne) {
    // SLOW answers 11 s late, past the 10 s time-out: its reply would arrive
    // while the next request waits for its own.
    TraceAll();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("SLOW", {0x51, 0x52}), kDeviceExecuteTimeout);
    // Ends by the 10 s time-out, before SLOW's 11 s reply can arrive.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(11));
    // The trace must hold the line the library writes for a receive time-out.
    EXPECT_NE(TraceLog().find("Kestrin: 接收数据超时!\r\n"), std::string::npos);
    EXPECT_EQ(length_, 77u);

    // Every later execute on the session fails at once, never with output.
    for (int run = 0; run < 2; ++run) {
        const auto again = std::chrono::steady_clock::now();
        // The timed-out session refuses every execute within a second, without waiting for the
        // late reply.
        EXPECT_EQ(Run("ECHO", {9, 8, 7}), kDeviceExchangeFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(1));
        EXPECT_EQ(length_, 77u);
        EXPECT_EQ(output_[0], 0xEE);
    }
    // The trace must hold the line asking for a reconnect.
    EXPECT_NE(TraceLog().find("连接已重置，需要重新连接设备"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the late reply is out now

    // The reconnect page's way back: close and open again.
    ASSERT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(records_[0].dwHandle, 0u);
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run("ECHO", {9, 8, 7}), kDeviceOk);
        EXPECT_EQ(Output(), Bytes({9, 8, 7}));
    }
}

// The result matches the input only if all three segments are joined into one reply.
TEST_F(SessionTest, ReplyInThreeSegmentsIsAssembled) {
    // PART answers in three segments 300 ms apart.
    Bytes input(200);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(Run("PART", input), kDeviceOk);
    EXPECT_EQ(length_, 200u);
    EXPECT_EQ(Output(), input);
    ASSERT_EQ(Run("ECHO", {1, 2}), kDeviceOk);  // the key of the assembled reply is in use
    EXPECT_EQ(Output(), Bytes({1, 2}));
}

// A second open on the same record replaces its handle; the copy in `first` keeps the old handle,
// which execute and close must now refuse.
TEST_F(SessionTest, SecondOpenReleasesTheFirstSession) {
    DeviceContext first = records_[0];
    ASSERT_EQ(OpenDevice(&records_[0]), kDeviceOk);
    EXPECT_NE(records_[0].dwHandle, first.dwHandle);
    std::uint8_t out[4];
    std::uint32_t length = 0;
    const std::uint8_t input[] = {0x11};
    EXPECT_EQ(ExecuteFile(&first, "ECHO", input, 1, out, 4, &length), kDeviceInvalid);
    EXPECT_EQ(CloseDevice(&first), kDeviceInvalid);
    ASSERT_EQ(Run("ECHO", {0x11}), kDeviceOk);
    EXPECT_EQ(Output(), Bytes({0x11}));
}

// The session handle has its top bit set, while record 1, never opened, keeps the server's handle
// word 0x102, so a session handle cannot equal a record's word.
TEST_F(SessionTest, SessionHandlesNeverEqualARecordsHandleWord) {
    EXPECT_NE(records_[0].dwHandle & 0x80000000u, 0u);
    EXPECT_EQ(records_[1].dwHandle, 0x102u);  // as the server sent it
}

// Open, execute and close each refuse the invalid handle, keep it unchanged and write two trace
// lines, so each line is counted three times.
TEST_F(SessionTest, InvalidHandleIsRefusedByEveryOperation) {
    TraceAll();
    DeviceContext bad = records_[0];
    bad.dwHandle = kHandleInvalid;
    std::uint32_t length = 0;
    std::uint8_t out[4];
    EXPECT_EQ(OpenDevice(&bad), kDeviceInvalid);
    EXPECT_EQ(ExecuteFile(&bad, "ECHO", nullptr, 0, out, 4, &length), kDeviceInvalid);
    EXPECT_EQ(CloseDevice(&bad), kDeviceInvalid);
    EXPECT_EQ(bad.dwHandle, kHandleInvalid);
    const std::string pair = "Kestrin: 非法的设备句柄\r\n";
    const std::string log = TraceLog();
    std::size_t handles = 0, invalid = 0;
    for (auto at = log.find(pair); at != std::string::npos; at = log.find(pair, at + 1))
        ++handles;
    for (auto at = log.find("设备上下文无效"); at != std::string::npos;
         at = log.find("设备上下文无效", at + 1)) {
        ++invalid;
    }
    EXPECT_EQ(handles, 3u);
    EXPECT_EQ(invalid, 3u);

    // A null context is refused with its own trace line.
    EXPECT_EQ(ExecuteFile(nullptr, "ECHO", nullptr, 0, out, 4, &length), kDeviceInvalid);
    EXPECT_NE(TraceLog().find("设备上下文为NULL"), std::string::npos);
    // A handle that never named a session.
    bad.dwHandle = 0x12345678;
    EXPECT_EQ(ExecuteFile(&bad, "ECHO", nullptr, 0, out, 4, &length), kDeviceInvalid);
    // A null length pointer is refused even on a valid open session.
    EXPECT_EQ(ExecuteFile(&records_[0], "ECHO", nullptr, 0, out, 4, nullptr), kDeviceInvalid);
    EXPECT_NE(TraceLog().find("非法的指针值"), std::string::npos);
}

// Opening a closed record enumerates again into that record alone, so it gets slot 0 and the first
// device's version.
TEST_F(SessionTest, ClosedRecordIsRefreshedBeforeOpening) {
    ASSERT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(records_[0].dwHandle, 0u);
    // A single record, although the server has two devices: the refresh
    // writes only the first record into it.
    DeviceContext single = records_[0];
    ASSERT_EQ(OpenDevice(&single), kDeviceOk);
    EXPECT_EQ(single.dwSlotIndex, 0u);
    EXPECT_EQ(single.dwDeviceVersion, 0x20001u);
    output_.assign(4, 0);
    const std::uint8_t input[] = {0x42};
    ASSERT_EQ(ExecuteFile(&single, "ECHO", input, 1, output_.data(), 4, &length_), kDeviceOk);
    EXPECT_EQ(output_[0], 0x42);
    EXPECT_EQ(CloseDevice(&single), kDeviceOk);
}

// Close succeeds and clears the handle even though the server no longer answers.
TEST_F(SessionTest, CloseReleasesTheSessionWhenTheServerIsGone) {
    sim_.Stop();
    EXPECT_EQ(CloseDevice(&records_[0]), kDeviceOk);
    EXPECT_EQ(records_[0].dwHandle, 0u);
}

// Record 1 gets a session of its own, with a handle different from record 0's.
TEST_F(SessionTest, SecondDeviceOpensOnItsOwnConnection) {
    ASSERT_EQ(OpenDevice(&records_[1]), kDeviceOk);
    EXPECT_NE(records_[1].dwHandle, records_[0].dwHandle);
    output_.assign(4, 0);
    const std::uint8_t input[] = {0x24};
    EXPECT_EQ(ExecuteFile(&records_[1], "ECHO", input, 1, output_.data(), 4, &length_), kDeviceOk);
    EXPECT_EQ(output_[0], 0x24);
    // The file 0258 gives the status 0x6A82, the same as MISS in the status cases.
    EXPECT_EQ(ExecuteFile(&records_[1], "0258", input, 1, output_.data(), 4, &length_), 0x6A82u);
    EXPECT_EQ(CloseDevice(&records_[1]), kDeviceOk);
}

}  // namespace
}  // namespace deviceapi::test
