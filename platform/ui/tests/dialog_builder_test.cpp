/*
 * Tests the dialog layer from unit arithmetic upward. It checks fixed base units against
 * hand-computed pixels and checks base units measured from the mapped template font. It checks CJK
 * coverage for every template face. It also builds a full template on a QDialog and checks its
 * controls by id for type, geometry, text and style effects.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/dialog_builder.h"
#include "platform/ui/fonts.h"

using namespace platform::ui;

TEST(DialogUnits, MapsUnitsByBaseUnits) {
    DialogUnits units(6, 12);  // a typical 9-point font: 6 x 12 pixel base units
    // 10*6/4 = 15, 27*12/8 = 40.5 truncated to 40, 83*6/4 = 124.5 truncated to 124, and 14*12/8 =
    // 21.
    EXPECT_EQ(units.ToPixels(10, 27, 83, 14), QRect(15, 40, 124, 21));
    // 480*6/4 = 720 and 292*12/8 = 438.
    EXPECT_EQ(units.ToPixels(480, 292), QSize(720, 438));
    EXPECT_EQ(units.ToPixelsX(3), 4);  // truncates like integer dialog arithmetic
}

TEST(DialogUnits, BaseUnitsComeFromTheFont) {
    QFont font = TemplateFont("宋体", 9);
    DialogUnits units(font);
    QFontMetrics metrics(font);
    int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The builder rounds the average half up, so its result is within one pixel of the plain mean.
    EXPECT_NEAR(units.BaseX(), letters / 52.0, 1.0);
    EXPECT_EQ(units.BaseY(), metrics.height());
    EXPECT_GT(units.BaseX(), 0);
}

TEST(Fonts, TemplateFacesShowChinese) {
    // Whichever preference list entry is installed, each face must map to a font that covers this
    // character.
    for (const char* face : {"宋体", "MS Shell Dlg", "MS Sans Serif"}) {
        QFontMetrics metrics(TemplateFont(face, 9));
        EXPECT_TRUE(metrics.inFont(QChar(0x9501))) << face;  // 锁
    }
}

TEST(DialogBuilder, CreatesAndPlacesEveryRow) {
    // Only the last two rows set style bits. Row -1 has no id, so All() counts it but Control
    // cannot find it.
    DialogTemplate tmpl{
        102,
        "网络锁服务管理",
        "宋体",
        9,
        480,
        292,
        {
            {-1, ControlKind::kStatic, "VendorID:", 12, 15, 37, 8},
            {1010, ControlKind::kEdit, "", 10, 27, 83, 14},
            {1009, ControlKind::kPushButton, "连接网络锁", 9, 50, 83, 14},
            {1004, ControlKind::kCheckBox, "自动刷新", 10, 134, 45, 9, style::kDisabled},
            {1, ControlKind::kDefPushButton, "确定", 178, 7, 50, 16},
            {1011, ControlKind::kEdit, "", 1, 1, 10, 10, style::kHidden},
        }};
    QDialog dialog;
    BuiltDialog built(&dialog, tmpl);
    EXPECT_EQ(dialog.windowTitle(), QString("网络锁服务管理"));
    EXPECT_EQ(dialog.size(), built.Units().ToPixels(480, 292));
    EXPECT_EQ(built.All().size(), 6u);
    ASSERT_NE(built.As<QLineEdit>(1010), nullptr);
    EXPECT_EQ(built.Control(1010)->geometry(), built.Units().ToPixels(10, 27, 83, 14));
    EXPECT_EQ(built.As<QPushButton>(1009)->text(), QString("连接网络锁"));
    EXPECT_FALSE(built.As<QCheckBox>(1004)->isEnabled());
    EXPECT_TRUE(built.As<QPushButton>(1)->isDefault());
    // The kHidden bit counts as explicitly hidden even though the dialog itself is never shown.
    EXPECT_TRUE(built.Control(1011)->isHidden());
    // An id the template lacks gives null rather than an inserted entry.
    EXPECT_EQ(built.Control(4242), nullptr);
}
