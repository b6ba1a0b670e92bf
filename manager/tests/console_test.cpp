// The main dialog on the offscreen platform, driven by an in-memory key
// service as a user drives it: states, connect flow, walk into the tree,
// refresh controls, context menu and force disconnect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "keyclient/keyclient.h"
#include "manager/about_dlg.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/log_dlg.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/fake_key_service.h"
#include "manager/tests/tree_text.h"
#include "platform/ui/message_recorder.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

using platform::ui::MessageRecorder;
using namespace std::chrono_literals;

// Drives the console dialog on the offscreen platform against an in-memory key service, as a user
// would, and checks what it shows. The Console fixture builds the dialog with a logging sleep
// function and a counting thread starter, so a test can hold the auto-refresh thread inside its
// interval and count walk threads. Module 3 starts with one client connection at the adapter
// address kMac, with processes 4321 and 77. Each test clicks or types, then waits on the service
// calls, on walk ends or on thread counts before it reads the tree, the controls and the recorded
// message boxes.
constexpr std::array<std::uint8_t, 6> kMac{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

// The auto-refresh thread's sleeps as it asks for them. A poll lasts 20 ms;
// a sleep of the interval lasts until the intervals are released, as a
// sleep of 61 seconds would last for the whole of a test.
class SleepLog {
public:
    // Logs each requested duration under the mutex. A poll of 20 ms or less really sleeps, with
    // the lock dropped first so the test thread can read the log meanwhile. Any longer sleep
    // blocks until ReleaseIntervals, and after that every later long sleep returns at once because
    // the flag stays set.
    AutoRefresh::SleepFn Sleep() {
        return [this](std::chrono::milliseconds d) {
            std::unique_lock lock(mutex_);
            sleeps_.push_back(d);
            if (d <= 20ms) {
                lock.unlock();
                std::this_thread::sleep_for(d);
                return;
            }
            // The wait releases mutex_ while it blocks, so Sleeps and ReleaseIntervals can still
            // take the lock.
            released_.wait(lock, [this] { return intervalsReleased_; });
        };
    }
    // Every sleep of the interval ends, now and from now on.
    void ReleaseIntervals() {
        {
            // The flag is set under the lock before the notify, so a sleeper between its predicate
            // check and its block cannot miss it. notify_all wakes every blocked sleep, not just
            // one.
            std::lock_guard lock(mutex_);
            intervalsReleased_ = true;
        }
        released_.notify_all();
    }
    // Returns a copy, so the caller reads it without the lock while the thread goes on appending.
    std::vector<std::chrono::milliseconds> Sleeps() {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }
    // Waits until the thread has asked for `count` sleeps more than now, and
    // gives those.
    std::vector<std::chrono::milliseconds> NextSleeps(std::size_t count) {
        // Counts from what is already logged, so older sleeps are left out. With 5 logged and
        // count 3 it waits for 8 and returns entries 5 to 7, or more if the thread has gone on.
        // After the ten-second limit the result is just shorter.
        const std::size_t from = Sleeps().size();
        ProcessEventsUntil([&] { return Sleeps().size() >= from + count; });
        const auto all = Sleeps();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    // Never cleared again once set.
    bool intervalsReleased_ = false;
    std::vector<std::chrono::milliseconds> sleeps_;
};

// Members are destroyed in reverse order: walks_ first, because its spy watches a child of the
// dialog, then dialog_, and only after that the service, the thread counter and the sleep log that
// the dialog uses.
class Console : public ::testing::Test {
protected:
    Console() {
        // In the walked tree this connection's record shows as shared-connection count 2 and usage
        // state 1, with process 4321 in slot 0 and 77 in slot 1.
        FakeConnection client{{kMac, 1299346200, 2, 1}, {{0, 4321}, {1, 77}}};
        // The module record {1, 1, 5} shows as a shared open with one current and five maximum
        // connections; {0, 1, 1} for module 12 further down shows as a private open.
        service_.modules[3] = FakeModule{{1, 1, 5}, {{0, client}}};
        // Every test starts with the dialog already built and shown. A test that needs other
        // sleeps or thread starts calls MakeDialog again.
        MakeDialog(sleeps_.Sleep(), threads_.Start());
    }
    ~Console() override {
        // The auto-refresh thread's stop cannot cut a sleep of ours short.
        sleeps_.ReleaseIntervals();
    }
    // Drops the old WalkEnds before the old dialog, since its spy is on that dialog's TreeUpdates.
    // The new WalkEnds is made once the new dialog exists, so it finds the new TreeUpdates and
    // counts from zero.
    void MakeDialog(AutoRefresh::SleepFn sleep, ThreadStart start) {
        walks_.reset();
        dialog_.reset();
        dialog_ = std::make_unique<CKestrinManagerDlg>(service_, nullptr, std::move(sleep),
                                                       std::move(start));
        // Laid out and focusable but never painted: Qt's painting hands image
        // work to threads of its own that ThreadSanitizer cannot follow.
        dialog_->setUpdatesEnabled(false);
        dialog_->show();
        walks_ = std::make_unique<WalkEnds>(dialog_.get());
    }

    // Each accessor looks its control up by resource id on every call, so it follows a dialog that
    // MakeDialog has rebuilt.
    QPushButton* ConnectButton() { return Control<QPushButton>(dialog_.get(), kConnectButton); }
    QLineEdit* VendorId() { return Control<QLineEdit>(dialog_.get(), kVendorIdEdit); }
    QCheckBox* AutoBox() { return Control<QCheckBox>(dialog_.get(), kAutoRefreshBox); }
    QLineEdit* Interval() { return Control<QLineEdit>(dialog_.get(), kIntervalEdit); }
    QPushButton* Refresh() { return Control<QPushButton>(dialog_.get(), kRefreshButton); }
    QTreeWidget* Tree() { return Control<QTreeWidget>(dialog_.get(), kTree); }

    // Waits for the next walk to end and its thread to finish: every walk
    // asked for so far has then run.
    void WaitForWalk() {
        // Wait adds one to the total it waits for, so each call waits for a further walk end, not
        // for one already counted.
        ASSERT_TRUE(walks_->Wait());
        // The auto-refresh thread runs on.
        ASSERT_TRUE(ProcessEventsUntil([this] { return threads_.Running() == 1; }));
    }
    // From Idle the click runs the find and the open as service calls, and then a walk starts;
    // WaitForWalk waits for that walk.
    void ConnectAndWalk() {
        ConnectButton()->click();
        WaitForWalk();
    }

    // Matches exact text at every level and returns the first match in the tree's search order, or
    // null. A text shown twice, such as 77 in the F3 test, yields only the first.
    QTreeWidgetItem* Find(const QString& text) {
        const auto found = Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Right-clicks the item with this text and hands the menu to `use`.
    void RightClick(const QString& item, const std::function<void(QMenu*)>& use) {
        QTreeWidgetItem* found = Find(item);
        // A failed ASSERT here returns only from this helper; the calling test then goes on with a
        // fatal failure already recorded.
        ASSERT_NE(found, nullptr) << item.toStdString();
        ASSERT_TRUE(test::RightClick(Tree(), PositionOf(Tree(), found), use));
    }
    // Right-clicks `item` and chooses "强制断开".
    void ForceDisconnect(const QString& item) {
        // actions()[1] is the force-disconnect item, in the layout that ContextMenu checks:
        // refresh, force disconnect, separator, export.
        RightClick(item, [](QMenu* menu) { Choose(menu, menu->actions()[1]); });
        // When the login is cancelled and nothing is sent, the dialog is not busy and CallEnds
        // returns at once.
        ASSERT_TRUE(CallEnds(dialog_.get()));
    }

    SleepLog sleeps_;
    ThreadCount threads_;
    FakeKeyService service_;
    std::unique_ptr<CKestrinManagerDlg> dialog_;
    std::unique_ptr<WalkEnds> walks_;
};

// Before any connect only the vendor id box can be used; its eight zeros are selected and focused,
// so typing replaces them.
TEST_F(Console, StartState) {
    EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("网络锁服务管理"));
    EXPECT_FALSE(dialog_->windowIcon().isNull());
    EXPECT_EQ(VendorId()->text(), QStringLiteral("00000000"));
    EXPECT_EQ(VendorId()->selectedText(), QStringLiteral("00000000"));
    EXPECT_EQ(dialog_->focusWidget(), VendorId());
    EXPECT_FALSE(AutoBox()->isEnabled());
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
}

// name becomes the test's suffix; findStatus and openStatus are the fake service's answers;
// message is the single message box text expected.
struct FailedConnect {
    const char* name;
    const char* vendorId;
    std::uint32_t findStatus;
    std::uint32_t openStatus;
    const char* message;
};

class ConnectFailure : public Console, public ::testing::WithParamInterface<FailedConnect> {};

TEST_P(ConnectFailure, ShowsItsMessageAndReturnsToIdle) {
    service_.findStatus = GetParam().findStatus;
    service_.openStatus = GetParam().openStatus;
    VendorId()->setText(QString::fromUtf8(GetParam().vendorId));
    MessageRecorder messages;
    ConnectButton()->click();
    // The connect runs its calls through ServiceCalls, so the message box shows only after
    // CallEnds has handed the result back.
    ASSERT_TRUE(CallEnds(dialog_.get()));
    ASSERT_EQ(messages.Texts(), std::vector<QString>{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
    EXPECT_TRUE(VendorId()->isEnabled());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_FALSE(AutoBox()->isChecked());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    // The one started thread is the auto-refresh thread made with the dialog; a walk would raise
    // the count to two.
    EXPECT_EQ(threads_.Started(), 1) << "no walk";
    // Focus is checked only for the empty vendor id; the other cases make no claim about it.
    if (std::string(GetParam().vendorId).empty()) {
        EXPECT_EQ(dialog_->focusWidget(), VendorId());
    }
    // Idle again: the next click connects.
    service_.findStatus = service_.openStatus = 0;
    VendorId()->setText(QStringLiteral("00000000"));
    ConnectAndWalk();
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
}

// KS_ERR_EXCHANGE gives the text for no answer, the other find statuses show their hex value, and
// a failed open shows only a short text.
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
    // Twelve characters go to the service as typed, as service_.finds records.
    VendorId()->setText(QStringLiteral("ABCDEFGHIJKL"));
    ConnectAndWalk();
    EXPECT_EQ(service_.finds, std::vector<std::string>{"ABCDEFGHIJKL"});
    // The walk queries with the handle that the open returned, 0x1234 here.
    EXPECT_EQ(service_.queriedHandle, 0x1234u);
    EXPECT_EQ(TreeText(Tree()),
              "加密锁\n  Module3\n    共享打开\n    当前连接数:1\n    最大连接数:5\n"
              "    客户连接情况\n      00-1a-2b-3c-4d-5e\n      最近连接时间:2011-03-06 01:30:00\n"
              "      共享连接数:2\n      使用状态:1\n      正在使用的进程ID\n        4321\n"
              "        77\n");
    // The tree is filled but its root is left closed.
    EXPECT_FALSE(Tree()->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(AutoBox()->isEnabled());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
    // Once connected, the vendor id box stays locked until the dialog goes back to Idle.
    EXPECT_FALSE(VendorId()->isEnabled());
}

TEST_F(Console, ConnectionNodesReachTheTreeWhileTheServiceIsStillBusy) {
    service_.Edit([](auto& modules) {
        modules[3].connections[1] = FakeConnection{{kMac, 0, 1, 1}, {{0, 99}}};
    });
    // Connection queries from slot 1 on block in the fake until Release, so the walk stops after
    // slot 0.
    service_.HoldConnectionsFrom(1);
    ConnectButton()->click();
    // The walk waits on the service after the first connection: what it has
    // is in the tree all the same.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Find(QStringLiteral("4321")) != nullptr; }));
    // One completed query: slot 0's nodes are already in the tree while slot 1 is still held.
    EXPECT_EQ(service_.connectionQueries, 1);
    EXPECT_FALSE(Refresh()->isEnabled()) << "the walk has not ended";
    service_.Release();
    WaitForWalk();
    EXPECT_NE(Find(QStringLiteral("99")), nullptr);
    EXPECT_TRUE(Refresh()->isEnabled());
}

TEST_F(Console, ClosingEndsAWalkThatWaitsOnTheService) {
    // From slot 0 on, so no connection query ever completes.
    service_.HoldConnectionsFrom(0);
    ConnectButton()->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Find(QStringLiteral("Module3")) != nullptr; }));
    // reject only hides the dialog. walks_ is dropped before dialog_ so its spy goes before the
    // TreeUpdates it watches.
    dialog_->reject();
    walks_.reset();
    dialog_.reset();  // joins the walk, which the stop has released
    // Zero: the held query never completed, so the stop ended it rather than the release of the
    // fake.
    EXPECT_EQ(service_.connectionQueries, 0);
}

TEST_F(Console, ThreadsTheSystemRefusesAreNotReportedAndTriedAgain) {
    // Refused: the auto-refresh thread at start-up, then the connect's walk.
    std::atomic<int> refusals{2};
    // Each sleep lasts 1 ms, so once it exists the auto-refresh thread polls and starts its walks
    // quickly.
    MakeDialog([](std::chrono::milliseconds) { std::this_thread::sleep_for(1ms); },
               [&refusals](ThreadBody body) -> std::jthread {
                   if (refusals.fetch_sub(1) > 0)
                       throw std::system_error(
                           std::make_error_code(std::errc::resource_unavailable_try_again));
                   return StartThread(std::move(body));
               });
    ConnectButton()->click();  // any message box fails the test
    ASSERT_TRUE(CallEnds(dialog_.get()));
    // The walk's thread was refused, so no module was queried and the tree holds only its root.
    EXPECT_EQ(service_.moduleQueries, 0);
    EXPECT_EQ(TreeText(Tree()), "加密锁\n");
    EXPECT_TRUE(Refresh()->isEnabled());
    EXPECT_TRUE(AutoBox()->isEnabled());

    // The refusals are spent, so this refresh gets a thread and walks.
    Refresh()->click();
    ASSERT_TRUE(walks_->Wait());
    EXPECT_NE(Find(QStringLiteral("Module3")), nullptr);

    // The auto-refresh thread is started when automatic refresh is asked for.
    const int walked = service_.moduleQueries;
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    EXPECT_TRUE(ProcessEventsUntil([&] { return service_.moduleQueries > walked; }));
    // Unticked again, so automatic refresh is off when the test ends.
    AutoBox()->click();
}

TEST_F(Console, SecondConnectReplacesTheTree) {
    ConnectAndWalk();
    ConnectButton()->click();  // back to Idle; the tree stays
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接网络锁"));
    EXPECT_NE(Find(QStringLiteral("Module3")), nullptr);
    EXPECT_TRUE(Refresh()->isEnabled());

    // The next open returns 0x5678 and module 3 is replaced by module 12, so the new tree can only
    // come from the second connect.
    service_.nextHandle = 0x5678;
    service_.Edit([](auto& modules) {
        modules.clear();
        modules[12] = FakeModule{{0, 1, 1}, {}};
    });
    ConnectAndWalk();
    EXPECT_EQ(service_.queriedHandle, 0x5678u);
    EXPECT_EQ(TreeText(Tree()),
              "加密锁\n  Module12\n    私有打开\n    当前连接数:1\n    最大连接数:1\n");
}

// What a walk has posted but the tree has not taken yet when the user
// connects to another key never reaches the new key's tree: neither its
// nodes nor the end of that walk.
TEST_F(Console, WhatTheWalkBeforePostedNeverReachesTheNewTree) {
    service_.HoldConnectionsFrom(0);
    ConnectButton()->click();
    ASSERT_TRUE(CallEnds(dialog_.get()));  // the find and the open; the walk starts
    // No events are processed meanwhile: the root and Module3 of the first
    // key wait to be handed to the tree while the walk waits on the service.
    for (auto end = std::chrono::steady_clock::now() + 10s;
         service_.heldQueries == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(1ms);
    // Exactly one query is held: the walk waits at slot 0 while its earlier posts sit unhandled,
    // because this thread processed no events.
    ASSERT_EQ(service_.heldQueries, 1);
    ConnectButton()->click();  // back to Idle

    service_.nextHandle = 0x5678;
    service_.Edit([](auto& modules) {
        modules.clear();
        modules[12] = FakeModule{{0, 1, 1}, {}};
    });
    // The old walk's thread goes on once released; whatever it posts from now on must be dropped.
    service_.Release();
    std::vector<QString> inserted;
    // guard is the connection's context, so the lambda is disconnected when guard goes at the end
    // of the test.
    QObject guard;
    QObject::connect(
        Tree()->model(), &QAbstractItemModel::rowsInserted, &guard,
        [&](const QModelIndex& parent, int first, int last) {
            // Records the text of every row inserted at any level, from first to last.
            for (int row = first; row <= last; ++row)
                inserted.push_back(Tree()->model()->index(row, 0, parent).data().toString());
        });
    ConnectAndWalk();
    EXPECT_EQ(std::count(inserted.begin(), inserted.end(), QStringLiteral("Module3")), 0);
    // The spy counts from MakeDialog and the first walk's end never reached it, so the new walk's
    // end is the only one.
    EXPECT_EQ(walks_->Ended(), 1) << "the end of the walk before was taken for this one's";
    EXPECT_EQ(TreeText(Tree()),
              "加密锁\n  Module12\n    私有打开\n    当前连接数:1\n    最大连接数:1\n");
}

// The IntervalRefused cases draw the bounds: 60 is refused as too short and 61 is accepted,
// 4294968 is refused as too long.
constexpr char kTooShort[] = "刷新时间间隔必须大于60秒";
constexpr char kTooLong[] = "刷新时间间隔不能超过4294967秒";

TEST_F(Console, EnterInTheVendorIdBoxActsAsTheConnectButton) {
    ConnectAndWalk();
    ConnectButton()->click();  // Idle, with every control enabled
    VendorId()->setFocus();
    // Return in the focused vendor id box acts as the connect click; WaitForWalk then sees the
    // second connect's walk.
    QTest::keyClick(VendorId(), Qt::Key_Return);
    WaitForWalk();
    EXPECT_EQ(service_.finds.size(), 2u);
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
}

// Enter in the tree opens and closes the node; the key stays connected.
TEST_F(Console, EnterInTheTreeOpensAndClosesTheNode) {
    ConnectAndWalk();
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    root->setExpanded(false);
    Tree()->setCurrentItem(root);
    Tree()->setFocus();
    // Return and keypad Enter both toggle the current node.
    QTest::keyClick(Tree(), Qt::Key_Return);
    EXPECT_TRUE(root->isExpanded());
    QTest::keyClick(Tree(), Qt::Key_Enter);
    EXPECT_FALSE(root->isExpanded());
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
    // Still one find: Enter in the tree did not reach the connect button.
    EXPECT_EQ(service_.finds.size(), 1u);
}

// Enter in the interval box applies it as ticking the box does: a refused
// interval says why, an accepted one starts the automatic refresh.
TEST_F(Console, EnterInTheIntervalBoxAppliesTheInterval) {
    ConnectAndWalk();
    Interval()->setFocus();
    Interval()->setText(QStringLiteral("60"));
    {
        // The recorder lives only in this block, so it sees just the refusal of 60.
        MessageRecorder messages;
        QTest::keyClick(Interval(), Qt::Key_Return);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{QString::fromUtf8(kTooShort)});
    }
    EXPECT_FALSE(AutoBox()->isChecked());
    Interval()->setText(QStringLiteral("61"));
    // Keypad Enter with 61 is accepted, so the box is ticked and the interval box locked.
    QTest::keyClick(Interval(), Qt::Key_Enter);
    EXPECT_TRUE(AutoBox()->isChecked());
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
    EXPECT_EQ(service_.finds.size(), 1u);
    // An accepted interval starts a walk at once; waiting for it keeps that walk out of the
    // fixture's teardown.
    WaitForWalk();
}

TEST_F(Console, EnterOnAPushButtonPressesThatButton) {
    ConnectAndWalk();
    const int queries = service_.moduleQueries;
    const int threads = threads_.Started();
    Refresh()->setFocus();
    QTest::keyClick(Refresh(), Qt::Key_Return);
    WaitForWalk();
    EXPECT_EQ(threads_.Started(), threads + 1);
    // Each walk makes 64 module queries, one for each module up to the progress bar's maximum of
    // 64, so 64 more means one walk.
    EXPECT_EQ(service_.moduleQueries, queries + 64) << "exactly one walk";
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备"));
}

struct RefusedInterval {
    const char* typed;
    const char* message;
};
class IntervalRefused : public Console, public ::testing::WithParamInterface<RefusedInterval> {};

TEST_P(IntervalRefused, ShowsTheMessageAndLeavesTheBoxUnchecked) {
    ConnectAndWalk();
    Interval()->setText(QString::fromUtf8(GetParam().typed));
    MessageRecorder messages;
    // Ticking the box is what checks the interval text.
    AutoBox()->click();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QString::fromUtf8(GetParam().message)});
    EXPECT_FALSE(AutoBox()->isChecked());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
    // The flag stays clear: the auto-refresh thread goes on polling and
    // starts no walk.
    const int threads = threads_.Started();
    for (auto d : sleeps_.NextSleeps(3))
        EXPECT_EQ(d, 20ms);
    EXPECT_EQ(threads_.Started(), threads);
}

// Empty, non-numeric, zero, negative and 60 are all too short; 4294968 and a value past 32 bits
// are too long.
INSTANTIATE_TEST_SUITE_P(
    Console, IntervalRefused,
    ::testing::Values(RefusedInterval{"", kTooShort}, RefusedInterval{"abc", kTooShort},
                      RefusedInterval{"0", kTooShort}, RefusedInterval{"-5", kTooShort},
                      RefusedInterval{"60", kTooShort}, RefusedInterval{"4294968", kTooLong},
                      RefusedInterval{"99999999999", kTooLong}));

TEST_F(Console, AutomaticRefreshKeepsRefreshAndIntervalDisabledAcrossWalks) {
    ConnectAndWalk();
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    EXPECT_TRUE(AutoBox()->isChecked());
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    // A walk at once, then a sleep of the interval as typed.
    WaitForWalk();
    // 61 typed seconds become a sleep of 61000 ms, which SleepLog holds until released, so the
    // thread stays in that interval for the rest of the test.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        const auto all = sleeps_.Sleeps();
        return !all.empty() && all.back() == 61000ms;
    }));
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());

    // The menu item still walks; the walk's end leaves the controls alone.
    const int queries = service_.moduleQueries;
    // actions()[0] is the refresh item.
    RightClick(QStringLiteral("加密锁"), [](QMenu* menu) { Choose(menu, menu->actions()[0]); });
    WaitForWalk();
    EXPECT_EQ(service_.moduleQueries, queries + 64);
    EXPECT_FALSE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    EXPECT_TRUE(AutoBox()->isEnabled());

    AutoBox()->click();  // Manual again
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_TRUE(Refresh()->isEnabled());
}

TEST_F(Console, ConnectInAutomaticClearsTheFlagButLeavesRefreshDisabled) {
    ConnectAndWalk();
    Interval()->setText(QStringLiteral("61"));
    AutoBox()->click();
    WaitForWalk();
    // A click while connected goes back to Idle and clears the automatic flag.
    ConnectButton()->click();
    EXPECT_FALSE(AutoBox()->isChecked());
    EXPECT_TRUE(Interval()->isEnabled());
    EXPECT_FALSE(Refresh()->isEnabled());
    // The flag is clear: once the interval has passed, the thread polls and
    // starts no walk.
    const int threads = threads_.Started();
    // The released interval lets the thread wake; with the flag clear it goes back to 20 ms polls.
    sleeps_.ReleaseIntervals();
    for (auto d : sleeps_.NextSleeps(3))
        EXPECT_EQ(d, 20ms);
    EXPECT_EQ(threads_.Started(), threads);
}

TEST_F(Console, AboutBoxFromF1) {
    QString title;
    AnswerWhenShown<CAboutDlg> about([&title](CAboutDlg* shown) {
        title = shown->windowTitle();
        shown->accept();
    });
    // The dialog is made active before F1, so the key reaches its window's shortcuts.
    QApplication::setActiveWindow(dialog_.get());
    QTest::keyClick(dialog_.get(), Qt::Key_F1);
    // The answer runs from the about box's own modal loop, so title is set by the time keyClick
    // returns.
    EXPECT_EQ(title, QStringLiteral("关于 KestrinManager"));
}

// Answers the login dialog once it shows.
using AnswerLogin = AnswerWhenShown<CLogDlg>;

// Fills the login fields by id and presses nothing, so the dialog stays up.
void TypeLogin(CLogDlg* login, const QString& user, const QString& password, bool remember) {
    Control<QLineEdit>(login, kUserNameEdit)->setText(user);
    Control<QLineEdit>(login, kPasswordEdit)->setText(password);
    Control<QCheckBox>(login, kRememberBox)->setChecked(remember);
}

void Press(CLogDlg* login, int id) {
    Control<QPushButton>(login, id)->click();
}

// Context menu cases.
struct MenuCase {
    const char* name;
    const char* item;  // exact text of the clicked item
    // enabled: whether force disconnect is enabled on this node. pid: the process id expected in
    // the sent target, zero when a whole connection is chosen.
    bool enabled;
    std::uint32_t pid;
};

class ContextMenu : public Console, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenu, NamesTheTargetFromTheNodeTexts) {
    ConnectAndWalk();
    const QString text = QString::fromUtf8(GetParam().item);
    // What the menu names is what goes to the key service.
    AnswerLogin login([](CLogDlg* shown) {
        TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
        Press(shown, kDisconnectButton);
    });
    bool disconnectEnabled = false;
    RightClick(text, [&](QMenu* menu) {
        // An assertion here would leave the menu open.
        EXPECT_EQ(menu->actions().size(), 4);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("刷新"));
        EXPECT_TRUE(menu->actions()[0]->isEnabled());
        EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("强制断开"));
        EXPECT_TRUE(menu->actions()[2]->isSeparator());
        EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("导出..."));
        EXPECT_TRUE(menu->actions()[3]->isEnabled());
        disconnectEnabled = menu->actions()[1]->isEnabled();
        // A disabled item is not chosen; Escape closes the menu so the right click can return.
        if (disconnectEnabled) {
            Choose(menu, menu->actions()[1]);
        } else {
            Close(menu);
        }
    });
    // With nothing sent the dialog is not busy, so CallEnds returns at once.
    ASSERT_TRUE(CallEnds(dialog_.get()));
    EXPECT_EQ(Tree()->currentItem(), Find(text)) << "the right click selects";
    ASSERT_EQ(disconnectEnabled, GetParam().enabled);
    if (!GetParam().enabled) {
        EXPECT_FALSE(login.Answered());
        return;
    }
    ASSERT_EQ(service_.deletes.size(), 1u);
    // Module 3, the connection's address and the process id all come from the clicked node's place
    // in the tree.
    const DisconnectTarget& target = service_.deletes[0].target;
    EXPECT_EQ(target.module, 3);
    EXPECT_EQ(target.adapterAddress, kMac);
    EXPECT_EQ(target.processId, GetParam().pid);
}

// Only the connection node and a process leaf enable force disconnect; the root, the module, their
// leaves, the address leaf and the process list node do not.
INSTANTIATE_TEST_SUITE_P(
    Console, ContextMenu,
    ::testing::Values(MenuCase{"Root", "加密锁", false, 0}, MenuCase{"Module", "Module3", false, 0},
                      MenuCase{"ModuleLeaf", "最大连接数:5", false, 0},
                      MenuCase{"ConnectionLeaf", "00-1a-2b-3c-4d-5e", false, 0},
                      MenuCase{"ProcessesNode", "正在使用的进程ID", false, 0},
                      MenuCase{"Connection", "客户连接情况", true, 0},
                      MenuCase{"ProcessLeaf", "4321", true, 4321}),
    [](const auto& info) { return std::string(info.param.name); });

// While the login dialog is up, a refresh finds that the service no longer
// knows the handle and the key is opened again: the target read from the
// tree before goes nowhere with the new handle.
TEST_F(Console, ATargetReadBeforeTheKeyWasOpenedAgainIsNotSent) {
    ConnectAndWalk();
    MessageRecorder messages;
    // Inside the login's modal loop the fake now accepts and gives only 0x5678, so the refresh
    // finds the old handle refused, opens the key again and walks; that makes two walk ends before
    // the credentials are typed.
    AnswerLogin login([this](CLogDlg* shown) {
        service_.knownHandle = 0x5678;
        service_.nextHandle = 0x5678;
        const int ended = walks_->Ended();
        Refresh()->click();
        ProcessEventsUntil([&] { return walks_->Ended() >= ended + 2; });
        TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
        Press(shown, kDisconnectButton);
    });
    ForceDisconnect(QStringLiteral("4321"));
    ASSERT_TRUE(login.Answered());
    // Two finds: the connect and the reopen.
    EXPECT_EQ(service_.finds.size(), 2u) << "opened again";
    EXPECT_TRUE(service_.deletes.empty());
    EXPECT_EQ(messages.Texts(),
              std::vector<QString>{QStringLiteral("锁已重新打开，请重新选择要断开的连接")});
}

// A service that refuses every handle it gives: the key is opened again
// once, and then the console says that the walk failed and leaves it there.
TEST_F(Console, ARefusedHandleOpensTheKeyAgainOnlyOnce) {
    // The service accepts only 0x7777, a handle the open does not give here, so every walk is
    // refused.
    service_.knownHandle = 0x7777;
    ConnectButton()->click();
    // Two walk ends: the first refused walk, then the reopen's walk, refused as well.
    ASSERT_TRUE(walks_->Wait(2));
    // A manual refresh is refused again but does not reopen, so the finds stay at two.
    Refresh()->click();
    ASSERT_TRUE(walks_->Wait());
    EXPECT_EQ(service_.finds.size(), 2u);
    EXPECT_EQ(TreeText(Tree()), "加密锁\n");
    QLabel* status = Control<QLabel>(dialog_.get(), kWalkStatus);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(
        status->text(),
        QStringLiteral("读取锁信息失败\n网络锁服务拒绝了锁句柄（0xF0000005），可能已重新启动"));
}

TEST_F(Console, ContextMenuOnEmptySpaceUsesTheSelectedItemOrNothing) {
    ConnectAndWalk();
    Tree()->expandAll();
    // Near the bottom of the viewport; with all thirteen nodes open it must still lie below the
    // last row, as the next assert checks.
    const QPoint empty(5, Tree()->viewport()->height() - 3);
    ASSERT_EQ(Tree()->itemAt(empty), nullptr);
    // Close is the menu handler here, so a menu that did show would be shut at once.
    EXPECT_FALSE(test::RightClick(Tree(), empty, Close)) << "no menu without an item";

    QTreeWidgetItem* leaf = Find(QStringLiteral("4321"));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, PositionOf(Tree(), leaf));
    ASSERT_EQ(Tree()->currentItem(), leaf);
    AnswerLogin login([](CLogDlg* shown) {
        TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
        Press(shown, kDisconnectButton);
    });
    // A right click on empty space targets the current item, here process 4321.
    EXPECT_TRUE(test::RightClick(Tree(), empty, [](QMenu* menu) {
        ASSERT_TRUE(menu->actions()[1]->isEnabled());
        Choose(menu, menu->actions()[1]);
    }));
    ASSERT_TRUE(CallEnds(dialog_.get()));
    ASSERT_EQ(service_.deletes.size(), 1u);
    EXPECT_EQ(service_.deletes[0].target.processId, 4321u);
}

// A find or a force disconnect that the service never answers: the window
// answers meanwhile (its menu opens the about box), shows that it is busy,
// and its close stops the call at once.
enum class HeldCall { kConnect, kForceDisconnect };
class WhileACallWaits : public Console, public ::testing::WithParamInterface<HeldCall> {};

TEST_P(WhileACallWaits, TheWindowAnswersAndTheCloseStopsTheCall) {
    if (GetParam() == HeldCall::kForceDisconnect) {
        ConnectAndWalk();
        // Held calls never answer until released; here it is the delete that blocks in the fake.
        service_.HoldCalls();
        AnswerLogin login([](CLogDlg* shown) {
            TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
            Press(shown, kDisconnectButton);
        });
        RightClick(QStringLiteral("4321"), [](QMenu* menu) { Choose(menu, menu->actions()[1]); });
        ASSERT_TRUE(ProcessEventsUntil([&] { return service_.heldCalls == 1; }));
    } else {
        // Held before the click, so the find itself never answers.
        service_.HoldCalls();
        ConnectButton()->click();
    }
    EXPECT_EQ(dialog_->cursor().shape(), Qt::BusyCursor);
    for (QWidget* control :
         std::initializer_list<QWidget*>{ConnectButton(), Refresh(), AutoBox(), Interval()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    AnswerWhenShown<CAboutDlg> about([](CAboutDlg* shown) { shown->reject(); });
    // The dialog's context menu item 0 opens the about box, which is then rejected at once.
    AnswerWhenShown<QMenu> menu([](QMenu* shown) { Choose(shown, shown->actions()[0]); });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            dialog_->mapToGlobal(QPoint(5, 5)));
    // sendEvent is synchronous, so the menu and the about box have both run by the time it
    // returns.
    QApplication::sendEvent(dialog_.get(), &click);
    EXPECT_TRUE(about.Answered()) << "the about box did not come";

    dialog_->reject();
    const auto closed = std::chrono::steady_clock::now();
    walks_.reset();
    // The dialog's destruction runs ServiceCalls' Stop, which ends the held exchange and joins its
    // thread; under a second shows it did not wait for the service.
    dialog_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Console, WhileACallWaits,
                         ::testing::Values(HeldCall::kConnect, HeldCall::kForceDisconnect),
                         [](const auto& info) {
                             return info.param == HeldCall::kConnect ? "Connect"
                                                                     : "ForceDisconnect";
                         });

TEST_F(Console, DeletedShowsItsMessageAndWalksAgain) {
    ConnectAndWalk();
    // The edit drops process 4321 (slot 0), so the walk that follows the message shows it gone.
    service_.deleteStatus = keyclient::KS_DELETED;
    service_.Edit([](auto& modules) { modules[3].connections[0].pids.erase(0); });
    AnswerLogin login([](CLogDlg* shown) {
        TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), false);
        Press(shown, kDisconnectButton);
    });
    MessageRecorder messages;
    ForceDisconnect(QStringLiteral("4321"));
    // A KS_DELETED answer starts a walk; WaitForWalk waits for it.
    WaitForWalk();
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("删除成功")});
    ASSERT_EQ(service_.deletes.size(), 1u);
    const DeleteCall& call = service_.deletes[0];
    EXPECT_EQ(call.handle, 0x1234u);
    EXPECT_EQ(call.target.module, 3);
    EXPECT_EQ(call.target.adapterAddress, kMac);
    EXPECT_EQ(call.target.processId, 4321u);
    // The credential arrays are read up to their first zero byte.
    EXPECT_EQ(std::string(call.user.data()), "admin");
    EXPECT_EQ(std::string(call.password.data()), "kestrin");
    EXPECT_EQ(Find(QStringLiteral("4321")), nullptr);  // the walk after it
    EXPECT_NE(Find(QStringLiteral("77")), nullptr);
}

TEST_F(Console, BadLoginShowsItsMessageAndOtherStatusesNothing) {
    ConnectAndWalk();
    // A bad login, an exchange failure and zero in turn; with remember off each needs its own
    // answerer.
    for (std::uint32_t status : {keyclient::KS_BAD_LOGIN, keyclient::KS_ERR_EXCHANGE, 0u}) {
        service_.deleteStatus = status;
        AnswerLogin login([](CLogDlg* shown) {
            TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("wrong"), false);
            Press(shown, kDisconnectButton);
        });
        const int threads = threads_.Started();
        MessageRecorder messages;
        ForceDisconnect(QStringLiteral("客户连接情况"));
        ASSERT_TRUE(login.Answered());
        if (status == keyclient::KS_BAD_LOGIN) {
            EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("用户名或密码不正确")});
        } else {
            EXPECT_TRUE(messages.Texts().empty()) << status;
        }
        // None of these statuses starts a walk; only KS_DELETED did in the test above.
        EXPECT_EQ(threads_.Started(), threads) << "no walk after " << status;
    }
    EXPECT_EQ(service_.deletes.size(), 3u);
}

TEST_F(Console, CancelledLoginSendsNothingAndAsksAgainNextTime) {
    ConnectAndWalk();
    for (int attempt = 0; attempt < 2; ++attempt) {
        AnswerLogin login([](CLogDlg* shown) {
            // Remember is ticked, but Cancel keeps it from being stored.
            TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), true);
            Press(shown, kCancelButton);
        });
        ForceDisconnect(QStringLiteral("客户连接情况"));
        EXPECT_TRUE(login.Answered()) << "remember stays off: the login shows again";
    }
    EXPECT_TRUE(service_.deletes.empty());
}

TEST_F(Console, RememberSetByARefusedLoginSendsLaterWithoutAsking) {
    ConnectAndWalk();
    AnswerLogin login([](CLogDlg* shown) {
        // The empty password is refused by the dialog itself, which stays up until Cancel.
        TypeLogin(shown, QStringLiteral("admin"), QString(), true);
        MessageRecorder messages;
        Press(shown, kDisconnectButton);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("请正确输入用户名和密码")});
        EXPECT_TRUE(shown->isVisible());
        Press(shown, kCancelButton);
    });
    ForceDisconnect(QStringLiteral("客户连接情况"));
    ASSERT_TRUE(login.Answered());
    EXPECT_TRUE(service_.deletes.empty());

    // No dialog now: the stored credentials (still zero bytes) go out at once.
    service_.deleteStatus = keyclient::KS_BAD_LOGIN;
    MessageRecorder messages;
    AnswerLogin unexpected([](CLogDlg* shown) {
        ADD_FAILURE() << "the login dialog showed";
        shown->reject();
    });
    // With remember now set the login is skipped and the delete goes out at once; the fake answers
    // KS_BAD_LOGIN.
    ForceDisconnect(QStringLiteral("客户连接情况"));
    ASSERT_EQ(service_.deletes.size(), 1u);
    EXPECT_EQ(service_.deletes[0].user, (std::array<char, kCredentialBytes>{}));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{QStringLiteral("用户名或密码不正确")});
}

// Credentials the service refused are forgotten: the next force disconnect
// asks again, and sends what is typed then.
TEST_F(Console, ARefusedLoginIsForgottenAndAskedForAgain) {
    ConnectAndWalk();
    service_.deleteStatus = keyclient::KS_BAD_LOGIN;
    {
        AnswerLogin login([](CLogDlg* shown) {
            TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("wrong"), true);
            Press(shown, kDisconnectButton);
        });
        MessageRecorder messages;
        ForceDisconnect(QStringLiteral("客户连接情况"));
        ASSERT_TRUE(login.Answered());
    }
    service_.deleteStatus = 0;
    // This answerer has to show: the refused credentials were dropped even though remember was
    // ticked.
    AnswerLogin again([](CLogDlg* shown) {
        TypeLogin(shown, QStringLiteral("admin"), QStringLiteral("kestrin"), true);
        Press(shown, kDisconnectButton);
    });
    ForceDisconnect(QStringLiteral("客户连接情况"));
    EXPECT_TRUE(again.Answered()) << "the refused password was sent again";
    ASSERT_EQ(service_.deletes.size(), 2u);
    EXPECT_EQ(std::string(service_.deletes[1].password.data()), "kestrin");
}

// The adapter address of connection `slot` in the scenarios below:
// 00-1a-2b-3c-4d-5e for slot 0, then ...-60, ...-61, ...
std::array<std::uint8_t, 6> MacOf(std::uint32_t slot) {
    std::array<std::uint8_t, 6> mac = kMac;
    // Slot 0 keeps kMac's last byte; slot n gives 0x5f + n, so slot 1 is 0x60 and slot 3 is 0x62,
    // as the Dots find case expects. Up to slot 160 it fits the byte.
    mac[5] = static_cast<std::uint8_t>(slot == 0 ? 0x5e : 0x5f + slot);
    return mac;
}
// Lower-case hex joined by dashes, the form the tree shows addresses in.
QString MacText(std::uint32_t slot) {
    const auto mac = MacOf(slot);
    return QString::asprintf("%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]);
}

// A node by its texts from the root down; a connection node is named by its
// address.
std::string PathOf(const QTreeWidgetItem* item) {
    std::string path;
    for (; item; item = item->parent()) {
        std::string step = item->text(0).toStdString();
        // Every connection node has the same text, so its first child, the address leaf, is added
        // after a space. A leaf 77 under slot 0 gives the path that the F3 test expects.
        if (item->text(0) == QStringLiteral("客户连接情况") && item->childCount() > 0)
            step += " " + item->child(0)->text(0).toStdString();
        // Each step up is prepended, so the path reads from the root down.
        path = path.empty() ? step : step + "/" + path;
    }
    return path;
}

// Visits every item in pre-order, open or not, and keeps the paths that `which` accepts, in that
// order.
std::vector<std::string> Paths(QTreeWidget* tree,
                               const std::function<bool(QTreeWidgetItem*)>& which) {
    std::vector<std::string> found;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (which(*it))
            found.push_back(PathOf(*it));
    }
    return found;
}

std::vector<std::string> OpenNodes(QTreeWidget* tree) {
    return Paths(tree, [](QTreeWidgetItem* item) { return item->isExpanded(); });
}

std::vector<std::string> BoldNodes(QTreeWidget* tree) {
    return Paths(tree, [](QTreeWidgetItem* item) { return item->font(0).bold(); });
}

class TreeView : public Console {
protected:
    // Module 3 with `count` connections, each with one process of id
    // 100 + slot (slot 0 keeps its two).
    void FillModule3(std::uint32_t count) {
        service_.Edit([count](auto& modules) {
            // Starts at slot 1, so slot 0 keeps its two processes; a count of 30 gives slots 0 to
            // 29.
            for (std::uint32_t slot = 1; slot < count; ++slot)
                modules[3].connections[slot] =
                    FakeConnection{{MacOf(slot), 1299346200, 1, 1}, {{0, 100 + slot}}};
        });
    }
    // Finds the address leaf by its text and returns its parent, or null once that connection is
    // gone.
    QTreeWidgetItem* Connection(std::uint32_t slot) {
        QTreeWidgetItem* address = Find(MacText(slot));
        return address ? address->parent() : nullptr;
    }
    void RefreshAndWait() {
        Refresh()->click();
        WaitForWalk();
    }
};

TEST_F(TreeView, OpenNodesSelectionAndScrollSurviveARefresh) {
    FillModule3(30);
    ConnectAndWalk();
    QTreeWidgetItem* module = Find(QStringLiteral("Module3"));
    module->setExpanded(true);
    for (std::uint32_t slot = 0; slot < 12; ++slot)
        Connection(slot)->setExpanded(true);
    // child(4) is the process list node, after the address, time, shared count and state leaves;
    // its child(0) is process 107 for slot 7.
    Connection(7)->child(4)->setExpanded(true);
    Tree()->setCurrentItem(Connection(7)->child(4)->child(0));
    QScrollBar* scroll = Tree()->verticalScrollBar();
    ASSERT_TRUE(ProcessEventsUntil([&] { return scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum() / 2);
    const std::string top = PathOf(Tree()->itemAt(0, 0));
    std::vector<std::string> open = OpenNodes(Tree());
    // Fifteen open: the root, the module, twelve connections and one process list node.
    ASSERT_EQ(open.size(), 15u);

    // Connection 3 leaves the key; so does one never opened.
    service_.Edit([](auto& modules) {
        // Slot 3 was opened, slot 20 never was; only the first drops out of the open list.
        modules[3].connections.erase(3);
        modules[3].connections.erase(20);
    });
    RefreshAndWait();
    EXPECT_EQ(Connection(3), nullptr);
    std::erase(open, "加密锁/Module3/客户连接情况 " + MacText(3).toStdString());
    EXPECT_EQ(OpenNodes(Tree()), open);
    ASSERT_NE(Tree()->currentItem(), nullptr);
    EXPECT_EQ(PathOf(Tree()->currentItem()), PathOf(Connection(7)->child(4)->child(0)));
    // 107 is 100 plus slot 7.
    EXPECT_EQ(Tree()->currentItem()->text(0), QStringLiteral("107"));
    EXPECT_EQ(PathOf(Tree()->itemAt(0, 0)), top);
    EXPECT_GT(scroll->value(), 0);
}

TEST_F(TreeView, NewConnectionsAndProcessesAreBoldUntilTheNextWalk) {
    ConnectAndWalk();
    EXPECT_EQ(BoldNodes(Tree()), std::vector<std::string>{}) << "nothing is new on a first walk";
    service_.Edit([](auto& modules) {
        // Connection 0 gains a third process, 99, and slot 1 a new connection with process 55.
        modules[3].connections[0].record.processCount = 3;
        modules[3].connections[0].pids[2] = 99;
        modules[3].connections[1] = FakeConnection{{MacOf(1), 0, 1, 1}, {{0, 55}}};
    });
    RefreshAndWait();
    const std::string first = "加密锁/Module3/客户连接情况 00-1a-2b-3c-4d-5e";
    const std::string added = "加密锁/Module3/客户连接情况 " + MacText(1).toStdString();
    // Only new nodes are bold: the new process leaf, the new connection and its process leaf, not
    // its other leaves or its process list node.
    EXPECT_EQ(BoldNodes(Tree()), (std::vector<std::string>{first + "/正在使用的进程ID/99", added,
                                                           added + "/正在使用的进程ID/55"}));
    RefreshAndWait();
    EXPECT_EQ(BoldNodes(Tree()), std::vector<std::string>{});
}

TEST_F(TreeView, WhileAWalkRunsItsProgressShowsAndTheControlsStayPut) {
    ConnectAndWalk();
    std::vector<QRect> places;
    for (int id :
         {kTree, kConnectButton, kVendorIdEdit, kAutoRefreshBox, kIntervalEdit, kRefreshButton})
        places.push_back(Control<QWidget>(dialog_.get(), id)->geometry());
    auto* progress = dialog_->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());

    service_.HoldConnectionsFrom(0);
    Refresh()->click();
    // With every connection query held, the walk stops in module 3's first query, at module 3 of
    // 64.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return progress->isVisible() && progress->value() == 3; }));
    EXPECT_EQ(progress->maximum(), 64);
    EXPECT_EQ(progress->text(), QStringLiteral("刷新中：模块 3/64"));
    EXPECT_EQ(Tree()->cursor().shape(), Qt::BusyCursor);
    service_.Release();
    WaitForWalk();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_NE(Tree()->cursor().shape(), Qt::BusyCursor);
    std::vector<QRect> after;
    for (int id :
         {kTree, kConnectButton, kVendorIdEdit, kAutoRefreshBox, kIntervalEdit, kRefreshButton})
        after.push_back(Control<QWidget>(dialog_.get(), id)->geometry());
    // Showing and hiding the progress bar moved no control.
    EXPECT_EQ(after, places);
}

struct FindCase {
    const char* name;
    const char* typed;
    std::uint32_t slot;  // of the connection that holds the match
    const char* leaf;    // the leaf selected
};

class FindBox : public TreeView, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindBox, CtrlFThenEnterSelectsAndRevealsTheMatch) {
    // Slots 0 to 3; slots 1 to 3 hold processes 101 to 103.
    FillModule3(4);
    ConnectAndWalk();
    QApplication::setActiveWindow(dialog_.get());
    // Ctrl+F on the tree shows the find box and focuses it.
    QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
    auto* box = Control<QLineEdit>(dialog_.get(), kFindEdit);
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(dialog_->focusWidget(), box);
    QTest::keyClicks(box, QString::fromUtf8(GetParam().typed));
    QTest::keyClick(box, Qt::Key_Return);
    QTreeWidgetItem* match = Tree()->currentItem();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->text(0), QString::fromUtf8(GetParam().leaf));
    // rfind at position 0 is a prefix test: the match lies inside its connection.
    EXPECT_EQ(PathOf(match).rfind(PathOf(Connection(GetParam().slot)), 0), 0u) << PathOf(match);
    for (QTreeWidgetItem* p = match->parent(); p; p = p->parent())
        EXPECT_TRUE(p->isExpanded()) << PathOf(p);
    EXPECT_TRUE(Tree()->viewport()->rect().contains(Tree()->visualItemRect(match)));
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("连接其他设备")) << "Enter did not connect";
}

// Colons, dotted groups, or bare hex with spaces and capitals all match the dashed lower-case
// address; a bare number matches process 102 in slot 2.
INSTANTIATE_TEST_SUITE_P(
    Console, FindBox,
    ::testing::Values(FindCase{"Colons", "00:1A:2B:3C:4D:61", 2, "00-1a-2b-3c-4d-61"},
                      FindCase{"Dots", "001a.2b3c.4d62", 3, "00-1a-2b-3c-4d-62"},
                      FindCase{"Bare", " 001A2B3C4D5E ", 0, "00-1a-2b-3c-4d-5e"},
                      FindCase{"ProcessId", "102", 2, "102"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeView, F3GoesToTheNextMatchAndStartsOverAtTheTop) {
    service_.Edit([](auto& modules) {
        // Slot 1 also has a process 77, so there are two matches.
        modules[3].connections[1] = FakeConnection{{MacOf(1), 0, 1, 1}, {{0, 77}}};
    });
    ConnectAndWalk();
    QApplication::setActiveWindow(dialog_.get());
    QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
    auto* box = Control<QLineEdit>(dialog_.get(), kFindEdit);
    QTest::keyClicks(box, QStringLiteral("77"));
    QTest::keyClick(box, Qt::Key_Return);
    const QTreeWidgetItem* first = Tree()->currentItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PathOf(first), "加密锁/Module3/客户连接情况 00-1a-2b-3c-4d-5e/正在使用的进程ID/77");
    // F3 moves to the next match; past the last one it starts over at the first.
    QTest::keyClick(Tree(), Qt::Key_F3);
    EXPECT_EQ(PathOf(Tree()->currentItem()),
              "加密锁/Module3/客户连接情况 " + MacText(1).toStdString() + "/正在使用的进程ID/77");
    QTest::keyClick(Tree(), Qt::Key_F3);
    EXPECT_EQ(Tree()->currentItem(), first);

    auto* status = Control<QLabel>(dialog_.get(), kFindStatus);
    // 4322 matches nothing, so the status says so and the selection stays where it was.
    box->setText(QStringLiteral("4322"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(status->text(), QStringLiteral("未找到"));
    EXPECT_EQ(Tree()->currentItem(), first);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(dialog_->isVisible()) << "Escape closes the find box, not the console";
}

TEST_F(TreeView, EscapeInTheTreeClosesTheOpenFindBoxBeforeTheConsole) {
    ConnectAndWalk();
    QApplication::setActiveWindow(dialog_.get());
    QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
    auto* box = Control<QLineEdit>(dialog_.get(), kFindEdit);
    ASSERT_TRUE(box->isVisible());
    Tree()->setFocus();
    // The first Escape closes only the find box, the second the console.
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(dialog_->isVisible()) << "Escape closed the console with the find box open";
    QTest::keyClick(Tree(), Qt::Key_Escape);
    EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(TreeView, CtrlCCopiesTheSelectedSubtreeAsIndentedText) {
    ConnectAndWalk();
    QTreeWidgetItem* connection = Connection(0);
    Tree()->setCurrentItem(connection);
    Tree()->setFocus();
    QApplication::setActiveWindow(dialog_.get());
    // Copies the node and every descendant, two spaces per level below it, each line ending in a
    // newline.
    QTest::keyClick(Tree(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral("客户连接情况\n  00-1a-2b-3c-4d-5e\n  最近连接时间:2011-03-06 01:30:00\n"
                       "  共享连接数:2\n  使用状态:1\n  正在使用的进程ID\n    4321\n    77\n"));
}

// The login dialog on its own.
class Login : public ::testing::Test {
protected:
    // credentials_ is declared first, so it is built before login_, which writes into it, and
    // outlives it.
    Login() : login_(credentials_, nullptr) { login_.show(); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(&login_, id); }

    AdminCredentials credentials_;
    CLogDlg login_;
};

TEST_F(Login, StartsEmptyWithHiddenPassword) {
    EXPECT_TRUE(Edit(kUserNameEdit)->text().isEmpty());
    EXPECT_EQ(Edit(kPasswordEdit)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Control<QCheckBox>(&login_, kRememberBox)->isChecked());
    EXPECT_TRUE(login_.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(Login, LengthIsCheckedInCodePage936Bytes) {
    // In code page 936 each of these fifty characters takes two bytes, 100 in all; one more ASCII
    // letter makes 101 and is refused.
    QString hundred;
    for (int i = 0; i < 50; ++i)
        hundred += QStringLiteral("管");
    TypeLogin(&login_, hundred + QStringLiteral("x"), QStringLiteral("pw"), false);
    {
        MessageRecorder messages;
        Press(&login_, kDisconnectButton);
        EXPECT_EQ(messages.Texts(),
                  std::vector<QString>{QStringLiteral("用户名，密码的最大长度不能超过50")});
    }
    EXPECT_TRUE(login_.isVisible());
    // After the refusal, focus is back in the user name box.
    EXPECT_EQ(login_.focusWidget(), Edit(kUserNameEdit));
    TypeLogin(&login_, hundred, QStringLiteral("pw"), false);
    Press(&login_, kDisconnectButton);
    EXPECT_EQ(login_.result(), CLogDlg::kAccepted);
    // Byte 99, the second byte of the last character, was stored, so all 100 bytes fit.
    EXPECT_EQ(static_cast<unsigned char>(credentials_.userName[99]), 0xDC);
}

TEST_F(Login, EnterClosesWithoutStoringAnything) {
    credentials_.remember = 0;
    TypeLogin(&login_, QStringLiteral("admin"), QStringLiteral("kestrin"), true);
    Edit(kPasswordEdit)->setFocus();
    // Return in the password box closes the dialog without accepting it: nothing is stored and the
    // password box is cleared.
    QTest::keyClick(Edit(kPasswordEdit), Qt::Key_Return);
    EXPECT_FALSE(login_.isVisible());
    EXPECT_NE(login_.result(), CLogDlg::kAccepted);
    EXPECT_EQ(credentials_.remember, 0);
    EXPECT_EQ(credentials_.userName[0], 0);
    EXPECT_TRUE(Edit(kPasswordEdit)->text().isEmpty());
}

}  // namespace
}  // namespace manager::test
