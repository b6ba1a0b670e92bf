/*
 * Builds the console's three dialog templates as values. Each gives a resource id, title, font and
 * point size, then width and height in dialog units of that font. Each control gives id, kind and
 * text, then x, y, width and height, plus style flags where needed; -1 stands where a control has
 * no ControlId. Texts come from UiText on every call.
 */
#include "resources/manager/dialog_templates.h"

#include "resources/manager/translated.h"

namespace manager {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

DialogTemplate AboutTemplate() {
    // 235 by 55 units; the OK button spans x 178 to 228, leaving 7 on the right.
    return {100,
            UiText(StringId::kAboutTitle),
            QStringLiteral("宋体"),
            9,
            235,
            55,
            {
                {-1, ControlKind::kStaticIcon, QString::fromLatin1(kIcon128), 11, 17, 20, 20},
                {-1, ControlKind::kStatic, UiText(StringId::kAboutVersion), 40, 10, 119, 8},
                {kOkButton, ControlKind::kDefPushButton, UiText(StringId::kOk), 178, 7, 50, 16},
            }};
}

DialogTemplate MainTemplate() {
    // The two frames split the width into 4 to 99 and 101 to 477 of 480. The tree fills the right
    // frame at 107 to 472 across and 9 to 283 down. kWalkStatus covers 68 to 123 down, the span of
    // the find label (68), the find edit (77 to 91) and the find status (93 to 123). kWalkProgress
    // (207 to 219) sits between Refresh (183 to 197) and Cancel (237 to 251).
    return {
        102,
        UiText(StringId::kMainTitle),
        QStringLiteral("宋体"),
        9,
        480,
        292,
        {
            // Frames first so that the controls inside them stay on top.
            {-1, ControlKind::kGroupBox, QString(), 4, 0, 95, 287},
            {-1, ControlKind::kGroupBox, QString(), 101, 0, 376, 288},
            {-1, ControlKind::kGroupBox, QString(), 7, 125, 89, 51},
            {-1, ControlKind::kStatic, UiText(StringId::kVendorIdLabel), 12, 15, 37, 8},
            {kVendorIdEdit, ControlKind::kEdit, QString(), 10, 27, 83, 14,
             platform::ui::style::kBorder},
            {kConnectButton, ControlKind::kPushButton, UiText(StringId::kConnect), 9, 50, 83, 14},
            // Wider than the Windows layout's 45 and 29: the texts fit the
            // fonts here, in both languages.
            {kAutoRefreshBox, ControlKind::kCheckBox, UiText(StringId::kAutoRefresh), 10, 134, 55,
             9},
            {kIntervalEdit, ControlKind::kEdit, QString(), 10, 149, 51, 14,
             platform::ui::style::kBorder},
            {-1, ControlKind::kStatic, UiText(StringId::kSecondsPerRefresh), 63, 152, 31, 8},
            {kRefreshButton, ControlKind::kPushButton, UiText(StringId::kRefresh), 11, 183, 82, 14},
            {kCancelButton, ControlKind::kPushButton, UiText(StringId::kCancel), 10, 237, 84, 14},
            {-1, ControlKind::kStaticBitmap, QString::fromLatin1(kBitmap129), 9, 265, 85, 18},
            {kTree, ControlKind::kTreeView, QString(), 107, 9, 365, 274,
             platform::ui::style::kBorder},
            // Not in the original layout: they take free room and move nothing.
            {kFindLabel, ControlKind::kStatic, UiText(StringId::kFindLabel), 10, 68, 84, 8,
             platform::ui::style::kHidden},
            {kFindEdit, ControlKind::kEdit, QString(), 10, 77, 83, 14,
             platform::ui::style::kBorder | platform::ui::style::kHidden},
            {kFindStatus, ControlKind::kStatic, QString(), 10, 93, 84, 30,
             platform::ui::style::kHidden},
            {kWalkProgress, ControlKind::kCustom, QString(), 10, 207, 84, 12,
             platform::ui::style::kHidden},
            // Where the find box shows, while it does not.
            {kWalkStatus, ControlKind::kStatic, QString(), 10, 68, 84, 55,
             platform::ui::style::kHidden},
        }};
}

// No title, and its own font, MS Shell Dlg at 8, so its units differ from the main dialog's.
// kUserNameEdit has the main dialog's kVendorIdEdit value 1010, so an id names a control only
// within its template.
DialogTemplate LoginTemplate() {
    // The labels end just before the edits at x 50 (user name 19 to 47, password 28 to 48), and
    // the check box (47 to 57 down) stays inside the group's 60.
    return {
        133,
        QString(),
        QStringLiteral("MS Shell Dlg"),
        8,
        223,
        63,
        {
            {-1, ControlKind::kGroupBox, UiText(StringId::kLoginGroup), 4, 0, 215, 60},
            {-1, ControlKind::kStatic, UiText(StringId::kUserNameLabel), 19, 15, 28, 8},
            {kUserNameEdit, ControlKind::kEdit, QString(), 50, 12, 68, 13,
             platform::ui::style::kBorder},
            {-1, ControlKind::kStatic, UiText(StringId::kPasswordLabel), 28, 32, 20, 8},
            {kPasswordEdit, ControlKind::kEdit, QString(), 50, 29, 68, 13,
             platform::ui::style::kBorder},
            {kDisconnectButton, ControlKind::kPushButton, UiText(StringId::kDisconnect), 154, 11,
             50, 14},
            {kCancelButton, ControlKind::kPushButton, UiText(StringId::kCancel), 154, 29, 50, 14},
            {kRememberBox, ControlKind::kCheckBox, UiText(StringId::kRemember), 49, 47, 48, 10},
        }};
}

}  // namespace manager
