#pragma once
// The test console's dialog layouts, in dialog units.
#include "platform/ui/dialog_template.h"

namespace testconsole {

// Control ids shared by the templates and the code that drives them.
namespace control {
inline constexpr int kOk = 1;
// Main dialog (102); 1043 to 1046 recur on the reconnect page and the about box.
inline constexpr int kOutBarPlace = 1002;
inline constexpr int kExplanation = 1003;
inline constexpr int kCaptionPlace = 1037;
inline constexpr int kSiteLink = 1043;
inline constexpr int kSiteLabel = 1044;
inline constexpr int kMailLink = 1045;
inline constexpr int kMailLabel = 1046;
// Execute page (110).
inline constexpr int kFileName = 1008;
inline constexpr int kExecute = 1022;
inline constexpr int kFloatValue = 1019;
inline constexpr int kFloatToString = 1016;
inline constexpr int kFloatString = 1020;
inline constexpr int kStringToFloat = 1017;
inline constexpr int kParameters = 1021;
// Reconnect page (114).
inline constexpr int kReconnectStatus = 1000;
// Result dialog (144).
inline constexpr int kResultLength = 1038;
inline constexpr int kResult = 1039;
inline constexpr int kOverrunResult = 1040;
inline constexpr int kClose = 1042;
// What the console adds to the templates, from 1050.
inline constexpr int kBytesView = 1050;  // result dialog
inline constexpr int kCopy = 1051;
inline constexpr int kSaveAs = 1052;  // result dialog and script dialog
inline constexpr int kRecent = 1053;  // execute page
inline constexpr int kRunScript = 1054;
inline constexpr int kDevices = 1055;  // reconnect page
inline constexpr int kOpenChosen = 1056;
inline constexpr int kOutcomes = 1057;      // script dialog
inline constexpr int kStatusLine = 1058;    // main dialog
inline constexpr int kScriptStatus = 1059;  // script dialog
inline constexpr int kScriptHint = 1060;
inline constexpr int kStop = 1061;
}  // namespace control

// Built when asked for, so that their texts come in the user's language.
platform::ui::DialogTemplate AboutTemplate();          // 100
platform::ui::DialogTemplate MainDialogTemplate();     // 102
platform::ui::DialogTemplate ExecutePageTemplate();    // 110
platform::ui::DialogTemplate ReconnectPageTemplate();  // 114
platform::ui::DialogTemplate ExecuteResultTemplate();  // 144
platform::ui::DialogTemplate ScriptRunTemplate();      // 150, the console's own

}  // namespace testconsole
