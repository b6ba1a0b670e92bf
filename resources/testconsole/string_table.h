#pragma once
// The test console's string table: every text the user sees, defined once
// with its Chinese source and keyed by resource id. 101 to 114 keep the ids
// of the Windows program's string table; the texts it kept in its dialogs
// and code follow from 200, those of trelvikctl from 300.
#include <cstdint>
#include <string>

#include "platform/text.h"

namespace testconsole {

namespace strings {
inline constexpr int kAboutMenu = 101;
inline constexpr int kNoDevice = 102;
inline constexpr int kCannotConnect = 103;  // %08X: the result code
inline constexpr int kTitle = 104;
inline constexpr int kNoNetworkDevice = 105;
inline constexpr int kBadFileName = 106;
inline constexpr int kParametersTooLong = 107;
inline constexpr int kNotExecutable = 108;
inline constexpr int kCommunicationError = 109;
inline constexpr int kProgramOverrun = 110;
inline constexpr int kFileMissing = 111;    // %s: the file name
inline constexpr int kExecuteFailed = 112;  // %08X: the status
inline constexpr int kResultTooLong = 113;
inline constexpr int kNotFourBytes = 114;

inline constexpr int kErrorCaption = 200;
inline constexpr int kEnterNumber = 201;
inline constexpr int kFolderCaption = 202;
inline constexpr int kCaptionBarTitle = 203;
inline constexpr int kExplanation = 204;
inline constexpr int kConnecting = 205;
inline constexpr int kExecuteItem = 206;
inline constexpr int kReconnectItem = 207;
inline constexpr int kReconnected = 208;
inline constexpr int kReconnectFailed = 209;
inline constexpr int kVersion20 = 210;
inline constexpr int kVersion21 = 211;
inline constexpr int kVersion22 = 212;
inline constexpr int kVersion23 = 213;
inline constexpr int kVersion30 = 214;
inline constexpr int kSiteInvitation = 215;
inline constexpr int kMailInvitation = 216;
inline constexpr int kAboutTitle = 217;
inline constexpr int kAboutVersion = 218;
inline constexpr int kOk = 219;
inline constexpr int kFileNameLabel = 220;
inline constexpr int kExecuteButton = 221;
inline constexpr int kConverterGroup = 222;
inline constexpr int kFloatToString = 223;
inline constexpr int kStringToFloat = 224;
inline constexpr int kParametersLabel = 225;
inline constexpr int kResultTitle = 226;
inline constexpr int kResultLengthLabel = 227;
inline constexpr int kCloseButton = 228;
inline constexpr int kResultLabel = 229;
inline constexpr int kOverrunResultLabel = 230;
// What the console adds beyond the Windows program's texts.
inline constexpr int kTimedOutHint = 231;
inline constexpr int kConnectionLostHint = 232;
inline constexpr int kTitleDevice = 233;  // %s: the open device's identifier
inline constexpr int kDevicesLabel = 234;
inline constexpr int kSlotColumn = 235;
inline constexpr int kVersionColumn = 236;
inline constexpr int kIdentifierColumn = 237;
inline constexpr int kServerColumn = 238;
inline constexpr int kOpenChosenDevice = 239;
inline constexpr int kRecentButton = 240;
inline constexpr int kRunScriptButton = 241;
inline constexpr int kScriptTitle = 242;  // %s: the script's file name
inline constexpr int kOutcomeColumn = 243;
inline constexpr int kMessageColumn = 244;
inline constexpr int kSaveAsButton = 245;
inline constexpr int kScriptFiles = 246;
inline constexpr int kTextFiles = 247;
inline constexpr int kAllFiles = 248;
inline constexpr int kCannotReadFile = 249;  // %s: the file name
inline constexpr int kCannotSaveFile = 250;  // %s: the file name
inline constexpr int kBytesViewLabel = 251;
inline constexpr int kCopyButton = 252;
inline constexpr int kScriptNotRun = 253;
inline constexpr int kNoHistory = 254;
inline constexpr int kParametersWithNul = 255;
inline constexpr int kStatusConnecting = 256;
inline constexpr int kStatusExecuting = 257;  // %s: the file name
inline constexpr int kMustReconnect = 258;
inline constexpr int kScriptProgress = 259;        // %u: the line in hand, %u: the last line
inline constexpr int kScriptSummary = 260;         // %u ran, %u lines, %u failed
inline constexpr int kScriptStoppedSummary = 261;  // the same, after 停止
inline constexpr int kStopButton = 262;
inline constexpr int kStopNowButton = 263;
inline constexpr int kLineColumn = 264;
inline constexpr int kFileColumn = 265;
inline constexpr int kInputColumn = 266;
inline constexpr int kStatusColumn = 267;
inline constexpr int kLengthColumn = 268;
inline constexpr int kStatusOk = 269;
inline constexpr int kStatusRunning = 270;
inline constexpr int kStatusStopped = 271;
inline constexpr int kStatusWord = 272;  // %08X: the device's status

inline constexpr int kParametersNotHex = 300;
inline constexpr int kUsage = 301;
inline constexpr int kCannotReadScript = 302;  // %s: the script's file name
inline constexpr int kConsoleHelp = 303;
}  // namespace strings

// The text of a string resource; an empty source for an id the table lacks.
platform::Text StringResource(int id);

// Its text in the user's language (UTF-8), for code without Qt.
std::string LoadText(int id);

// The same with its one field filled in: "%s" with a name, "%08X" with a
// code as 8 hexadecimal digits. A translation whose conversions differ from
// the source's is not used, so it can never make the format read past them.
std::string LoadTextWithName(int id, const std::string& name);
std::string LoadTextWithCode(int id, std::uint32_t code);

}  // namespace testconsole
