#include "resources/manager/dialog_templates.h"

#include "resources/manager/translated.h"

namespace manager {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

DialogTemplate AboutTemplate() {
    return {100,
            UiText(StringId::kAboutTitle),
            QStringLiteral("宋体"),
            9,
            235,
            55,
            {
                {-1, ControlKind::StaticIcon, QString::fromLatin1(kIcon128), 11, 17, 20, 20},
                {-1, ControlKind::Static, UiText(StringId::kAboutVersion), 40, 10, 119, 8},
                {kOkButton, ControlKind::DefPushButton, UiText(StringId::kOk), 178, 7, 50, 16},
            }};
}

DialogTemplate MainTemplate() {
    return {
        102,
        UiText(StringId::kMainTitle),
        QStringLiteral("宋体"),
        9,
        480,
        292,
        {
            // Frames first so that the controls inside them stay on top.
            {-1, ControlKind::GroupBox, QString(), 4, 0, 95, 287},
            {-1, ControlKind::GroupBox, QString(), 101, 0, 376, 288},
            {-1, ControlKind::GroupBox, QString(), 7, 125, 89, 51},
            {-1, ControlKind::Static, UiText(StringId::kVendorIdLabel), 12, 15, 37, 8},
            {kVendorIdEdit, ControlKind::Edit, QString(), 10, 27, 83, 14,
             platform::ui::style::kBorder},
            {kConnectButton, ControlKind::PushButton, UiText(StringId::kConnect), 9, 50, 83, 14},
            {kAutoRefreshBox, ControlKind::CheckBox, UiText(StringId::kAutoRefresh), 10, 134, 45,
             9},
            {kIntervalEdit, ControlKind::Edit, QString(), 10, 149, 51, 14,
             platform::ui::style::kBorder},
            {-1, ControlKind::Static, UiText(StringId::kSecondsPerRefresh), 63, 152, 29, 8},
            {kRefreshButton, ControlKind::PushButton, UiText(StringId::kRefresh), 11, 183, 82, 14},
            {kCancelButton, ControlKind::PushButton, UiText(StringId::kCancel), 10, 237, 84, 14},
            {-1, ControlKind::StaticBitmap, QString::fromLatin1(kBitmap129), 9, 265, 85, 18},
            {kTree, ControlKind::TreeView, QString(), 107, 9, 365, 274,
             platform::ui::style::kBorder},
            // Not in the original layout: they take free room and move nothing.
            {kFindLabel, ControlKind::Static, UiText(StringId::kFindLabel), 10, 72, 84, 8,
             platform::ui::style::kHidden},
            {kFindEdit, ControlKind::Edit, QString(), 10, 82, 83, 14,
             platform::ui::style::kBorder | platform::ui::style::kHidden},
            {kFindStatus, ControlKind::Static, QString(), 10, 99, 84, 24,
             platform::ui::style::kHidden},
            {kWalkProgress, ControlKind::Custom, QString(), 10, 207, 84, 12,
             platform::ui::style::kHidden},
        }};
}

DialogTemplate LoginTemplate() {
    return {
        133,
        QString(),
        QStringLiteral("MS Shell Dlg"),
        8,
        223,
        63,
        {
            {-1, ControlKind::GroupBox, UiText(StringId::kLoginGroup), 4, 0, 215, 60},
            {-1, ControlKind::Static, UiText(StringId::kUserNameLabel), 19, 15, 28, 8},
            {kUserNameEdit, ControlKind::Edit, QString(), 50, 12, 68, 13,
             platform::ui::style::kBorder},
            {-1, ControlKind::Static, UiText(StringId::kPasswordLabel), 28, 32, 20, 8},
            {kPasswordEdit, ControlKind::Edit, QString(), 50, 29, 68, 13,
             platform::ui::style::kBorder},
            {kDisconnectButton, ControlKind::PushButton, UiText(StringId::kDisconnect), 154, 11, 50,
             14},
            {kCancelButton, ControlKind::PushButton, UiText(StringId::kCancel), 154, 29, 50, 14},
            {kRememberBox, ControlKind::CheckBox, UiText(StringId::kRemember), 49, 47, 48, 10},
        }};
}

}  // namespace manager
