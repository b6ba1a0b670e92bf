// The test console in the language of its environment: English when the
// user's interface languages put English before Chinese, else the Chinese
// texts. Run once per locale; see add_language_test.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "resources/testconsole/translations.h"
#include "testconsole/about_dlg.h"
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

}  // namespace
}  // namespace testconsole::test
