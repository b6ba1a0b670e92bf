// The main dialog on the offscreen platform, driven by an in-memory key
// service: states, connect flow, walk into the tree, refresh controls,
// context menu and force disconnect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include "keyclient/keyclient.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/log_dlg.h"
#include "manager/tests/fake_key_service.h"
#include "manager/tests/tree_text.h"
#include "platform/ui/message_recorder.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

using platform::ui::MessageRecorder;
using namespace std::chrono_literals;

constexpr std::array<std::uint8_t, 6> kMac{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

class Console : public ::testing::Test {
protected:
    Console() {
        FakeConnection client{{kMac, 1299346200, 2, 1}, {{0, 4321}, {1, 77}}};
        service.modules[3] = FakeModule{{1, 1, 5}, {{0, client}}};
        MakeDialog();
    }
    void MakeDialog(AutoRefresh::SleepFn sleep = {}, ThreadStart start = StartThread) {
        dialog.reset();
        dialog = std::make_unique<CKestrinManagerDlg>(service, nullptr, std::move(sleep),
                                                      std::move(start));
        // Laid out and focusable but never painted: Qt's painting hands image
        // work to threads of its own that ThreadSanitizer cannot follow.
        dialog->setUpdatesEnabled(false);
        dialog->show();
    }
    // Handles events until `done` or a generous deadline.
    static bool ProcessEventsUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    template <typename T>
    T* Get(int id) {
        return qobject_cast<T*>(dialog->Control(id));
    }
    QPushButton* ConnectButton() { return Get<QPushButton>(kConnectButton); }
    QLineEdit* VendorId() { return Get<QLineEdit>(kVendorIdEdit); }
    QCheckBox* AutoBox() { return Get<QCheckBox>(kAutoRefreshBox); }
    QLineEdit* Interval() { return Get<QLineEdit>(kIntervalEdit); }
    QPushButton* Refresh() { return Get<QPushButton>(kRefreshButton); }

    void ConnectAndWalk() {
        ConnectButton()->click();
        dialog->WaitForWalks();
    }

    QTreeWidgetItem* Find(const QString& text) {
        const auto found = dialog->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    std::unique_ptr<QMenu> MenuAt(QTreeWidgetItem* item) {
        dialog->Tree()->expandAll();
        return dialog->PrepareContextMenu(dialog->Tree()->visualItemRect(item).center());
    }

    FakeKeyService service;
    std::unique_ptr<CKestrinManagerDlg> dialog;
};

TEST_F(Console, StartState) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("网络锁服务管理"));
    EXPECT_EQ(VendorId()->text(), QStringLiteral("00000000"));
    EXPECT_EQ(VendorId()->selectedText(), QStringLiteral("00000000"));
    EXPECT_EQ(dialog->focusWidget(), VendorId());
    EXPECT_FALSE(AutoBox()->isEnabled());
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
}

struct FailedConnect {
    const char* name;
    const char* vendorId;
    std::uint32_t findStatus;
    std::uint32_t openStatus;
    const char* message;
};

class ConnectFailure : public Console, public ::testing::WithParamInterface<FailedConnect> {};

TEST_P(ConnectFailure, ShowsItsMessageAndReturnsToIdle) {
    service.findStatus = GetParam().findStatus;
    service.openStatus = GetParam().openStatus;
    VendorId()->setText(QString::fromUtf8(GetParam().vendorId));
    MessageRecorder messages;
    ConnectButton()->click();
    ASSERT_EQ(messages.Texts(), std::vector<QString>{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
    EXPECT_TRUE(VendorId()->isEnabled());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_FALSE(dialog->AutoRefreshOn());
    EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 0);
    if (std::string(GetParam().vendorId).empty()) {
        EXPECT_EQ(dialog->focusWidget(), VendorId());
    }
    // Idle again: the next click connects.
    service.findStatus = service.openStatus = 0;
    VendorId()->setText(QStringLiteral("00000000"));
    ConnectAndWalk();
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConnectFailure,
    ::testing::Values(
        FailedConnect{"EmptyVendorId", "", 0, 0, "请输入正确的VendorID"},
        FailedConnect{"NoServiceAnswers", "00000000", keyclient::KS_ERR_EXCHANGE, 0,
                      "查找锁失败\n没有网络锁服务应答：127.0.0.1 端口 3152（TCP，然后 UDP）"},
        FailedConnect{"VendorIdNotServed", "00000000", 0xF0000004, 0,
                      "查找锁失败\n网络锁服务返回状态 0xF0000004：该服务不提供此 VendorID"},
        FailedConnect{"FindRefused", "00000000", 0xF0000031, 0,
                      "查找锁失败\n网络锁服务返回状态 0xF0000031"},
        FailedConnect{"OpenFails", "00000000", 0, 0xF0000010, "打开锁失败"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Console, ConnectFillsTheTreeAndEnablesTheRefreshControls) {
    VendorId()->setText(QStringLiteral("ABCDEFGHIJKL"));
    ConnectAndWalk();
    EXPECT_EQ(service.finds, std::vector<std::string>{"ABCDEFGHIJKL"});
    EXPECT_EQ(dialog->Handle(), 0x1234u);
    EXPECT_EQ(TreeText(dialog->Tree()),
              "加密锁\n  Module3\n    共享打开\n    当前连接数:1\n    最大连接数:5\n"
              "    客户连接情况\n      00-1a-2b-3c-4d-5e\n      最近连接时间:2011-03-06 01:30:00\n"
              "      共享连接数:2\n      使用状态:1\n      正在使用的进程ID\n        4321\n"
              "        77\n");
    EXPECT_FALSE(dialog->Tree()->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(AutoBox()->isEnabled());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
    EXPECT_FALSE(VendorId()->isEnabled());
}

TEST_F(Console, ConnectionNodesReachTheTreeWhileTheServiceIsStillBusy) {
    service.Edit([](auto& modules) {
        modules[3].connections[1] = FakeConnection{{kMac, 0, 1, 1}, {{0, 99}}};
    });
    service.HoldConnectionsFrom(1);
    ConnectButton()->click();
    // The walk waits on the service after the first connection: what it has
    // is in the tree all the same.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Find(QStringLiteral("4321")) != nullptr; }));
    EXPECT_EQ(service.connectionQueries, 1);
    EXPECT_FALSE(Refresh()->isEnabled()) << "the walk has not ended";
    service.Release();
    dialog->WaitForWalks();
    EXPECT_NE(Find(QStringLiteral("99")), nullptr);
    EXPECT_TRUE(Refresh()->isEnabled());
}

TEST_F(Console, ClosingEndsAWalkThatWaitsOnTheService) {
    service.HoldConnectionsFrom(0);
    ConnectButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Find(QStringLiteral("Module3")) != nullptr; }));
    dialog->reject();
    dialog.reset();  // joins the walk, which the stop has released
    EXPECT_EQ(service.connectionQueries, 0);
}

TEST_F(Console, ThreadsTheSystemRefusesAreNotReportedAndTriedAgain) {
    // Refused: the auto-refresh thread at start-up, then the connect's walk.
    std::atomic<int> refusals{2};
    MakeDialog([](std::chrono::milliseconds) { std::this_thread::sleep_for(1ms); },
               [&refusals](ThreadBody body) -> std::jthread {
                   if (refusals.fetch_sub(1) > 0)
                       throw std::system_error(
                           std::make_error_code(std::errc::resource_unavailable_try_again));
                   return StartThread(std::move(body));
               });
    ConnectButton()->click();  // any message box fails the test
    EXPECT_EQ(service.moduleQueries, 0);
    EXPECT_EQ(TreeText(dialog->Tree()), "加密锁\n");
    EXPECT_TRUE(Refresh()->isEnabled());
    EXPECT_TRUE(AutoBox()->isEnabled());

    Refresh()->click();
    dialog->WaitForWalks();
    EXPECT_NE(Find(QStringLiteral("Module3")), nullptr);

    // The auto-refresh thread is started when automatic refresh is asked for.
    const int walked = service.moduleQueries;
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    EXPECT_TRUE(ProcessEventsUntil([&] { return service.moduleQueries > walked; }));
    AutoBox()->click();
    dialog->WaitForWalks();
}

TEST_F(Console, SecondConnectReplacesTheTree) {
    ConnectAndWalk();
    ConnectButton()->click();  // back to Idle; the tree stays
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
    EXPECT_NE(Find(QStringLiteral("Module3")), nullptr);
    EXPECT_TRUE(Refresh()->isEnabled());

    service.nextHandle = 0x5678;
    service.Edit([](auto& modules) {
        modules.clear();
        modules[12] = FakeModule{{0, 1, 1}, {}};
    });
    ConnectAndWalk();
    EXPECT_EQ(dialog->Handle(), 0x5678u);
    EXPECT_EQ(TreeText(dialog->Tree()),
              "加密锁\n  Module12\n    私有打开\n    当前连接数:1\n    最大连接数:1\n");
}

class EnterKey : public Console, public ::testing::WithParamInterface<int> {};

TEST_P(EnterKey, ActsAsTheConnectButtonInEitherState) {
    ConnectAndWalk();
    ConnectButton()->click();  // Idle, with every control enabled
    QWidget* target = dialog->Control(GetParam());
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    dialog->WaitForWalks();
    EXPECT_EQ(service.finds.size(), 2u);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
    QTest::keyClick(dialog->Control(GetParam()), Qt::Key_Enter);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
}

INSTANTIATE_TEST_SUITE_P(Console, EnterKey, ::testing::Values(kVendorIdEdit, kIntervalEdit, kTree));

TEST_F(Console, EnterOnAPushButtonPressesThatButton) {
    ConnectAndWalk();
    const int walksBefore = service.moduleQueries / 64;
    Refresh()->setFocus();
    QTest::keyClick(Refresh(), Qt::Key_Return);
    dialog->WaitForWalks();
    EXPECT_EQ(service.moduleQueries / 64, walksBefore + 1);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
}

class IntervalRefused : public Console, public ::testing::WithParamInterface<const char*> {};

TEST_P(IntervalRefused, ShowsTheMessageAndLeavesTheBoxUnchecked) {
    ConnectAndWalk();
    Interval()->setText(QString::fromUtf8(GetParam()));
    MessageRecorder messages;
    AutoBox()->click();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("刷新时间间隔必须大于60秒")});
    EXPECT_FALSE(AutoBox()->isChecked());
    EXPECT_FALSE(dialog->AutoRefreshOn());
    EXPECT_EQ(dialog->RefreshInterval(), 60);
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Console, IntervalRefused,
                         ::testing::Values("", "abc", "0", "-5", "60", "4294968"));

TEST_F(Console, AutomaticRefreshKeepsRefreshAndIntervalDisabledAcrossWalks) {
    ConnectAndWalk();
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    EXPECT_TRUE(dialog->AutoRefreshOn());
    EXPECT_EQ(dialog->RefreshInterval(), 61);
    EXPECT_TRUE(AutoBox()->isChecked());
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());

    // The menu item still walks; the walk's end leaves the controls alone.
    const int before = service.moduleQueries;
    dialog->OnMenuCommand(kRefreshCommand);
    dialog->WaitForWalks();
    EXPECT_GT(service.moduleQueries, before);
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_TRUE(AutoBox()->isEnabled());

    AutoBox()->click();  // Manual again
    EXPECT_FALSE(dialog->AutoRefreshOn());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
}

TEST_F(Console, ConnectInAutomaticClearsTheFlagButLeavesRefreshDisabled) {
    ConnectAndWalk();
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    dialog->WaitForWalks();
    ConnectButton()->click();
    EXPECT_FALSE(dialog->AutoRefreshOn());
    EXPECT_FALSE(AutoBox()->isChecked());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
}

TEST_F(Console, AboutBoxFromF1) {
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* about = QApplication::activeModalWidget()) {
            title = about->windowTitle();
            qobject_cast<QDialog*>(about)->accept();
        }
    });
    QApplication::setActiveWindow(dialog.get());
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_EQ(title, QStringLiteral("关于 KestrinManager"));
}

// Context menu cases.
struct MenuCase {
    const char* name;
    const char* item;  // exact text of the clicked item
    bool enabled;
    std::uint32_t pid;
};

class ContextMenu : public Console, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenu, NamesTheTargetFromTheNodeTexts) {
    ConnectAndWalk();
    QTreeWidgetItem* item = Find(QString::fromUtf8(GetParam().item));
    ASSERT_NE(item, nullptr);
    std::unique_ptr<QMenu> menu = MenuAt(item);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("刷新"));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("强制断开"));
    EXPECT_EQ(menu->actions()[1]->isEnabled(), GetParam().enabled);
    EXPECT_EQ(dialog->Tree()->currentItem(), item);
    const DisconnectTarget& target = dialog->Target();
    if (GetParam().enabled) {
        EXPECT_EQ(target.module, 3);
        EXPECT_EQ(target.adapterAddress, kMac);
        EXPECT_EQ(target.processId, GetParam().pid);
    } else {
        EXPECT_EQ(target.module, 0);
        EXPECT_EQ(target.adapterAddress, (std::array<std::uint8_t, 6>{}));
        EXPECT_EQ(target.processId, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Console, ContextMenu,
    ::testing::Values(MenuCase{"Root", "加密锁", false, 0}, MenuCase{"Module", "Module3", false, 0},
                      MenuCase{"ModuleLeaf", "最大连接数:5", false, 0},
                      MenuCase{"ConnectionLeaf", "00-1a-2b-3c-4d-5e", false, 0},
                      MenuCase{"ProcessesNode", "正在使用的进程ID", false, 0},
                      MenuCase{"Connection", "客户连接情况", true, 0},
                      MenuCase{"ProcessLeaf", "4321", true, 4321}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Console, ContextMenuOnEmptySpaceUsesTheSelectedItemOrNothing) {
    ConnectAndWalk();
    const QPoint empty(5, dialog->Tree()->viewport()->height() - 3);
    ASSERT_EQ(dialog->Tree()->itemAt(empty), nullptr);
    EXPECT_EQ(dialog->PrepareContextMenu(empty), nullptr);

    dialog->Tree()->expandAll();
    dialog->Tree()->setCurrentItem(Find(QStringLiteral("4321")));
    std::unique_ptr<QMenu> menu = dialog->PrepareContextMenu(empty);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(dialog->Target().processId, 4321u);
}

// Answers the login dialog once it is shown by a modal run.
void AnswerLogin(std::function<void(CLogDlg*)> answer) {
    QTimer::singleShot(0, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* login = qobject_cast<CLogDlg*>(w); login && login->isVisible()) {
                answer(login);
                return;
            }
        }
        ADD_FAILURE() << "no login dialog";
    });
}

void TypeLogin(CLogDlg* login, const QString& user, const QString& password, bool remember) {
    qobject_cast<QLineEdit*>(login->Control(kUserNameEdit))->setText(user);
    qobject_cast<QLineEdit*>(login->Control(kPasswordEdit))->setText(password);
    qobject_cast<QCheckBox*>(login->Control(kRememberBox))->setChecked(remember);
}

void Press(CLogDlg* login, int id) {
    qobject_cast<QPushButton*>(login->Control(id))->click();
}

TEST_F(Console, DeletedShowsItsMessageAndWalksAgain) {
    ConnectAndWalk();
    MenuAt(Find(QStringLiteral("4321")));
    service.deleteStatus = keyclient::KS_DELETED;
    service.Edit([](auto& modules) { modules[3].connections[0].pids.erase(0); });
    AnswerLogin([](CLogDlg* login) {
        TypeLogin(login, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
        Press(login, kDisconnectButton);
    });
    MessageRecorder messages;
    dialog->OnMenuCommand(kForceDisconnectCommand);
    dialog->WaitForWalks();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("删除成功")});
    ASSERT_EQ(service.deletes.size(), 1u);
    const DeleteCall& call = service.deletes[0];
    EXPECT_EQ(call.handle, 0x1234u);
    EXPECT_EQ(call.target.module, 3);
    EXPECT_EQ(call.target.adapterAddress, kMac);
    EXPECT_EQ(call.target.processId, 4321u);
    EXPECT_EQ(std::string(call.user.data()), "admin");
    EXPECT_EQ(std::string(call.password.data()), "kestrin");
    EXPECT_EQ(Find(QStringLiteral("4321")), nullptr);  // the walk after it
    EXPECT_NE(Find(QStringLiteral("77")), nullptr);
}

TEST_F(Console, BadLoginShowsItsMessageAndOtherStatusesNothing) {
    ConnectAndWalk();
    MenuAt(Find(QStringLiteral("客户连接情况")));
    for (std::uint32_t status : {keyclient::KS_BAD_LOGIN, keyclient::KS_ERR_EXCHANGE, 0u}) {
        service.deleteStatus = status;
        AnswerLogin([](CLogDlg* login) {
            TypeLogin(login, QStringLiteral("admin"), QStringLiteral("wrong"), false);
            Press(login, kDisconnectButton);
        });
        const int queries = service.moduleQueries;
        MessageRecorder messages;
        dialog->OnMenuCommand(kForceDisconnectCommand);
        dialog->WaitForWalks();
        if (status == keyclient::KS_BAD_LOGIN) {
            EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("用户名或密码不正确")});
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << status;
        }
        EXPECT_EQ(service.moduleQueries, queries) << "no walk after " << status;
    }
    EXPECT_EQ(service.deletes.size(), 3u);
}

TEST_F(Console, CancelledLoginSendsNothing) {
    ConnectAndWalk();
    MenuAt(Find(QStringLiteral("客户连接情况")));
    AnswerLogin([](CLogDlg* login) {
        TypeLogin(login, QStringLiteral("admin"), QStringLiteral("kestrin"), true);
        Press(login, kCancelButton);
    });
    dialog->OnMenuCommand(kForceDisconnectCommand);
    EXPECT_TRUE(service.deletes.empty());
    EXPECT_EQ(dialog->Credentials().remember, 0);
}

TEST_F(Console, RememberSetByARefusedLoginSendsLaterWithoutAsking) {
    ConnectAndWalk();
    MenuAt(Find(QStringLiteral("客户连接情况")));
    AnswerLogin([](CLogDlg* login) {
        TypeLogin(login, QStringLiteral("admin"), QString(), true);
        MessageRecorder messages;
        Press(login, kDisconnectButton);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("请正确输入用户名和密码")});
        EXPECT_TRUE(login->isVisible());
        Press(login, kCancelButton);
    });
    dialog->OnMenuCommand(kForceDisconnectCommand);
    EXPECT_TRUE(service.deletes.empty());
    EXPECT_EQ(dialog->Credentials().remember, 1);

    // No dialog now: the stored credentials (still zero bytes) go out at once.
    service.deleteStatus = keyclient::KS_BAD_LOGIN;
    MessageRecorder messages;
    dialog->OnMenuCommand(kForceDisconnectCommand);
    ASSERT_EQ(service.deletes.size(), 1u);
    EXPECT_EQ(service.deletes[0].user, (std::array<char, kCredentialBytes>{}));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("用户名或密码不正确")});
}

// The login dialog on its own.
class Login : public ::testing::Test {
protected:
    Login() : login(credentials, nullptr) { login.show(); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(login.Control(id)); }

    AdminCredentials credentials;
    CLogDlg login;
};

TEST_F(Login, StartsEmptyWithHiddenPassword) {
    EXPECT_TRUE(Edit(kUserNameEdit)->text().isEmpty());
    EXPECT_EQ(Edit(kPasswordEdit)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(login.Control(kRememberBox))->isChecked());
    EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Login, LengthIsCheckedInCodePage936Bytes) {
    QString hundred;
    for (int i = 0; i < 50; ++i)
        hundred += QStringLiteral("管");
    TypeLogin(&login, hundred + QStringLiteral("x"), QStringLiteral("pw"), false);
    {
        MessageRecorder messages;
        Press(&login, kDisconnectButton);
        EXPECT_EQ(messages.Texts(),
                  std::vector<QString>{QStringLiteral("用户名，密码的最大长度不能超过50")});
    }
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.focusWidget(), Edit(kUserNameEdit));
    TypeLogin(&login, hundred, QStringLiteral("pw"), false);
    Press(&login, kDisconnectButton);
    EXPECT_EQ(login.result(), CLogDlg::kAccepted);
    EXPECT_EQ(static_cast<unsigned char>(credentials.userName[99]), 0xDC);
}

TEST_F(Login, EnterClosesWithoutStoringAnything) {
    credentials.remember = 0;
    TypeLogin(&login, QStringLiteral("admin"), QStringLiteral("kestrin"), true);
    Edit(kPasswordEdit)->setFocus();
    QTest::keyClick(Edit(kPasswordEdit), Qt::Key_Return);
    EXPECT_FALSE(login.isVisible());
    EXPECT_NE(login.result(), CLogDlg::kAccepted);
    EXPECT_EQ(credentials.remember, 0);
    EXPECT_EQ(credentials.userName[0], 0);
    EXPECT_TRUE(Edit(kPasswordEdit)->text().isEmpty());
}

}  // namespace
}  // namespace manager::test
