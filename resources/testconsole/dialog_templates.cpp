/*
 * Builds each of the test console's dialog templates as a value: its number, title, font face and
 * size, dimensions and list of controls. Texts come from LoadString on every call, and the site
 * and mail links take theirs from links. Controls the code drives use ids from the control
 * namespace, while plain labels, the icon and the group box take -1. Several ids recur across
 * templates, such as kSiteLink, kClose and kSaveAs.
 */
#include "resources/testconsole/dialog_templates.h"

#include "resources/testconsole/link_targets.h"
#include "resources/testconsole/load_string.h"

namespace testconsole {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;
namespace style = platform::ui::style;

// The version and site lines start at x 44, right of the 20-unit icon placed at 11, and OK ends at
// 249 + 50 = 299, leaving 7 units of the 306 width.
DialogTemplate AboutTemplate() {
    // The site line joins the maker's name and the site text, two spaces apart, through the
    // two-argument arg filling %1 and %2.
    return {
        100,
        LoadString(strings::kAboutTitle),
        "宋体",
        9,
        306,
        56,
        {
            {-1, ControlKind::kStaticIcon, "", 11, 14, 20, 20},
            {-1, ControlKind::kStatic, LoadString(strings::kAboutVersion), 44, 12, 190, 9},
            {control::kSiteLink, ControlKind::kStatic,
             QStringLiteral("%1  %2").arg(links::kMakerName, links::kSiteText), 44, 30, 190, 9},
            {control::kOk, ControlKind::kDefPushButton, LoadString(strings::kOk), 249, 7, 50, 14},
        }};
}

// The out bar place spans x 7 to 75, where the explanation begins, and the caption place, the
// explanation and the status line all end at 291 (76 + 215, 75 + 216, 7 + 284).
DialogTemplate MainDialogTemplate() {
    // The status line at y 252 lies below the explanation, which ends at 30 + 218 = 248, and the
    // site and mail controls sit inside the explanation's area; the empty title is shared with the
    // pages.
    return {102,
            "",
            "宋体",
            9,
            298,
            265,
            {
                {control::kOutBarPlace, ControlKind::kStatic, "", 7, 7, 68, 241},
                {control::kCaptionPlace, ControlKind::kStatic, "", 76, 7, 215, 18},
                {control::kExplanation, ControlKind::kStatic, "", 75, 30, 216, 218},
                {control::kSiteLabel, ControlKind::kStatic, LoadString(strings::kSiteInvitation),
                 99, 193, 165, 9},
                {control::kSiteLink, ControlKind::kStatic, links::kSiteText, 101, 206, 163, 9},
                {control::kMailLabel, ControlKind::kStatic, LoadString(strings::kMailInvitation),
                 101, 217, 47, 9},
                {control::kMailLink, ControlKind::kStatic, links::kMailText, 149, 217, 110, 9},
                // Beyond the Windows program: what the device is doing.
                {control::kStatusLine, ControlKind::kStatic, "", 7, 252, 284, 9},
            }};
}

// Run Script ends at 138 + 60 = 198, the right edge of the parameters box (18 + 180), and Recent
// shares that box's left edge at 18.
DialogTemplate ExecutePageTemplate() {
    // The group box spans y 92 to 149 and encloses the float value and float string edits with
    // their two buttons.
    return {110,
            "",
            "MS Sans Serif",
            8,
            222,
            339,
            {
                {-1, ControlKind::kStatic, LoadString(strings::kFileNameLabel), 19, 47, 72, 8},
                {control::kFileName, ControlKind::kEdit, "", 18, 59, 127, 14},
                {control::kExecute, ControlKind::kDefPushButton,
                 LoadString(strings::kExecuteButton), 155, 61, 50, 14},
                {-1, ControlKind::kGroupBox, LoadString(strings::kConverterGroup), 18, 92, 184, 57},
                {control::kFloatValue, ControlKind::kEdit, "", 27, 105, 93, 14},
                {control::kFloatToString, ControlKind::kPushButton,
                 LoadString(strings::kFloatToString), 135, 104, 54, 14},
                {control::kFloatString, ControlKind::kEdit, "", 27, 127, 93, 14},
                {control::kStringToFloat, ControlKind::kPushButton,
                 LoadString(strings::kStringToFloat), 135, 127, 54, 14},
                {-1, ControlKind::kStatic, LoadString(strings::kParametersLabel), 19, 154, 72, 8},
                {control::kParameters, ControlKind::kMultiLineEdit, "", 18, 167, 180, 31},
                // Beyond the Windows program: earlier runs and scripts.
                {control::kRecent, ControlKind::kPushButton, LoadString(strings::kRecentButton), 18,
                 205, 60, 14},
                {control::kRunScript, ControlKind::kPushButton,
                 LoadString(strings::kRunScriptButton), 138, 205, 60, 14},
            }};
}

// The device tree and the open-chosen button both end at x 206 (16 + 190 and 136 + 70), and the
// button at y 80 sits just above the tree, which starts at 95.
DialogTemplate ReconnectPageTemplate() {
    // The status control starts out showing the reconnect-failed text, and the site and mail lines
    // here are 10 units high against 9 in the main dialog.
    return {114,
            "",
            "MS Sans Serif",
            8,
            222,
            339,
            {
                {control::kReconnectStatus, ControlKind::kStatic,
                 LoadString(strings::kReconnectFailed), 56, 60, 85, 16},
                // Beyond the Windows program: the devices found, to open another.
                {-1, ControlKind::kStatic, LoadString(strings::kDevicesLabel), 16, 84, 100, 8},
                {control::kOpenChosen, ControlKind::kPushButton,
                 LoadString(strings::kOpenChosenDevice), 136, 80, 70, 13},
                {control::kDevices, ControlKind::kTreeView, "", 16, 95, 190, 50},
                {control::kSiteLabel, ControlKind::kStatic, LoadString(strings::kSiteInvitation),
                 29, 149, 165, 10},
                {control::kSiteLink, ControlKind::kStatic, links::kSiteText, 31, 163, 163, 10},
                {control::kMailLabel, ControlKind::kStatic, LoadString(strings::kMailInvitation),
                 31, 175, 47, 10},
                {control::kMailLink, ControlKind::kStatic, links::kMailText, 79, 174, 110, 10},
            }};
}

// The length, result, overrun and bytes edits all carry style::kReadOnly.
DialogTemplate ExecuteResultTemplate() {
    // Close ends at 177 + 32 = 209, and so do Save As (165 + 44) and the bytes view (17 + 192);
    // Copy ends at 115 + 44 = 159.
    return {
        144,
        LoadString(strings::kResultTitle),
        "MS Sans Serif",
        8,
        222,
        260,
        {
            {-1, ControlKind::kStatic, LoadString(strings::kResultLengthLabel), 17, 14, 100, 8},
            {control::kResultLength, ControlKind::kEdit, "", 17, 25, 154, 14, style::kReadOnly},
            {control::kClose, ControlKind::kDefPushButton, LoadString(strings::kCloseButton), 177,
             25, 32, 14},
            {-1, ControlKind::kStatic, LoadString(strings::kResultLabel), 17, 44, 100, 8},
            {control::kResult, ControlKind::kMultiLineEdit, "", 17, 55, 154, 35, style::kReadOnly},
            {-1, ControlKind::kStatic, LoadString(strings::kOverrunResultLabel), 17, 96, 100, 8},
            {control::kOverrunResult, ControlKind::kMultiLineEdit, "", 17, 107, 154, 14,
             style::kReadOnly},
            // Below the boxes of the Windows program: the bytes with their
            // offsets and as text, to copy or save.
            {-1, ControlKind::kStatic, LoadString(strings::kBytesViewLabel), 17, 126, 192, 8},
            {control::kBytesView, ControlKind::kMultiLineEdit, "", 17, 137, 192, 96,
             style::kReadOnly},
            {control::kCopy, ControlKind::kPushButton, LoadString(strings::kCopyButton), 115, 239,
             44, 14},
            {control::kSaveAs, ControlKind::kPushButton, LoadString(strings::kSaveAsButton), 165,
             239, 44, 14},
        }};
}

// Close ends at 249 + 44 = 293, the right edge of the status line, hint and outcome tree (7 +
// 286), leaving 7 units on each side of the 300 width.
DialogTemplate ScriptRunTemplate() {
    // The outcome tree fills y 37 to 194 above the button row at 201, and Save As here is 48 wide
    // against 44 in the result dialog.
    return {150,
            "",
            "MS Sans Serif",
            8,
            300,
            222,
            {
                {control::kScriptStatus, ControlKind::kStatic, "", 7, 7, 286, 9},
                {control::kScriptHint, ControlKind::kStatic, "", 7, 18, 286, 17},
                {control::kOutcomes, ControlKind::kTreeView, "", 7, 37, 286, 157},
                {control::kStop, ControlKind::kPushButton, LoadString(strings::kStopButton), 7, 201,
                 54, 14},
                {control::kSaveAs, ControlKind::kPushButton, LoadString(strings::kSaveAsButton),
                 195, 201, 48, 14},
                {control::kClose, ControlKind::kDefPushButton, LoadString(strings::kCloseButton),
                 249, 201, 44, 14},
            }};
}

}  // namespace testconsole
