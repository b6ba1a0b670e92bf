#include "testconsole/user_test_v2_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <memory>

#include "deviceapi/common/debug_log.h"
#include "platform/ui/message_recorder.h"
#include "testconsole/about_dlg.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/tests/device_server.h"
#include "testconsole/tests/dialog_with_device.h"
#include "testconsole/tests/test_scenarios.h"
#include "testconsole/tests/widgets.h"
#include "testconsole/user_test_v2.h"

namespace testconsole::test {
namespace {

using platform::ui::MessageIcon;
using platform::ui::MessageRecorder;

const QString kTitle = "TamrexIV网络版测试工具";
const QString kNoDeviceTitle = "TamrexIV网络版测试工具 没有找到网络版硬件设备";
const QString kNoDeviceText = "无法找到TamrexIV硬件设备";

bool LinksVisible(const User_Test_V2Dlg& dlg) {
    for (int id : {1043, 1044, 1045, 1046}) {
        if (Control(&dlg, id)->isHidden())
            return false;
    }
    return true;
}

controls::COutBarCtrl& Bar(const User_Test_V2Dlg& dlg) {
    return *Part<controls::COutBarCtrl>(dlg, "outBar");
}

QWidget* ExecutePage(const User_Test_V2Dlg& dlg) {
    return Part(dlg, "executePage");
}

QWidget* ReconnectPage(const User_Test_V2Dlg& dlg) {
    return Part(dlg, "reconnectPage");
}

QString ReconnectStatus(const User_Test_V2Dlg& dlg) {
    return Control<QLabel>(ReconnectPage(dlg), 1000)->text();
}

QString CaptionText(const User_Test_V2Dlg& dlg) {
    return Part<controls::CCaptionBar>(dlg, "captionBar")->GetText();
}

void ExpectErrorBox(const platform::ui::MessageRequest& box, QWidget* owner, const QString& text) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.icon, MessageIcon::kError);
    EXPECT_EQ(box.buttons, platform::ui::MessageButtons::kOk);
    EXPECT_EQ(box.owner, owner);
}

// The trace log switched on at level 4 in the current directory, as a build
// with tracing writes it; off again afterwards.
class TraceOn {
public:
    TraceOn() {
        QFile::remove("trace.log");
        deviceapi::SetTraceEnabled(1);
        deviceapi::SetTraceLevel(deviceapi::kTraceDetail);
    }
    ~TraceOn() { deviceapi::ResetTrace(0, 0); }
    TraceOn(const TraceOn&) = delete;
    TraceOn& operator=(const TraceOn&) = delete;

    // Lines written so far that end in `text`.
    int Count(const QString& text) const {
        QFile file("trace.log");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).count("\t" + text + "\r\n");
    }
};

// The record held after a failed connection is freed with the dialog, which
// says so in its trace (T14); one that was never held leaves no such line.
constexpr char kFreedWithTheDialog[] = "关闭卡片句柄";
// A reconnect frees the record held before (T3).
constexpr char kFreedOnReconnect[] = "关闭原来的卡片句柄";

TEST(MainDialog, WithoutServerOffersOnlyReconnect) {
    WorkingDirectory dir(0);
    TraceOn trace;
    MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));

    EXPECT_EQ(dlg.windowTitle(), kNoDeviceTitle);
    ASSERT_EQ(boxes.shown.size(), 1u);
    ExpectErrorBox(boxes.shown[0], &dlg, kNoDeviceText);
    EXPECT_EQ(ItemTexts(Bar(dlg)), std::vector<QString>{"重新连接"});
    // After start: the explanatory text and the links, no page.
    EXPECT_TRUE(LinksVisible(dlg));
    EXPECT_TRUE(ExecutePage(dlg)->isHidden());
    EXPECT_TRUE(ReconnectPage(dlg)->isHidden());
    EXPECT_TRUE(Control<QLabel>(&dlg, 1003)->text().contains("qv7cli.ini"));

    // The single item (index 0) reconnects; with a server up it now succeeds.
    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    dir.UseServer(server.TcpPort());
    Bar(dlg).SetAnimationDelay(-1);
    ClickItem(Bar(dlg), 0);
    ASSERT_TRUE(WaitForDevice(dlg));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(trace.Count(kFreedOnReconnect), 0);  // no records were held
    EXPECT_EQ(dlg.windowTitle(), kTitle + " 2.1 版设备 — TRV00001");
    EXPECT_EQ(ItemTexts(Bar(dlg)), (std::vector<QString>{"执行文件", "重新连接"}));
    EXPECT_FALSE(ReconnectPage(dlg)->isHidden());
    EXPECT_EQ(ReconnectStatus(dlg), "重新连接卡片成功");
    EXPECT_EQ(CaptionText(dlg), "重新连接");
    EXPECT_FALSE(LinksVisible(dlg));
}

struct VersionCase {
    unsigned version;
    const char* suffix;
    friend void PrintTo(const VersionCase& c, std::ostream* os) {
        *os << std::hex << "0x" << c.version;
    }
};

class MainDialogVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MainDialogVersion, OpensOnlyTheFirstDeviceAndNamesItsVersion) {
    DeviceServer server(scenario::Server(2) + scenario::Device(1, GetParam().version) +
                        scenario::Device(2, 0x20000));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));

    EXPECT_EQ(ItemTexts(Bar(dlg)), (std::vector<QString>{"执行文件", "重新连接"}));
    EXPECT_EQ(dlg.windowTitle(), kTitle + GetParam().suffix + " — TRV00001");
    const QString log = server.Log();
    EXPECT_EQ(log.count("open TRV00001:"), 1) << log.toStdString();
    EXPECT_EQ(log.count("open TRV00002"), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, MainDialogVersion,
                         ::testing::Values(VersionCase{0x20001, " 2.1 版设备"},
                                           VersionCase{0x20300, " 2.3 版设备"},
                                           VersionCase{0x20003, " 3.0 版设备"}));

// Counts the enumerations the stand-in has answered when the window first
// paints.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, const DeviceServer& server) : server_(server) {
        window->installEventFilter(this);
    }
    int enumerationsBefore = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && enumerationsBefore < 0)
            enumerationsBefore = static_cast<int>(server_.Log().count("enumerate:"));
        return QObject::eventFilter(watched, event);
    }

private:
    const DeviceServer& server_;
};

TEST(MainDialog, ShowsItselfFirstThenConnectsWithOneEnumeration) {
    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    FirstPaint paint(&dlg, server);
    dlg.show();
    // Up, saying that it connects, before anything went to the server.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), kTitle);
    EXPECT_EQ(Control<QLabel>(&dlg, 1003)->text().trimmed(), "正在连接......");
    EXPECT_TRUE(ItemTexts(Bar(dlg)).empty());
    EXPECT_EQ(server.Log().count("enumerate:"), 0);

    ASSERT_TRUE(ShowAndConnect(dlg));
    EXPECT_EQ(paint.enumerationsBefore, 0);
    EXPECT_EQ(dlg.windowTitle(), kTitle + " 2.1 版设备 — TRV00001");
    EXPECT_TRUE(Control<QLabel>(&dlg, 1003)->text().contains("qv7cli.ini"));
    // One enumeration with room for every record: no size query first.
    const QString log = server.Log();
    EXPECT_EQ(log.count("enumerate:"), 1) << log.toStdString();
    EXPECT_EQ(log.count("open TRV00001:"), 1);
}

TEST(MainDialog, NoDeviceBoxComesAfterTheWindow) {
    WorkingDirectory dir(0);
    bool visibleAtTheBox = false;
    platform::ui::MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    const auto previous = platform::ui::SetMessageHandler([&](const platform::ui::MessageRequest&) {
        visibleAtTheBox = dlg.isVisible();
        return platform::ui::MessageAnswer::kOk;
    });
    ASSERT_TRUE(ShowAndConnect(dlg));
    platform::ui::SetMessageHandler(previous);
    EXPECT_TRUE(visibleAtTheBox);
}

class MainDialogWithDevice : public DialogWithDevice {};

TEST_F(MainDialogWithDevice, AnyClickHidesTheLinksForGood) {
    Bar().SetAnimationDelay(-1);
    ClickItem(Bar(), 0);
    EXPECT_FALSE(ExecutePage(dlg_)->isHidden());
    EXPECT_EQ(CaptionText(dlg_), "执行文件");
    EXPECT_FALSE(LinksVisible(dlg_));
    ClickItem(Bar(), 0);  // the same page again
    EXPECT_FALSE(ExecutePage(dlg_)->isHidden());
    EXPECT_FALSE(LinksVisible(dlg_));
    // Notifications other than an item click (here: a folder was opened)
    // change nothing.
    Bar().SetSelFolder(0);
    EXPECT_FALSE(ExecutePage(dlg_)->isHidden());
    EXPECT_EQ(CaptionText(dlg_), "执行文件");
}

TEST_F(MainDialogWithDevice, ReconnectClosesTheOpenDeviceFirst) {
    ClickItem(Bar(), 1);
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(ReconnectStatus(dlg_), "重新连接卡片成功");
    EXPECT_TRUE(ExecutePage(dlg_)->isHidden());
    const QString log = server_.Log();
    const auto close = log.indexOf("close:");
    ASSERT_GE(close, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("enumerate:", close), close);
    EXPECT_GT(log.indexOf("open TRV00001:", close), close);

    // With the server gone the reconnect fails: the box first, then the page.
    MessageRecorder boxes;
    dir_.UseServer(0);
    ClickItem(Bar(), 1);
    ASSERT_TRUE(WaitForDevice(dlg_));
    ASSERT_EQ(boxes.shown.size(), 1u);
    ExpectErrorBox(boxes.shown[0], &dlg_, kNoDeviceText);
    EXPECT_EQ(ReconnectStatus(dlg_), "重新连接卡片失败");
    EXPECT_FALSE(ReconnectPage(dlg_)->isHidden());
    EXPECT_EQ(dlg_.windowTitle(), kNoDeviceTitle);
    EXPECT_EQ(ItemTexts(Bar()), std::vector<QString>{"重新连接"});
}

TEST(MainDialog, DeviceThatCannotBeOpenedShowsItsCode) {
    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001, 0xFFFFFFFF));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    TraceOn trace;
    MessageRecorder boxes;
    {
        User_Test_V2Dlg dlg;
        ASSERT_TRUE(ShowAndConnect(dlg));
        ASSERT_EQ(boxes.shown.size(), 1u);
        ExpectErrorBox(boxes.shown[0], &dlg, "无法连接设备，返回错误值为0x00000002");
        EXPECT_EQ(dlg.windowTitle(), kNoDeviceTitle);
        EXPECT_EQ(ItemTexts(Bar(dlg)), std::vector<QString>{"重新连接"});
        EXPECT_EQ(trace.Count(kFreedWithTheDialog), 0);
    }
    // The records stayed held until the dialog went, and the record that was
    // never opened was not closed.
    EXPECT_EQ(trace.Count(kFreedWithTheDialog), 1);
    EXPECT_EQ(server.Log().count("close:"), 0) << server.Log().toStdString();
}

TEST(MainDialog, AboutBoxFromTheWindowMenuCommand) {
    WorkingDirectory dir(0);
    MessageRecorder boxes;
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));
    QString item, title, text;
    // The window's context menu offers string 101; choosing it runs the box.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        QAction* about = menu->actions().front();
        item = about->text();
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            for (QLabel* label : box->findChildren<QLabel*>())
                text += label->text();
            box->accept();
        });
        about->trigger();
        menu->close();
    });
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dlg.mapToGlobal(at));
    QApplication::sendEvent(&dlg, &event);
    EXPECT_EQ(item, "关于 TamrexIV网络版测试工具(&A)...");
    EXPECT_EQ(title, "关于 TamrexIV网络版测试工具");
    EXPECT_TRUE(text.contains("TamrexIV网络版测试工具 3.0.0.1版"));
    EXPECT_TRUE(text.contains("example.com"));
}

// Clicks the row as a user does.
void ClickRow(QTreeWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

TEST(MainDialog, OpensTheDeviceChosenOnTheReconnectPage) {
    DeviceServer server(scenario::Server(2) + scenario::Device(1, 0x20001) +
                        scenario::Device(2, 0x20300));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));
    Bar(dlg).SetAnimationDelay(-1);
    ClickItem(Bar(dlg), 1);
    ASSERT_TRUE(WaitForDevice(dlg));

    // Every device found, with its server; the open one is the current row.
    auto* list = Control<QTreeWidget>(ReconnectPage(dlg), 1055);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QString at = QStringLiteral("127.0.0.1:%1").arg(server.TcpPort());
    const std::vector<std::vector<QString>> rows{{"0", "2.1", "TRV00001", at},
                                                 {"1", "2.3", "TRV00002", at}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list->topLevelItem(row)->text(column), rows[row][column]);
    }
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

    ClickRow(list, 1);
    Control<QPushButton>(ReconnectPage(dlg), 1056)->click();
    ASSERT_TRUE(WaitForDevice(dlg));
    EXPECT_EQ(dlg.windowTitle(), kTitle + " 2.3 版设备 — TRV00002");
    EXPECT_EQ(ReconnectStatus(dlg), "重新连接卡片成功");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    QString log = server.Log();
    EXPECT_EQ(log.count("open TRV00002:"), 1) << log.toStdString();
    EXPECT_GT(log.lastIndexOf("open TRV00002:"), log.lastIndexOf("close:"));

    // The execute page now runs files on the chosen device, and a reconnect
    // from the bar opens it again.
    ClickItem(Bar(dlg), 0);
    auto* page = Part(dlg, "executePage");
    Control<QLineEdit>(page, 1008)->setText("ECHO");
    WhenModal<Dlg_ExecuteResult>([](Dlg_ExecuteResult* result) { result->accept(); });
    Control<QPushButton>(page, 1022)->click();
    ASSERT_TRUE(WaitForDevice(dlg));
    ClickItem(Bar(dlg), 1);
    ASSERT_TRUE(WaitForDevice(dlg));
    log = server.Log();
    EXPECT_EQ(log.count("open TRV00002:"), 2) << log.toStdString();
    EXPECT_EQ(log.count("open TRV00001:"), 2);  // at start and at the first reconnect
    EXPECT_EQ(log.count("execute ECHO:"), 1);
}

TEST_F(MainDialogWithDevice, ClickOnTheBarReconnects) {
    // A real click: the bar's notification rebuilds the bar's own items.
    Bar().SetAnimationDelay(-1);
    ClickItem(Bar(), 1);
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_FALSE(ReconnectPage(dlg_)->isHidden());
    EXPECT_EQ(ReconnectStatus(dlg_), "重新连接卡片成功");
    EXPECT_EQ(ItemTexts(Bar()), (std::vector<QString>{"执行文件", "重新连接"}));
}

// Closing the window while a file runs on a device that never answers
// abandons the call: the window goes at once, not after the 10-second
// time-out, and the next connection finds the device free.
TEST(MainDialog, ClosingDuringACallAbandonsIt) {
    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    auto dlg = std::make_unique<User_Test_V2Dlg>();
    ASSERT_TRUE(ShowAndConnect(*dlg));
    ClickItem(Bar(*dlg), 0);
    auto* page = Part(*dlg, "executePage");
    Control<QLineEdit>(page, 1008)->setText("HANG");
    Control<QPushButton>(page, 1022)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Log().contains("execute HANG:"); }, 5000));
    const auto start = std::chrono::steady_clock::now();
    dlg->reject();
    dlg.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    User_Test_V2Dlg again;
    ASSERT_TRUE(ShowAndConnect(again));
    EXPECT_EQ(again.windowTitle(), kTitle + " 2.1 版设备 — TRV00001");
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
        ASSERT_TRUE(ShowAndConnect(dlg));
    }
    deviceapi::SetTraceEnabled(0);
    QFile file("trace.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        log.contains(QRegularExpression("Kestrin: "
                                        "file:device_connection\\.cpp\tline:\\d+"
                                        "\t没有到列举硬件设备句柄，返回错误代码为0x00000012\r\n")))
        << log.toStdString();
    EXPECT_FALSE(log.contains("准备重新连接卡片"));  // level 4 stays out at threshold 2
}

}  // namespace
}  // namespace testconsole::test
