// The console when its key service goes away in the middle of a walk and
// comes back, and what is left of the administrator's password when the
// console ends.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "keyclient/keyclient.h"
#include "keyclient/tests/fake_service.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/log_dlg.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/fake_key_service.h"
#include "manager/tests/tree_text.h"
#include "peers/keyservice/sim_process.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

// The real library, with a hook that runs before each connection query.
class HookedService : public LibraryKeyService {
public:
    std::function<void()> beforeConnectionQuery;

    Reply<keyclient::ConnectionRecord> QueryConnection(std::uint32_t handle, std::uint8_t module,
                                                       std::uint32_t slot,
                                                       std::stop_token stop) override {
        if (beforeConnectionQuery)
            beforeConnectionQuery();
        return LibraryKeyService::QueryConnection(handle, module, slot, std::move(stop));
    }
};

std::unique_ptr<keyservice::SimProcess> StartSim(const std::string& port) {
    return std::make_unique<keyservice::SimProcess>(std::vector<std::string>{
        "--scenario", std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/demo.ini",
        "--port", port});
}

class ServiceGone : public ::testing::Test {
protected:
    ServiceGone() {
        sim_ = StartSim("0");
        port_ = sim_->TcpPort();
        // The UDP retry goes to the TCP port, where nothing answers datagrams.
        config_ = std::make_unique<keyclient::test::ConfigInUse>(sim_->ClientConfig(1));
        dialog_ = std::make_unique<CKestrinManagerDlg>(service_);
        dialog_->setUpdatesEnabled(false);  // no painting (see console_test.cpp)
        dialog_->show();
        walks_ = std::make_unique<WalkEnds>(dialog_.get());
    }
    ~ServiceGone() override {
        walks_.reset();
        dialog_.reset();
    }
    QPushButton* Button(int id) { return Control<QPushButton>(dialog_.get(), id); }
    QTreeWidget* Tree() { return Control<QTreeWidget>(dialog_.get(), kTree); }

    HookedService service_;
    std::unique_ptr<keyservice::SimProcess> sim_;
    std::unique_ptr<keyclient::test::ConfigInUse> config_;
    std::uint16_t port_ = 0;
    std::unique_ptr<CKestrinManagerDlg> dialog_;
    std::unique_ptr<WalkEnds> walks_;
};

TEST_F(ServiceGone, DuringAWalkTheTreeKeepsTheLastCompleteOneAndSaysSo) {
    ASSERT_TRUE(sim_->Ready());
    Button(kConnectButton)->click();
    ASSERT_TRUE(walks_->Wait());
    const std::string full = TreeText(Tree());
    ASSERT_NE(full.find("  Module5\n"), std::string::npos) << full;
    QLabel* status = Control<QLabel>(dialog_.get(), kWalkStatus);
    EXPECT_FALSE(status->isVisible());

    // The service stops after the walk's tenth connection query.
    std::atomic<int> queries{0};
    service_.beforeConnectionQuery = [&] {
        if (++queries == 10)
            sim_.reset();
    };
    Button(kRefreshButton)->click();
    ASSERT_TRUE(walks_->Wait());
    service_.beforeConnectionQuery = nullptr;
    EXPECT_EQ(TreeText(Tree()), full) << "no partial tree";
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text().toStdString().rfind("读取锁信息失败：网络锁服务没有应答\n树中是 ", 0), 0u)
        << status->text().toStdString();
    EXPECT_TRUE(Button(kRefreshButton)->isEnabled());
    EXPECT_TRUE(Button(kConnectButton)->isEnabled());

    // Back on the same port: the next refresh reads the key again.
    sim_ = StartSim(std::to_string(port_));
    ASSERT_TRUE(sim_->Ready());
    Button(kRefreshButton)->click();
    ASSERT_TRUE(walks_->Wait());
    EXPECT_EQ(TreeText(Tree()), full);
    EXPECT_FALSE(status->isVisible());
}

// ---- The stored password when the console ends ----------------------------------------------

TEST(ConsoleEnd, WipesTheStoredCredentials) {
    FakeKeyService service;
    service.modules[3] = FakeModule{
        {1, 1, 5},
        {{0, FakeConnection{{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 0, 1, 1}, {{0, 4321}}}}}};
    // The dialog lives in storage of our own, so that its bytes can be read
    // after it has gone.
    alignas(CKestrinManagerDlg) unsigned char storage[sizeof(CKestrinManagerDlg)];
    auto* dialog = new (storage) CKestrinManagerDlg(service);
    dialog->setUpdatesEnabled(false);
    dialog->show();
    WalkEnds walks(dialog);
    Control<QPushButton>(dialog, kConnectButton)->click();
    ASSERT_TRUE(walks.Wait());

    // The administrator logs in for a force-disconnect, with "remember".
    const char kPassword[] = "Hunter2-Kestrin";
    AnswerWhenShown<CLogDlg> login([&kPassword](CLogDlg* shown) {
        Control<QLineEdit>(shown, kUserNameEdit)->setText(QStringLiteral("admin"));
        Control<QLineEdit>(shown, kPasswordEdit)->setText(QString::fromUtf8(kPassword));
        Control<QCheckBox>(shown, kRememberBox)->setChecked(true);
        Control<QPushButton>(shown, kDisconnectButton)->click();
    });
    QTreeWidget* tree = Control<QTreeWidget>(dialog, kTree);
    const auto connection =
        tree->findItems(QStringLiteral("客户连接情况"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(connection.size(), 1);
    ASSERT_TRUE(RightClick(tree, PositionOf(tree, connection.first()),
                           [](QMenu* menu) { Choose(menu, menu->actions()[1]); }));
    ASSERT_EQ(service.deletes.size(), 1u);
    ASSERT_EQ(std::string(service.deletes[0].password.data()), kPassword) << "stored and sent";

    dialog->~CKestrinManagerDlg();
    const std::string left(reinterpret_cast<const char*>(storage), sizeof storage);
    EXPECT_EQ(left.find(kPassword), std::string::npos);
    EXPECT_EQ(left.find("admin"), std::string::npos);
}

TEST(ConsoleEnd, NoCoreFileOnceTheLoginDialogHasBeenShown) {
    AdminCredentials credentials;
    CLogDlg login(credentials, nullptr);
    rlimit core{};
    ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
    EXPECT_EQ(core.rlim_cur, 0u);
    EXPECT_EQ(core.rlim_max, 0u);
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
}

}  // namespace
}  // namespace manager::test
