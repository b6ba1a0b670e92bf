/*
 * Checks an execute request's file name and parameter text, and turns request errors and device
 * statuses into messages from the string table. Lengths are counted on the code page 936 form from
 * TextOnWire, so the checks and ParameterInput see the same bytes that go to the device. The two
 * checks are separate: ParseExecuteScript runs CheckParameterDigits only when CheckExecuteRequest
 * passes.
 */
#include "testconsole/core/execute_messages.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/hex_digit.h"
#include "resources/testconsole/string_table.h"
#include "testconsole/core/hex_text.h"

namespace testconsole {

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
    // Example "01$h@$@x$@0A": "01" are digits; "$" opens a literal in which "@" is plain, "$"
    // closes it; "@" starts a skip in which "$" is plain, "@" ends it; "0A" are digits, so the
    // result is None. An unclosed "$" or "@" leaves the rest unchecked.
    for (const char c : parameters) {
        if (c == '@' && !literal) {
            skipping = !skipping;
        } else if (skipping || (c != '$' && literal)) {
            continue;
        } else if (c == '$') {
            literal = !literal;
        } else if (platform::HexDigitValue(c) < 0) {
            return ExecuteRequestError::kParametersNotHex;
        }
    }
    return ExecuteRequestError::kNone;
}

ExecuteRequestError CheckExecuteRequest(std::string_view fileName, std::string_view parameters) {
    constexpr char kNul = '\0';
    // Counts converted bytes: "0001" is 4 bytes, and two common Chinese characters are also 4
    // bytes in code page 936 (6 in UTF-8), so both pass.
    if (TextOnWire(fileName).size() != 4 || fileName.find(kNul) != std::string_view::npos)
        return ExecuteRequestError::kBadFileName;
    // The limit applies to bytes after conversion, so 600 Chinese characters (1200 bytes) fail
    // while 600 digits pass.
    if (TextOnWire(parameters).size() > kMaxParameterText)
        return ExecuteRequestError::kParametersTooLong;
    if (parameters.find(kNul) != std::string_view::npos)
        return ExecuteRequestError::kParametersWithNul;
    return ExecuteRequestError::kNone;
}

std::string ExecuteRequestMessage(ExecuteRequestError error) {
    switch (error) {
        case ExecuteRequestError::kBadFileName:
            return LoadText(strings::kBadFileName);
        case ExecuteRequestError::kParametersTooLong:
            return LoadText(strings::kParametersTooLong);
        case ExecuteRequestError::kParametersNotHex:
            return LoadText(strings::kParametersNotHex);
        case ExecuteRequestError::kParametersWithNul:
            return LoadText(strings::kParametersWithNul);
        case ExecuteRequestError::kNone:
            break;
    }
    return {};
}

std::vector<std::uint8_t> ParameterInput(std::string_view parameters) {
    const std::string text = TextOnWire(parameters);
    // Two digits per byte, rounded up: "0102" gives 2 bytes, and "abc" also gives 2.
    std::vector<std::uint8_t> input((text.size() + 1) / 2);
    HexTextToBytes(input.data(), text.c_str(), input.size());
    return input;
}

std::string ExecuteStatusMessage(std::uint32_t status, std::string_view fileName) {
    std::string message;
    // For example, 0x6A82 with file "0001" gives the file-missing text naming "0001", followed by
    // string 272 showing 0x00006A82.
    switch (status) {
        case kStatusNotExecutable:
            message = LoadText(strings::kNotExecutable);
            break;
        case kStatusCommunication:
            message = LoadText(strings::kCommunicationError);
            break;
        case kStatusOverrun:
            message = LoadText(strings::kProgramOverrun);
            break;
        case kStatusFileMissing:
            message = LoadTextWithName(strings::kFileMissing, std::string(fileName));
            break;
        default:
            // Names the status already.
            return LoadTextWithCode(strings::kExecuteFailed, status);
    }
    // The status word, for the card's documentation and a search.
    return message + LoadTextWithCode(strings::kStatusWord, status);
}

std::string ReconnectHint(std::uint32_t status) {
    switch (status) {
        case kStatusTimedOut:
            return LoadText(strings::kTimedOutHint);
        case kStatusConnectionLost:
            return LoadText(strings::kConnectionLostHint);
        default:
            return {};
    }
}

std::string ConnectFailedMessage(std::uint32_t code) {
    return LoadTextWithCode(strings::kCannotConnect, code);
}

}  // namespace testconsole
