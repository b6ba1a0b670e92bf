/*
 * Tests the execute page's checks of a request and its status texts, with the messages the page
 * shows as the expected values.
 */
#include "testconsole/core/execute_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace testconsole::test {
namespace {

// The length is counted in code page 936 bytes, not in the UTF-8 bytes of the source, so a name of
// two characters that is six bytes in UTF-8 passes.
TEST(CheckExecuteRequest, FileNameMustBeFourBytes) {
    EXPECT_EQ(CheckExecuteRequest("0001", ""), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckExecuteRequest("001", ""), ExecuteRequestError::kBadFileName);
    EXPECT_EQ(CheckExecuteRequest("00001", ""), ExecuteRequestError::kBadFileName);
    EXPECT_EQ(CheckExecuteRequest("", ""), ExecuteRequestError::kBadFileName);
    // Two Chinese characters are four bytes in code page 936.
    EXPECT_EQ(CheckExecuteRequest("文件", ""), ExecuteRequestError::kNone);
    EXPECT_EQ(ExecuteRequestMessage(ExecuteRequestError::kBadFileName), "输入的文件格式不正确");
}

TEST(CheckExecuteRequest, ParametersUpTo1024Characters) {
    EXPECT_EQ(CheckExecuteRequest("0001", std::string(1024, 'A')), ExecuteRequestError::kNone);
    EXPECT_EQ(CheckExecuteRequest("0001", std::string(1025, 'A')),
              ExecuteRequestError::kParametersTooLong);
    EXPECT_EQ(ExecuteRequestMessage(ExecuteRequestError::kParametersTooLong), "输入参数太长");
    EXPECT_EQ(ExecuteRequestMessage(ExecuteRequestError::kNone), "");
}

// "01 02" has five characters and so gets three bytes: the blank ends 0x01, "02" gives the second
// byte and the third stays zero; 1024 characters give 512 bytes.
TEST(ParameterInput, LengthIsHalfTheTextRoundedUp) {
    EXPECT_EQ(ParameterInput("ABC"), (std::vector<std::uint8_t>{0xAB, 0x0C}));
    EXPECT_EQ(ParameterInput("01 02"), (std::vector<std::uint8_t>{0x01, 0x02, 0x00}));
    EXPECT_TRUE(ParameterInput("").empty());
    EXPECT_EQ(ParameterInput(std::string(1024, 'F')).size(), 512u);
}

// Statuses are shown as eight hexadecimal digits, so decimal 804 appears as 0x00000324 and 774 as
// 0x00000306; the 0x6A82 text starts with the file name.
TEST(ExecuteStatusMessage, NamedStatusesAndTheRest) {
    EXPECT_EQ(ExecuteStatusMessage(0x6981, "0001"), "该文件不是可执行文件（状态 0x00006981）");
    EXPECT_EQ(ExecuteStatusMessage(3, "0001"),
              "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误（状态 0x00000003）");
    EXPECT_EQ(ExecuteStatusMessage(0x10000, "0001"), "卡片程序越界（状态 0x00010000）");
    EXPECT_EQ(ExecuteStatusMessage(0x6A82, "A001"), "A001文件不存在（状态 0x00006A82）");
    EXPECT_EQ(ExecuteStatusMessage(804, "0001"),
              "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x00000324。");
    EXPECT_TRUE(IsOverrunStatus(0x10000));
    EXPECT_FALSE(IsOverrunStatus(0x6981));
    EXPECT_EQ(ConnectFailedMessage(774), "无法连接设备，返回错误值为0x00000306");
}

// 0x324 and 0x306 are the statuses 804 and 774 above; the loop checks that the other statuses,
// zero and the overrun status included, get no hint.
TEST(ReconnectHint, OnlyForATimeOutOrALostConnection) {
    EXPECT_EQ(ReconnectHint(0x324), "设备的应答超时，连接已断开。请点击“重新连接”重新打开设备。");
    EXPECT_EQ(ReconnectHint(0x306), "与设备的连接已断开。请点击“重新连接”重新打开设备。");
    for (std::uint32_t status : {0u, 2u, 3u, 0x6981u, 0x10000u})
        EXPECT_EQ(ReconnectHint(status), "") << status;
}

}  // namespace
}  // namespace testconsole::test
