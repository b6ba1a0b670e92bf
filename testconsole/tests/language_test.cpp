// The test console in the language of its environment: English when the
// user's interface languages put English before Chinese, else the Chinese
// texts. Run once per locale; see add_language_test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/text_format.h"
#include "platform/ui/tests/text_fit.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/load_string.h"
#include "resources/testconsole/translations.h"
#include "testconsole/about_dlg.h"
#include "testconsole/device_worker.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/dlg_script_run.h"
#include "testconsole/tests/device_server.h"
#include "testconsole/tests/test_scenarios.h"
#include "testconsole/tests/widgets.h"
#include "testconsole/user_test_v2_dlg.h"

namespace testconsole::test {
namespace {

TEST(Language, TheConsoleSpeaksTheUsersLanguage) {
    const bool english = qEnvironmentVariable("NETKEY_EXPECTED_LANGUAGE") == QLatin1String("en");
    const auto expected = [english](const char* chinese, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : chinese);
    };
    InstallTranslations();

    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));
    EXPECT_EQ(dlg.windowTitle(),
              expected("TamrexIV网络版测试工具 2.1 版设备 — TRV00001",
                       "TamrexIV Network Test Tool (version 2.1 device) — TRV00001"));
    EXPECT_EQ(ItemTexts(*Part<controls::COutBarCtrl>(dlg, "outBar")),
              (std::vector<QString>{expected("执行文件", "Run File"),
                                    expected("重新连接", "Reconnect")}));
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.windowTitle(),
              expected("关于 TamrexIV网络版测试工具", "About TamrexIV Network Test Tool"));
    // Qt's own texts follow.
    QMessageBox box(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), expected("确定", "OK"));
}

// Every text of the console's windows fits its control, in the font the
// control draws it with; and the reconnect page's list shows its columns
// whole.
// What does not fit in `window` once its label `id` shows `text`.
std::vector<std::string> OverflowsWith(QWidget& window, int id, const QString& text) {
    Control<QLabel>(&window, id)->setText(text);
    return platform::ui::test::TextsThatDoNotFit(window);
}

TEST(Language, EveryTextFitsItsControl) {
    InstallTranslations();
    DeviceServer server(scenario::Server(1) + scenario::Device(1, 0x20001));
    ASSERT_TRUE(server.Started());
    WorkingDirectory dir(server.TcpPort());
    User_Test_V2Dlg dlg;
    ASSERT_TRUE(ShowAndConnect(dlg));
    ASSERT_TRUE(WaitForDevice(dlg));
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(dlg), std::vector<std::string>{});
    // What the status line says while a call runs and after one ended the
    // session.
    for (const QString& status :
         {LoadString(strings::kStatusConnecting),
          QString::fromStdString(LoadTextWithName(strings::kStatusExecuting, "WWWW")),
          LoadString(strings::kMustReconnect)}) {
        EXPECT_EQ(OverflowsWith(dlg, control::kStatusLine, status), std::vector<std::string>{});
    }
    ClickItem(*Part<controls::COutBarCtrl>(dlg, "outBar"), 1);  // 重新连接
    ASSERT_TRUE(WaitForDevice(dlg));
    auto* devices = Control<QTreeWidget>(Part(dlg, "reconnectPage"), control::kDevices);
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->topLevelItemCount(), 1);
    ASSERT_TRUE(devices->isVisible());
    QApplication::processEvents();  // the list lays out once shown
    int columns = 0;
    for (int column = 0; column < devices->columnCount(); ++column)
        columns += devices->header()->sectionSize(column);
    EXPECT_LE(columns, devices->viewport()->width()) << "the list's columns are cut";
    for (int column = 0; column < devices->columnCount(); ++column) {
        const QTreeWidgetItem* device = devices->topLevelItem(0);
        EXPECT_LE(QFontMetrics(device->font(column)).horizontalAdvance(device->text(column)),
                  devices->header()->sectionSize(column))
            << column << " " << device->text(column).toStdString();
    }

    CAboutDlg about(nullptr);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(about), std::vector<std::string>{});
    Dlg_ExecuteResult result(nullptr);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(result), std::vector<std::string>{});
    DeviceWorker worker;
    Dlg_ScriptRun script(nullptr, "a.txt", {}, worker);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(script), std::vector<std::string>{});
    // The lines above the table, with the largest counts a script can have,
    // and 停止 as 立即停止.
    const auto counted = [](int id) {
        return QString::fromStdString(
            platform::FormatText(StringResource(id), 99999u, 99999u, 99999u));
    };
    for (const QString& status :
         {counted(strings::kScriptProgress), counted(strings::kScriptSummary),
          counted(strings::kScriptStoppedSummary), LoadString(strings::kScriptNotRun)}) {
        EXPECT_EQ(OverflowsWith(script, control::kScriptStatus, status),
                  std::vector<std::string>{});
    }
    for (int hint : {strings::kTimedOutHint, strings::kConnectionLostHint})
        EXPECT_EQ(OverflowsWith(script, control::kScriptHint, LoadString(hint)),
                  std::vector<std::string>{});
    Control<QPushButton>(&script, control::kStop)->setText(LoadString(strings::kStopNowButton));
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(script), std::vector<std::string>{});
}

}  // namespace
}  // namespace testconsole::test
