/*
 * Tests how ParseExecuteScript splits a script into steps with their line numbers and reports
 * problems per line, and also tests CheckParameterDigits and TextOnWire, using the execute page's
 * message texts.
 */
#include "testconsole/core/execute_script.h"

#include <gtest/gtest.h>

#include <string>

#include "testconsole/core/execute_messages.h"

namespace testconsole::test {
namespace {

const std::string kParametersNotHex =
    "输入参数只能是十六进制数字（0-9、A-F、a-f），$…$ 与 @…@ 之间除外";
const std::string kParametersWithNul = "输入参数中不能含有零字符（NUL）";

using namespace std::string_literals;

TEST(ExecuteScript, StepsWithTheirLineNumbers) {
    const ExecuteScript script = ParseExecuteScript(
        "\xEF\xBB\xBF# a comment\n"
        "ECHO 0102\r\n"
        "\n"
        "   \t\n"
        "  # indented comment\n"
        "\tNOEX\n"
        "0001   $Hi there$0A@skip me@  \n"
        "文件 ff");
    ASSERT_TRUE(script.problems.empty());
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].line, 2u);
    EXPECT_EQ(script.steps[0].fileName, "ECHO");
    EXPECT_EQ(script.steps[0].parameters, "0102");
    EXPECT_EQ(script.steps[1].line, 6u);
    EXPECT_EQ(script.steps[1].fileName, "NOEX");
    EXPECT_EQ(script.steps[1].parameters, "");
    EXPECT_EQ(script.steps[2].parameters, "$Hi there$0A@skip me@");
    EXPECT_EQ(script.steps[3].line, 8u);
    EXPECT_EQ(script.steps[3].fileName, "文件");  // four bytes in code page 936
}

struct BadLine {
    std::string text;
    std::string message;
};

class ExecuteScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ExecuteScriptBadLine, IsReportedWithItsNumberAndThePagesMessage) {
    const ExecuteScript script =
        ParseExecuteScript("ECHO 01\n\n" + GetParam().text + "\nECHO 02\n");
    ASSERT_EQ(script.problems.size(), 1u);
    EXPECT_EQ(script.problems[0].line, 3u);
    EXPECT_EQ(script.problems[0].message, GetParam().message);
}

// The "s" suffix keeps the embedded NUL in the string, where a plain literal would cut it off. A
// '#' after a step and a blank between digit pairs are both refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExecuteScriptBadLine,
    ::testing::Values(
        BadLine{"ECH 01", "输入的文件格式不正确"}, BadLine{"ECHOS 01", "输入的文件格式不正确"},
        BadLine{"ECHO GG", kParametersNotHex}, BadLine{"ECHO 01 # note", kParametersNotHex},
        BadLine{"ECHO 01-02", kParametersNotHex}, BadLine{"ECHO 01 02", kParametersNotHex},
        BadLine{"ECHO 0x01", kParametersNotHex}, BadLine{"ECHO $ok$ zz", kParametersNotHex},
        BadLine{"ECHO " + std::string(1025, 'A'), "输入参数太长"},
        // A NUL would end the name or the input early on the way to the device.
        BadLine{"EC\0O 01"s, "输入的文件格式不正确"}, BadLine{"ECHO $a\0b$"s, kParametersWithNul},
        BadLine{"ECHO @\0@01"s, kParametersWithNul}, BadLine{"ECHO 01\0"s, kParametersWithNul}));

TEST(ExecuteScript, EveryBadLineIsReported) {
    const ExecuteScript script = ParseExecuteScript("AB 01\nECHO 01\nECHO XY\n");
    ASSERT_EQ(script.problems.size(), 2u);
    EXPECT_EQ(script.problems[0].line, 1u);
    EXPECT_EQ(script.problems[1].line, 3u);
    EXPECT_TRUE(ParseExecuteScript("").steps.empty());
    EXPECT_TRUE(ParseExecuteScript("# only\n\n").problems.empty());
}

// '@' inside "$...$" and '$' inside "@...@" are plain characters, an unclosed literal is accepted,
// and only the characters outside both must be digits.
TEST(CheckParameterDigits, DigitsOutsideLiteralsAndSkips) {
    EXPECT_EQ(CheckParameterDigits(""), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckParameterDigits("0123456789abcdefABCDEF"), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckParameterDigits("$any thing@$01"), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckParameterDigits("@any $ thing@01"), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckParameterDigits("$open to the end"), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckParameterDigits("GG"), ExecuteRequestError::kParametersNotHex);
    EXPECT_EQ(CheckParameterDigits("01 02"), ExecuteRequestError::kParametersNotHex);
    EXPECT_EQ(CheckParameterDigits("$a$ 7"), ExecuteRequestError::kParametersNotHex);
    EXPECT_EQ(ExecuteRequestMessage(ExecuteRequestError::kParametersNotHex), kParametersNotHex);
}

// The four-byte expectation is the name's code page 936 form; text that is not valid UTF-8 passes
// through unchanged.
TEST(TextOnWire, CodePage936) {
    EXPECT_EQ(TextOnWire("ECHO"), "ECHO");
    EXPECT_EQ(TextOnWire("文件"), "\xCE\xC4\xBC\xFE");
    EXPECT_EQ(TextOnWire("\xFF\xFE"), "\xFF\xFE");  // not UTF-8: byte for byte
}

}  // namespace
}  // namespace testconsole::test
