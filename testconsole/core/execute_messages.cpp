#include "testconsole/core/execute_messages.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/hex_digit.h"
#include "testconsole/core/hex_text.h"

namespace testconsole {
namespace {

std::string Format(const char* format, std::uint32_t value) {
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::string TextOnWire(std::string_view text) {
    // ASCII is the same in both: no conversion needed.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(text);
    }
    auto converted = platform::Utf8ToCp936(text);
    return converted ? *converted : std::string(text);
}

ExecuteRequestError CheckParameterDigits(std::string_view parameters) {
    // The same walk as HexTextToBytes: "@" toggles skipping outside a
    // literal, "$" toggles a literal outside a skip.
    bool literal = false, skipping = false;
    for (const char c : parameters) {
        if (c == '@' && !literal) {
            skipping = !skipping;
        } else if (skipping || (c != '$' && literal)) {
            continue;
        } else if (c == '$') {
            literal = !literal;
        } else if (platform::HexDigitValue(c) < 0) {
            return ExecuteRequestError::ParametersNotHex;
        }
    }
    return ExecuteRequestError::None;
}

ExecuteRequestError CheckExecuteRequest(std::string_view fileName, std::string_view parameters) {
    if (TextOnWire(fileName).size() != 4)
        return ExecuteRequestError::BadFileName;
    if (TextOnWire(parameters).size() > kMaxParameterText)
        return ExecuteRequestError::ParametersTooLong;
    return ExecuteRequestError::None;
}

std::string ExecuteRequestMessage(ExecuteRequestError error) {
    switch (error) {
        case ExecuteRequestError::BadFileName:
            return kTextBadFileName;
        case ExecuteRequestError::ParametersTooLong:
            return kTextParametersTooLong;
        case ExecuteRequestError::ParametersNotHex:
            return kTextParametersNotHex;
        case ExecuteRequestError::None:
            break;
    }
    return {};
}

std::vector<std::uint8_t> ParameterInput(std::string_view parameters) {
    const std::string text = TextOnWire(parameters);
    std::vector<std::uint8_t> input((text.size() + 1) / 2);
    HexTextToBytes(input.data(), text.c_str(), input.size());
    return input;
}

std::string ExecuteStatusMessage(std::uint32_t status, std::string_view fileName) {
    switch (status) {
        case kStatusNotExecutable:
            return "该文件不是可执行文件";  // 108
        case kStatusCommunication:
            return "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误";  // 109
        case kStatusOverrun:
            return "卡片程序越界";  // 110
        case kStatusFileMissing:
            return std::string(fileName) + "文件不存在";  // 111
        default:
            return Format(
                "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x%08X。",
                status);  // 112
    }
}

std::string ConnectFailedMessage(std::uint32_t code) {
    return Format(kTextConnectFailedFormat, code);
}

}  // namespace testconsole
