/*
 * Exercises the trace log through its public calls, with the clock fixed so every timestamp prefix
 * is known in advance. Each test switches tracing on, sets a level and writes through TraceWrite,
 * then compares TraceLog's text or checks trace.log under dir_. Assertion boxes are driven by a
 * prompt handler that records the request and returns a chosen answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/common/debug_log_clock.h"
#include "deviceapi/tests/test_support.h"
#include "platform/prompt.h"

namespace deviceapi::test {
namespace {

// Returns the same time on every call; the last field shows as the three-digit fraction .007 in
// the prefix.
TraceTime FixedTime() {
    return {2007, 3, 5, 9, 4, 3, 7};
}

class TraceLogTest : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        SetTraceClock(&FixedTime);
    }
    void TearDown() override {
        // Without this the next test would still read the fixed clock and call a handler that may
        // hold references to locals of a finished test.
        SetTraceClock(nullptr);
        platform::SetPromptHandler({});
        WorkDirTest::TearDown();
    }
};

TEST_F(TraceLogTest, LineHasTimestampPrefixAndLineEnd) {
    SetTraceEnabled(1);
    SetTraceLevel(4);
    // %08X pads 0x324 to eight hex digits and %d keeps the sign; the string argument passes
    // through byte for byte.
    TraceWrite(4, "open %s 0x%08X %d", "设备", 0x324u, -5);
    EXPECT_EQ(TraceLog(), "[2007/03/05 09:04:03.007]Kestrin: open 设备 0x00000324 -5\r\n");
}

TEST_F(TraceLogTest, LevelGating) {
    SetTraceEnabled(1);
    // A message is written when its level is at most the threshold: at 0 only level 0 passes, and
    // at 4 level 5 is dropped.
    SetTraceLevel(0);
    TraceWrite(0, "zero");
    TraceWrite(1, "one");
    SetTraceLevel(4);
    TraceWrite(4, "four");
    TraceWrite(5, "five");
    const std::string log = TraceLog();
    EXPECT_NE(log.find("zero"), std::string::npos);
    EXPECT_EQ(log.find("one"), std::string::npos);
    EXPECT_NE(log.find("four"), std::string::npos);
    EXPECT_EQ(log.find("five"), std::string::npos);
}

TEST_F(TraceLogTest, SwitchOffWritesNothingAsTheConsoleStartsUp) {
    // With tracing off no file is created at any level. The results fit each setter returning the
    // value it replaces: the second SetTraceEnabled(1) returns the 1 the first one set.
    EXPECT_EQ(ResetTrace(7, 0), 0u);
    EXPECT_EQ(SetTraceLevel(4), 0u);
    TraceWrite(0, "anything");
    TraceWrite(4, "anything");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/trace.log"));
    EXPECT_EQ(SetTraceEnabled(1), 0);
    EXPECT_EQ(SetTraceEnabled(1), 1);
    EXPECT_EQ(ResetTrace(0, 1), 0u);
    EXPECT_EQ(SetTraceLevel(2), 0u);  // ResetTrace cleared the threshold
}

TEST_F(TraceLogTest, FlagCharacters) {
    SetTraceEnabled(1);
    SetTraceLevel(4);
    // From the expected text: a leading backquote drops the tag after the timestamp, a tilde drops
    // the line end (in either order), and an exclamation mark puts a BEL in place of the
    // timestamp.
    TraceWrite(4, "`~first");
    TraceWrite(4, "~`second");
    TraceWrite(4, "`third");
    TraceWrite(4, "!break");  // no debugger attached: nothing breaks
    EXPECT_EQ(TraceLog(),
              "[2007/03/05 09:04:03.007]first[2007/03/05 09:04:03.007]second"
              "[2007/03/05 09:04:03.007]third\r\n"
              "\aKestrin: break\r\n");
}

TEST_F(TraceLogTest, LongLineIsCutToTheBufferKeepingItsEnd) {
    SetTraceEnabled(1);
    SetTraceLevel(4);
    const std::string message(400, 'x');
    TraceWrite(4, "%s", message.c_str());
    // The prefix is 34 bytes, so 211 y's make 245; each of these characters is three bytes in
    // UTF-8, two make 251 and the line end 253, while a third would reach 256.
    TraceWrite(4, "%s", (std::string(211, 'y') + "设设设设").c_str());
    const std::string log = TraceLog();
    const auto first = log.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 2, 255u);  // the whole line within the 256-byte buffer
    // Cut at a whole character: a third "设" would need one byte more.
    EXPECT_EQ(log.substr(first + 2),
              "[2007/03/05 09:04:03.007]Kestrin: " + std::string(211, 'y') + "设设\r\n");
}

TEST_F(TraceLogTest, AssertionBoxAnswers) {
    std::string text, caption;
    platform::PromptAnswer answer = platform::PromptAnswer::kIgnore;
    platform::SetPromptHandler([&](const platform::PromptRequest& request) {
        EXPECT_EQ(request.kind, platform::PromptKind::kAbortRetryIgnore);
        text = request.text;
        caption = request.caption;
        return answer;
    });
    // Ignore gives 1 and Retry 0; the file name and line are placed into the box text.
    EXPECT_EQ(AssertionBox("netcomm", 42), 1);
    EXPECT_EQ(text, "Assertion failed in file netcomm, line 42.  [Press RETRY to debug.]");
    EXPECT_EQ(caption, "Assertion Failed");
    answer = platform::PromptAnswer::kRetry;
    EXPECT_EQ(AssertionBox("orvik4", 7), 0);
}

TEST_F(TraceLogTest, AbortEndsTheProcess) {
    EXPECT_EXIT(
        {
            platform::SetPromptHandler(
                [](const platform::PromptRequest&) { return platform::PromptAnswer::kAbort; });
            AssertionBox("DebugLog", 1);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Good Bye");
}

TEST_F(TraceLogTest, UnwritableLogRaisesTheAssertionBox) {
    // A directory in the log's place makes the open fail, which raises the box naming DebugLog.
    std::filesystem::create_directory(dir_ + "/trace.log");  // cannot be opened as a file
    std::string text;
    platform::SetPromptHandler([&](const platform::PromptRequest& request) {
        text = request.text;
        return platform::PromptAnswer::kIgnore;
    });
    SetTraceEnabled(1);
    TraceWrite(0, "lost");
    EXPECT_NE(text.find("in file DebugLog"), std::string::npos);
}

TEST_F(TraceLogTest, CreatedReadableByItsOwnerOnly) {
    SetTraceEnabled(1);
    TraceWrite(0, "input 0102");
    const auto permissions = std::filesystem::status(dir_ + "/trace.log").permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(TraceLogTest, SymbolicLinkIsNotFollowed) {
    std::ofstream(dir_ + "/elsewhere") << "kept\n";
    std::filesystem::create_symlink(dir_ + "/elsewhere", dir_ + "/trace.log");
    bool asked = false;
    platform::SetPromptHandler([&](const platform::PromptRequest&) {
        asked = true;
        return platform::PromptAnswer::kIgnore;
    });
    SetTraceEnabled(1);
    TraceWrite(0, "secret");
    EXPECT_TRUE(asked);  // as for any log that cannot be written
    std::ifstream in(dir_ + "/elsewhere");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "kept\n");
}

}  // namespace
}  // namespace deviceapi::test
