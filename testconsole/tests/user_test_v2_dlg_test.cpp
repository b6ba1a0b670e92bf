#include "testconsole/user_test_v2_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

#include "device_server.h"
#include "deviceapi/common/debug_log.h"
#include "dialog_with_device.h"
#include "platform/ui/message_recorder.h"
#include "test_scenarios.h"
#include "testconsole/about_dlg.h"
#include "testconsole/page_execute.h"
#include "testconsole/page_reconnect.h"
#include "testconsole/user_test_v2.h"

using platform::ui::MessageIcon;
using platform::ui::MessageRecorder;

namespace {

const QString kTitle = "TamrexIV网络版测试工具";
const QString kNoDeviceTitle = "TamrexIV网络版测试工具 没有找到网络版硬件设备";
const QString kNoDeviceText = "无法找到TamrexIV硬件设备";

std::vector<QString> ItemTexts(controls::COutBarCtrl& bar) {
    std::vector<QString> texts;
    for (int i = 0; i < bar.GetItemCount(); ++i)
        texts.push_back(bar.GetItemText(i));
    return texts;
}

bool LinksVisible(const User_Test_V2Dlg& dlg) {
    for (int id : {1043, 1044, 1045, 1046}) {
        if (dlg.Built().Control(id)->isHidden())
            return false;
    }
    return true;
}

void ExpectErrorBox(const platform::ui::MessageRequest& box, QWidget* owner, const QString& text) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.buttons, platform::ui::MessageButtons::Ok);
    EXPECT_EQ(box.owner, owner);
}

TEST(MainDialog, WithoutServerOffersOnlyReconnect) {
    WorkingDirectory dir(0);
    MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    dlg.OnInitDialog();

    EXPECT_EQ(dlg.windowTitle(), kNoDeviceTitle);
    ASSERT_EQ(boxes.shown.size(), 1u);
    ExpectErrorBox(boxes.shown[0], &dlg, kNoDeviceText);
    EXPECT_EQ(dlg.m_bDeviceOpen, 0);
    EXPECT_EQ(dlg.m_pDeviceList, nullptr);
    EXPECT_EQ(ItemTexts(dlg.OutBar()), std::vector<QString>{"重新连接"});
    // After start: the explanatory text and the links, no page.
    EXPECT_TRUE(LinksVisible(dlg));
    EXPECT_TRUE(dlg.ExecutePage()->isHidden());
    EXPECT_TRUE(dlg.ReconnectPage()->isHidden());
    EXPECT_TRUE(dlg.Built().As<QLabel>(1003)->text().contains("qv7cli.ini"));

    // The single item (index 0) reconnects; with a server up it now succeeds.
    DeviceServer server(testscenario::Server(1) + testscenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    dir.UseServer(server.TcpPort());
    dlg.OnOutbarNotify(controls::kNotifyItemClick, 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(dlg.m_bDeviceOpen, 1);
    EXPECT_EQ(dlg.windowTitle(), kTitle + " 2.1 版设备");
    EXPECT_EQ(ItemTexts(dlg.OutBar()), (std::vector<QString>{"执行文件", "重新连接"}));
    EXPECT_FALSE(dlg.ReconnectPage()->isHidden());
    EXPECT_EQ(dlg.ReconnectPage()->StatusText(), "重新连接卡片成功");
    EXPECT_EQ(dlg.CaptionBar().GetText(), "重新连接");
    EXPECT_FALSE(LinksVisible(dlg));
}

struct VersionCase {
    unsigned version;
    const char* suffix;
    friend void PrintTo(const VersionCase& c, std::ostream* os) {
        *os << std::hex << "0x" << c.version;
    }
};

class MainDialogVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(MainDialogVersion, OpensOnlyTheFirstDeviceAndNamesItsVersion) {
    DeviceServer server(testscenario::Server(2) + testscenario::Device(1, GetParam().version) +
                        testscenario::Device(2, 0x20000));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    dlg.OnInitDialog();

    EXPECT_EQ(dlg.m_bDeviceOpen, 1);
    EXPECT_EQ(dlg.m_dwDeviceVersion, GetParam().version);
    EXPECT_EQ(dlg.windowTitle(), kTitle + GetParam().suffix);
    // The second record keeps the server's handle word: it was never opened.
    EXPECT_EQ(dlg.m_pDeviceList[1].dwHandle, 0x102u);
    EXPECT_NE(dlg.m_pDeviceList[0].dwHandle, 0x101u);
    const QString log = server.Log();
    EXPECT_EQ(log.count("open TRV00001:"), 1) << log.toStdString();
    EXPECT_EQ(log.count("open TRV00002"), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, MainDialogVersion,
                         testing::Values(VersionCase{0x20001, " 2.1 版设备"},
                                         VersionCase{0x20300, " 2.3 版设备"},
                                         VersionCase{0x20003, " 3.0 版设备"}));

class MainDialogWithDevice : public DialogWithDevice {};

TEST_F(MainDialogWithDevice, AnyClickHidesTheLinksForGood) {
    dlg_.OnOutbarNotify(controls::kNotifyItemClick, 0);
    EXPECT_FALSE(dlg_.ExecutePage()->isHidden());
    EXPECT_EQ(dlg_.CaptionBar().GetText(), "执行文件");
    EXPECT_FALSE(LinksVisible(dlg_));
    dlg_.OnOutbarNotify(controls::kNotifyItemClick, 0);  // the same page again
    EXPECT_FALSE(dlg_.ExecutePage()->isHidden());
    EXPECT_FALSE(LinksVisible(dlg_));
    // Codes other than an item click change nothing.
    dlg_.OnOutbarNotify(controls::kNotifyFolderChange, 0);
    EXPECT_FALSE(dlg_.ExecutePage()->isHidden());
}

TEST_F(MainDialogWithDevice, ReconnectClosesTheOpenDeviceFirst) {
    dlg_.OnOutbarNotify(controls::kNotifyItemClick, 1);
    EXPECT_EQ(dlg_.ReconnectPage()->StatusText(), "重新连接卡片成功");
    EXPECT_TRUE(dlg_.ExecutePage()->isHidden());
    const QString log = server_.Log();
    const auto close = log.indexOf("close:");
    ASSERT_GE(close, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("enumerate:", close), close);
    EXPECT_GT(log.indexOf("open TRV00001:", close), close);

    // With the server gone the reconnect fails: the box first, then the page.
    MessageRecorder boxes;
    dir_.UseServer(0);
    dlg_.OnOutbarNotify(controls::kNotifyItemClick, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    ExpectErrorBox(boxes.shown[0], &dlg_, kNoDeviceText);
    EXPECT_EQ(dlg_.ReconnectPage()->StatusText(), "重新连接卡片失败");
    EXPECT_FALSE(dlg_.ReconnectPage()->isHidden());
    EXPECT_EQ(dlg_.windowTitle(), kNoDeviceTitle);
    EXPECT_EQ(ItemTexts(dlg_.OutBar()), std::vector<QString>{"重新连接"});
}

TEST(MainDialog, DeviceThatCannotBeOpenedShowsItsCode) {
    DeviceServer server(testscenario::Server(1) + testscenario::Device(1, 0x20001, 0xFFFFFFFF));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(boxes.shown.size(), 1u);
    ExpectErrorBox(boxes.shown[0], &dlg, "无法连接设备，返回错误值为0x00000002");
    EXPECT_EQ(dlg.m_bDeviceOpen, 0);
    EXPECT_NE(dlg.m_pDeviceList, nullptr);  // held until the next connection
    EXPECT_EQ(dlg.windowTitle(), kNoDeviceTitle);
}

TEST(MainDialog, AboutBoxFromTheWindowMenuCommand) {
    WorkingDirectory dir(0);
    MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    dlg.OnInitDialog();
    QString title, text;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        for (QWidget* w : about->Built().All()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                text += label->text();
        }
        about->accept();
    });
    dlg.OnSysCommand(0x0012);  // the low four bits do not count
    EXPECT_EQ(title, "关于 TamrexIV网络版测试工具");
    EXPECT_TRUE(text.contains("TamrexIV网络版测试工具 3.0.0.1版"));
    EXPECT_TRUE(text.contains("example.com"));
}

TEST_F(MainDialogWithDevice, ClickOnTheBarReconnects) {
    // A real click: the bar's notification rebuilds the bar's own items.
    dlg_.OutBar().SetAnimationDelay(-1);
    const QPoint at = dlg_.OutBar().GetItemGeometry(1).icon.center();
    for (QEvent::Type type :
         {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, dlg_.OutBar().mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&dlg_.OutBar(), &event);
    }
    EXPECT_FALSE(dlg_.ReconnectPage()->isHidden());
    EXPECT_EQ(dlg_.ReconnectPage()->StatusText(), "重新连接卡片成功");
    EXPECT_EQ(ItemTexts(dlg_.OutBar()), (std::vector<QString>{"执行文件", "重新连接"}));
}

// Trace lines are written only when a build switches the log on; then they
// carry their level and name the file and line.
TEST(MainDialog, TraceLinesCarryLevelAndSource) {
    WorkingDirectory dir(0);
    { User_Test_V2 app; }  // switches the log off, threshold 4
    EXPECT_EQ(deviceapi::SetTraceEnabled(1), 0);
    deviceapi::SetTraceLevel(deviceapi::kTraceError);
    {
        MessageRecorder boxes;
        User_Test_V2Dlg dlg;
        dlg.OnInitDialog();
    }
    deviceapi::SetTraceEnabled(0);
    QFile file("trace.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        log.contains(QRegularExpression("Kestrin: "
                                        "file:user_test_v2_dlg\\.cpp\tline:\\d+"
                                        "\t没有到列举硬件设备句柄，返回错误代码为0x00000012\r\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains("准备重新连接卡片"));  // level 4 stays out at threshold 2
}

}  // namespace
