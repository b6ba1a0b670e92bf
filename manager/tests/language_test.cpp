// The console in the language of its environment: English when the user's
// interface languages put English before Chinese, else the Chinese texts.
// Run once per locale; see add_language_test.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <string>
#include <vector>

#include "manager/about_dlg.h"
#include "manager/core/node_text.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/log_dlg.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/fake_key_service.h"
#include "platform/ui/tests/text_fit.h"
#include "resources/manager/dialog_templates.h"
#include "resources/manager/translated.h"
#include "resources/manager/translations.h"

namespace manager::test {
namespace {

TEST(Language, TheConsoleSpeaksTheUsersLanguage) {
    const bool english = qEnvironmentVariable("NETKEY_EXPECTED_LANGUAGE") == QLatin1String("en");
    const auto expected = [english](const char* chinese, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : chinese);
    };
    InstallTranslations();

    FakeKeyService service;
    CKestrinManagerDlg dialog(service);
    EXPECT_EQ(dialog.windowTitle(), expected("网络锁服务管理", "Key Service Management"));
    EXPECT_EQ(Control<QPushButton>(&dialog, kConnectButton)->text(),
              expected("连接网络锁", "Connect to Key"));
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.windowTitle(), expected("关于 KestrinManager", "About KestrinManager"));
    // Code without Qt reaches the same translation.
    EXPECT_EQ(QString::fromStdString(CurrentConnectionsText(3)),
              expected("当前连接数:3", "Current connections: 3"));
    // Qt's own texts follow.
    QMessageBox box(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), expected("确定", "OK"));
}

// Every text of the console's windows fits its control, in the font the
// control draws it with: the static texts, buttons and check boxes, and what
// the find box, the progress bar and the walk's status line show.
TEST(Language, EveryTextFitsItsControl) {
    InstallTranslations();
    FakeKeyService service;
    CKestrinManagerDlg dialog(service);
    dialog.show();
    const auto overflowsWith = [&dialog](int id, const QString& text) {
        Control<QLabel>(&dialog, id)->setText(text);
        return platform::ui::test::TextsThatDoNotFit(dialog);
    };
    auto* progress = dialog.findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    progress->setValue(kModuleCount);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(dialog), std::vector<std::string>{});
    for (StringId hint : {StringId::kFindWhat, StringId::kNotFound})
        EXPECT_EQ(overflowsWith(kFindStatus, UiText(hint)), std::vector<std::string>{});
    const QString failed =
        UiText(StringId::kWalkFailed) + QLatin1Char('\n') + UiText(StringId::kWalkNoAnswer) +
        QLatin1Char('\n') +
        QString::fromStdString(FormatString(StringId::kShownTreeFrom, "12:34:56"));
    EXPECT_EQ(overflowsWith(kWalkStatus, failed), std::vector<std::string>{});

    CAboutDlg about(nullptr);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(about), std::vector<std::string>{});
    AdminCredentials credentials;
    CLogDlg login(credentials, nullptr);
    EXPECT_EQ(platform::ui::test::TextsThatDoNotFit(login), std::vector<std::string>{});
}

}  // namespace
}  // namespace manager::test
