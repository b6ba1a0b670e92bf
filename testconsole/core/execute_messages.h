#pragma once
// What the execute page checks before a run and what it tells the user
// afterwards, shared by the test console and its command-line twin. The
// messages come from the string table, in the user's language, UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testconsole {

// Device statuses the page names.
inline constexpr std::uint32_t kStatusNotExecutable = 0x6981;
inline constexpr std::uint32_t kStatusCommunication = 3;
inline constexpr std::uint32_t kStatusOverrun = 0x10000;
inline constexpr std::uint32_t kStatusFileMissing = 0x6A82;
// What the device API reports when a session's exchange fails.
inline constexpr std::uint32_t kStatusConnectionLost = 0x306;
inline constexpr std::uint32_t kStatusTimedOut = 0x324;

inline constexpr std::size_t kMaxParameterText = 1024;  // characters
inline constexpr std::uint32_t kResultCapacity = 512;   // output bytes shown

enum class ExecuteRequestError {
    kNone,
    kBadFileName,
    kParametersTooLong,
    kParametersNotHex,
    kParametersWithNul
};

// The page's checks in its order: the file name must be exactly 4 bytes in
// code page 936, the parameter text at most 1024 bytes. Neither may hold a
// NUL, which would end it early on its way to the device.
ExecuteRequestError CheckExecuteRequest(std::string_view fileName, std::string_view parameters);

// ParametersNotHex when a character outside "$...$" and "@...@" is not a
// hexadecimal digit (the page's box lets no other be typed); None otherwise.
ExecuteRequestError CheckParameterDigits(std::string_view parameters);

// Message of string 106 or 107 (or the console's own for digits and NUL)
// for a failed check; empty for None.
std::string ExecuteRequestMessage(ExecuteRequestError error);

// The bytes of a file name or parameter text as they go to the device, in
// code page 936; text that does not convert is taken byte for byte, as the
// checks count it.
std::string TextOnWire(std::string_view text);

// Input bytes of a parameter text: (length + 1) / 2 bytes through
// HexTextToBytes, zero where the text did not fill them.
std::vector<std::uint8_t> ParameterInput(std::string_view parameters);

// Message for a non-zero status of ExecuteFile, as the page shows it, with
// the status word.
std::string ExecuteStatusMessage(std::uint32_t status, std::string_view fileName);

// The line the console adds to the message of a time-out (0x324) or a lost
// connection (0x306): what happened and that 重新连接 opens the device
// again. Empty for any other status.
std::string ReconnectHint(std::uint32_t status);

// A time-out or a lost connection ends the session: the device must be
// opened again before anything more runs on it.
inline bool EndsTheSession(std::uint32_t status) {
    return status == kStatusTimedOut || status == kStatusConnectionLost;
}

// An out-of-bounds program's output is still shown in the result dialog.
inline bool IsOverrunStatus(std::uint32_t status) {
    return status == kStatusOverrun;
}

// String 103 with the code.
std::string ConnectFailedMessage(std::uint32_t code);

}  // namespace testconsole
