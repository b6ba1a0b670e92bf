#pragma once
// The test console's string table, keyed by resource id.
#include <QString>

namespace testconsole {

namespace ids {
inline constexpr int kAboutMenu = 101;
inline constexpr int kNoDevice = 102;
inline constexpr int kCannotConnect = 103;
inline constexpr int kTitle = 104;
inline constexpr int kNoNetworkDevice = 105;
inline constexpr int kBadFileName = 106;
inline constexpr int kParametersTooLong = 107;
inline constexpr int kNotExecutable = 108;
inline constexpr int kCommunicationError = 109;
inline constexpr int kProgramOverrun = 110;
inline constexpr int kFileMissing = 111;
inline constexpr int kExecuteFailed = 112;
inline constexpr int kResultTooLong = 113;
inline constexpr int kNotFourBytes = 114;
}  // namespace ids

// The text of a string resource; empty for an id the table lacks.
QString LoadString(int id);

}  // namespace testconsole
