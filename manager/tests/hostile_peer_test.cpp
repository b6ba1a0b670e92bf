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
#include <sstream>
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
#include "platform/ui/message_recorder.h"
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
    EXPECT_EQ(status->text().toStdString().rfind("读取锁信息失败\n网络锁服务没有应答\n树中是 ", 0),
              0u)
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

// ---- Two keys on one service, restarts, split replies -------------------------------------

constexpr char kKeyB[] = "BBBBBBBB";
constexpr char kKeyBScenario[] =
    "[Service]\nVendorIDs=BBBBBBBB\nKeyHandle=0x4B530077\n"
    "[Module3]\nShared=1\nMaxConnections=4\n"
    "Slot0=00-bb-00-00-00-01, 2026-12-12 08:00:00, 1, 777 888\n";
// The demo key's adapter addresses, none of which key B has.
const char* const kKeyAAddresses[] = {"00-1a-2b-3c-4d-5e", "00-1a-2b-3c-4d-61", "00-50-56-c0-00-08",
                                      "00-1a-2b-3c-4d-70", "00-e0-4c-68-01-2a"};

// The demo key, whose replies travel as `replies` (a [Replies] section's
// lines) says, and key B, on one stand-in; the console connected to it
// through the real library.
class StandInKeys : public ::testing::Test {
protected:
    void Serve(const std::string& replies, bool withKeyB = true) {
        std::ifstream demo(std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/demo.ini");
        std::stringstream a;
        a << demo.rdbuf() << "\n[Replies]\n" << replies << "\n";
        dir_.Write("a.ini", a.str());
        dir_.Write("b.ini", kKeyBScenario);
        std::vector<std::string> args = {"--scenario", dir_.Path() + "/a.ini"};
        if (withKeyB)
            args.insert(args.end(), {"--scenario", dir_.Path() + "/b.ini"});
        args.insert(args.end(), {"--port", "0"});
        sim_ = std::make_unique<keyservice::SimProcess>(args);
        ASSERT_TRUE(sim_->Ready()) << sim_->Log();
        config_ = std::make_unique<keyclient::test::ConfigInUse>(sim_->ClientConfig(1));
        dialog_ = std::make_unique<CKestrinManagerDlg>(service_);
        dialog_->setUpdatesEnabled(false);  // no painting (see console_test.cpp)
        dialog_->show();
        walks_ = std::make_unique<WalkEnds>(dialog_.get());
    }
    ~StandInKeys() override {
        walks_.reset();
        dialog_.reset();
    }
    QPushButton* Button(int id) { return Control<QPushButton>(dialog_.get(), id); }
    QTreeWidget* Tree() { return Control<QTreeWidget>(dialog_.get(), kTree); }
    QLabel* Status() { return Control<QLabel>(dialog_.get(), kWalkStatus); }
    QTreeWidgetItem* Find(const char* text) {
        const auto found =
            Tree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void Connect(const char* vendorId) {
        Control<QLineEdit>(dialog_.get(), kVendorIdEdit)->setText(QString::fromUtf8(vendorId));
        Button(kConnectButton)->click();
    }
    // Right-clicks `item`, chooses "强制断开" and logs in as the demo's
    // administrator; returns the messages shown.
    std::vector<QString> ForceDisconnect(QTreeWidgetItem* item) {
        platform::ui::MessageRecorder messages;
        AnswerWhenShown<CLogDlg> login([](CLogDlg* shown) {
            Control<QLineEdit>(shown, kUserNameEdit)->setText(QStringLiteral("admin"));
            Control<QLineEdit>(shown, kPasswordEdit)->setText(QStringLiteral("kestrin"));
            Control<QPushButton>(shown, kDisconnectButton)->click();
        });
        EXPECT_TRUE(RightClick(Tree(), PositionOf(Tree(), item),
                               [](QMenu* menu) { Choose(menu, menu->actions()[1]); }));
        EXPECT_TRUE(CallEnds(dialog_.get()));
        return messages.Texts();
    }
    // The stand-in's log lines that start with `start`.
    std::vector<std::string> LogLines(const std::string& start) const {
        std::vector<std::string> lines;
        std::stringstream log(sim_->Log());
        for (std::string line; std::getline(log, line);) {
            if (const auto at = line.find(start); at != std::string::npos)
                lines.push_back(line.substr(at));
        }
        return lines;
    }

    keyclient::test::TempDir dir_;
    LibraryKeyService service_;
    std::unique_ptr<keyservice::SimProcess> sim_;
    std::unique_ptr<keyclient::test::ConfigInUse> config_;
    std::unique_ptr<CKestrinManagerDlg> dialog_;
    std::unique_ptr<WalkEnds> walks_;
};

// Every node that reaches the tree from now on, with its subtree, as text.
class InsertedTexts {
public:
    explicit InsertedTexts(QTreeWidget* tree) : tree_(tree) {
        QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, &guard_,
                         [this](const QModelIndex& parent, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 AppendTreeText(
                                     tree_->itemFromIndex(tree_->model()->index(row, 0, parent)), 0,
                                     texts_);
                         });
    }
    const std::string& Texts() const { return texts_; }

private:
    QTreeWidget* tree_;
    QObject guard_;
    std::string texts_;
};

// Connecting to another key while a slow walk of the first runs: nothing of
// the first key reaches the tree from then on, and a force disconnect of a
// node of the new tree reaches the service with the new key's handle and
// that node's connection.
TEST_F(StandInKeys, AConnectStopsTheWalkOfTheKeyBefore) {
    Serve("QueryConnection=late 3");
    Connect("00000000");
    ASSERT_TRUE(ProcessEventsUntil([this] { return Find("00-1a-2b-3c-4d-5e") != nullptr; }));
    Button(kConnectButton)->click();  // "连接其他设备": back to Idle
    InsertedTexts inserted(Tree());
    Connect(kKeyB);
    ASSERT_TRUE(walks_->Wait());
    // Time enough for the walk before to have added more, were it going on.
    ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(500));
    for (const char* address : kKeyAAddresses)
        EXPECT_EQ(inserted.Texts().find(address), std::string::npos) << inserted.Texts();
    EXPECT_EQ(
        TreeText(Tree()),
        "加密锁\n  Module3\n    共享打开\n    当前连接数:1\n    最大连接数:4\n"
        "    客户连接情况\n      00-bb-00-00-00-01\n      最近连接时间:2026-12-12 16:00:00\n"
        "      共享连接数:2\n      使用状态:1\n      正在使用的进程ID\n        777\n        888\n");

    QTreeWidgetItem* connection = Find("客户连接情况");
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(ForceDisconnect(connection), std::vector<QString>{QStringLiteral("删除成功")});
    EXPECT_EQ(LogLines("deleted"),
              std::vector<std::string>{
                  "deleted handle=0x4B530077 module=3 mac=00-bb-00-00-00-01 connection"});
}

// A walk waiting for a query that the service never answers does not hold
// back a connect: the connect stops it and goes at once.
TEST_F(StandInKeys, AConnectDoesNotWaitForAHungQueryOfTheWalkBefore) {
    Serve("QueryConnection=late 60000");
    Connect("00000000");
    ASSERT_TRUE(ProcessEventsUntil([this] { return Find("Module0") != nullptr; }));
    Button(kConnectButton)->click();
    const auto start = std::chrono::steady_clock::now();
    Connect(kKeyB);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "waited for the hung query (TimeOut=1: 11 seconds and more)";
    ASSERT_TRUE(walks_->Wait());
    EXPECT_NE(Find("00-bb-00-00-00-01"), nullptr);
}

// A service that restarts gives new handles and refuses the old one: the
// walk says so, the tree stays as it was, and the console opens the key
// again once by itself and reads it with the new handle.
TEST_F(StandInKeys, AfterARestartTheKeyIsOpenedAgain) {
    Serve("", false);
    Connect("00000000");
    ASSERT_TRUE(walks_->Wait());
    const std::string full = TreeText(Tree());
    ASSERT_TRUE(sim_->Restart());
    InsertedTexts inserted(Tree());
    Button(kRefreshButton)->click();
    ASSERT_TRUE(walks_->Wait(2));  // the refused walk, then the one after the reopen
    EXPECT_EQ(TreeText(Tree()), full);
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_EQ(Status()->text(),
              QStringLiteral("网络锁服务拒绝了锁句柄（0xF0000005），可能已重新启动\n已重新打开锁"));
    // The walk after the next shows no word of it.
    Button(kRefreshButton)->click();
    ASSERT_TRUE(walks_->Wait());
    EXPECT_FALSE(Status()->isVisible());
}

// A process reply split after its 33rd byte, in the middle of the process
// id: the tree shows the id, and a force disconnect of it names it.
TEST_F(StandInKeys, AProcessReplyInTwoSegmentsIsReadWhole) {
    Serve("QueryProcess=split 33 100", false);
    Connect("00000000");
    ASSERT_TRUE(walks_->Wait());
    for (const char* pid : {"4120", "4388", "5012", "2216", "7788", "7790", "3304", "9120"})
        EXPECT_NE(Find(pid), nullptr) << pid << "\n" << TreeText(Tree());
    QTreeWidgetItem* process = Find("4388");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(ForceDisconnect(process), std::vector<QString>{QStringLiteral("删除成功")});
    EXPECT_EQ(LogLines("deleted"),
              std::vector<std::string>{
                  "deleted handle=0x4B530001 module=0 mac=00-1a-2b-3c-4d-5e pid=4388"});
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
    ASSERT_TRUE(CallEnds(dialog));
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
