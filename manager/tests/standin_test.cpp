// The console against keyservice-sim through the real client library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "keyclient/keyclient.h"
#include "keyclient/tests/fake_service.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/standin_console.h"
#include "peers/keyservice/sim_process.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

using namespace std::chrono_literals;

TEST_F(StandIn, ConnectFillsTheTreeWithTheSampleKey) {
    Start("demo.ini");
    Connect();
    ASSERT_TRUE(walks_->Wait());
    QTreeWidget* tree = Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("加密锁"));
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Module0"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Module1"));
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("Module5"));
    QTreeWidgetItem* connection = root->child(0)->child(3);
    EXPECT_EQ(connection->text(0), QStringLiteral("客户连接情况"));
    EXPECT_EQ(connection->child(0)->text(0), QStringLiteral("00-1a-2b-3c-4d-5e"));
    EXPECT_EQ(connection->child(1)->text(0), QStringLiteral("最近连接时间:2026-12-12 16:15:02"));
    EXPECT_EQ(connection->child(4)->childCount(), 3);
    EXPECT_TRUE(Control<QPushButton>(dialog_.get(), kRefreshButton)->isEnabled());
}

class Closing : public StandIn, public ::testing::WithParamInterface<bool> {};

// Closing during a walk, with the service at work or stopped (SIGSTOP: it
// accepts connections and never answers): the query in flight ends at once,
// and nothing is left for the process to wait for.
TEST_P(Closing, DuringAWalkEndsWithinASecond) {
    const bool stopped = GetParam();
    Start("heavy.ini");
    Connect();
    // Let the walk get going: connection nodes of the first module are in the tree.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTreeWidgetItem* root = Tree()->topLevelItem(0);
        if (root && root->childCount() > 0 && root->child(0)->childCount() > 10)
            break;
    }
    ASSERT_GT(Tree()->topLevelItem(0)->childCount(), 0);
    if (stopped) {
        ASSERT_EQ(::kill(sim_->Pid(), SIGSTOP), 0);
        std::this_thread::sleep_for(300ms);  // the walk now waits on it
    }
    dialog_->reject();
    walks_.reset();
    const auto before = std::chrono::steady_clock::now();
    dialog_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

INSTANTIATE_TEST_SUITE_P(StandIn, Closing, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "ServiceStopped" : "ServiceAtWork");
});

}  // namespace
}  // namespace manager::test
