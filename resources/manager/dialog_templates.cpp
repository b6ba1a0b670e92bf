#include "resources/manager/dialog_templates.h"

namespace manager {

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;
namespace style = platform::ui::style;

const DialogTemplate& AboutTemplate() {
    static const DialogTemplate tmpl{
        100,
        QStringLiteral("关于 KestrinManager"),
        QStringLiteral("宋体"),
        9,
        235,
        55,
        {
            {-1, ControlKind::StaticIcon, QStringLiteral(":/manager/icon128.png"), 11, 17, 20, 20},
            {-1, ControlKind::Static, QStringLiteral("KestrinManager 1.0 版"), 40, 10, 119, 8},
            {1, ControlKind::DefPushButton, QStringLiteral("确定"), 178, 7, 50, 16},
        }};
    return tmpl;
}

const DialogTemplate& MainTemplate() {
    static const DialogTemplate tmpl{
        102,
        QStringLiteral("网络锁服务管理"),
        QStringLiteral("宋体"),
        9,
        480,
        292,
        {
            // Frames first so that the controls inside them stay on top.
            {-1, ControlKind::GroupBox, QString(), 4, 0, 95, 287},
            {-1, ControlKind::GroupBox, QString(), 101, 0, 376, 288},
            {-1, ControlKind::GroupBox, QString(), 7, 125, 89, 51},
            {-1, ControlKind::Static, QStringLiteral("VendorID:"), 12, 15, 37, 8},
            {kVendorIdEdit, ControlKind::Edit, QString(), 10, 27, 83, 14, style::kBorder},
            {kConnectButton, ControlKind::PushButton, QStringLiteral("连接网络锁"), 9, 50, 83, 14},
            {kAutoRefreshBox, ControlKind::CheckBox, QStringLiteral("自动刷新"), 10, 134, 45, 9},
            {kIntervalEdit, ControlKind::Edit, QString(), 10, 149, 51, 14, style::kBorder},
            {-1, ControlKind::Static, QStringLiteral("秒/刷新"), 63, 152, 29, 8},
            {kRefreshButton, ControlKind::PushButton, QStringLiteral("刷新"), 11, 183, 82, 14},
            {kCancelButton, ControlKind::PushButton, QStringLiteral("取消"), 10, 237, 84, 14},
            {-1, ControlKind::StaticBitmap, QStringLiteral(":/manager/bitmap129.png"), 9, 265, 85,
             18},
            {kTree, ControlKind::TreeView, QString(), 107, 9, 365, 274, style::kBorder},
        }};
    return tmpl;
}

const DialogTemplate& LoginTemplate() {
    static const DialogTemplate tmpl{
        133,
        QString(),
        QStringLiteral("MS Shell Dlg"),
        8,
        223,
        63,
        {
            {-1, ControlKind::GroupBox, QStringLiteral("密码登录"), 4, 0, 215, 60},
            {-1, ControlKind::Static, QStringLiteral("用户名:"), 19, 15, 28, 8},
            {kUserNameEdit, ControlKind::Edit, QString(), 50, 12, 68, 13, style::kBorder},
            {-1, ControlKind::Static, QStringLiteral("密码:"), 28, 32, 20, 8},
            {kPasswordEdit, ControlKind::Edit, QString(), 50, 29, 68, 13, style::kBorder},
            {kDisconnectButton, ControlKind::PushButton, QStringLiteral("断开"), 154, 11, 50, 14},
            {kCancelButton, ControlKind::PushButton, QStringLiteral("取消"), 154, 29, 50, 14},
            {kRememberBox, ControlKind::CheckBox, QStringLiteral("记住密码"), 49, 47, 48, 10},
        }};
    return tmpl;
}

}  // namespace manager
