// The console against keyservice-sim through the real client library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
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
#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

using namespace std::chrono_literals;

class StandIn : public ::testing::Test {
protected:
    void Start(const char* scenario) {
        sim_ = std::make_unique<keyservice::SimProcess>(std::vector<std::string>{
            "--scenario",
            std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + scenario, "--port",
            "0"});
        ASSERT_TRUE(sim_->Ready());
        config_ = std::make_unique<keyclient::test::ConfigInUse>(sim_->ClientConfig());
        dialog_ = std::make_unique<CKestrinManagerDlg>(service_);
        dialog_->setUpdatesEnabled(false);  // no painting (see console_test.cpp)
        dialog_->show();
        walks_ = std::make_unique<WalkEnds>(dialog_.get());
    }
    ~StandIn() override {
        walks_.reset();
        dialog_.reset();
    }

    LibraryKeyService service_;
    std::unique_ptr<keyservice::SimProcess> sim_;
    std::unique_ptr<keyclient::test::ConfigInUse> config_;
    std::unique_ptr<CKestrinManagerDlg> dialog_;
    std::unique_ptr<WalkEnds> walks_;

    QTreeWidget* Tree() { return Control<QTreeWidget>(dialog_.get(), kTree); }
    void Connect() { Control<QPushButton>(dialog_.get(), kConnectButton)->click(); }
};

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

// What kestrinctl prints for the same key, through the same configuration.
std::string Kestrinctl(const std::string& config, const std::string& args) {
    const std::string command =
        platform::ExecutableDirectory() + "/kestrinctl --config " + config + " " + args;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

struct ExportCase {
    const char* name;
    bool json;           // the file type chosen
    const char* file;    // the name typed
    const char* option;  // kestrinctl's for the same form
};

class Export : public StandIn, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Export, WritesWhatKestrinctlSessionsPrints) {
    Start("demo.ini");
    Connect();
    ASSERT_TRUE(walks_->Wait());
    keyclient::test::TempDir dir;
    const QString path = QString::fromStdString(dir.Path() + "/" + GetParam().file);
    AnswerWhenShown<QFileDialog> save([&](QFileDialog* shown) {
        // CSV comes first; the user picks JSON with the keyboard.
        auto* types = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), QStringLiteral("CSV 文件 (*.csv)"));
        EXPECT_EQ(types->itemText(1), QStringLiteral("JSON 文件 (*.json)"));
        if (GetParam().json)
            QTest::keyClick(types, Qt::Key_Down);
        shown->selectFile(path);
        static_cast<QDialog*>(shown)->accept();  // as the save button does
    });
    ASSERT_TRUE(RightClick(Tree(), PositionOf(Tree(), Tree()->topLevelItem(0)),
                           [](QMenu* menu) { Choose(menu, menu->actions().last()); }));
    ASSERT_TRUE(save.Answered());
    QFile file(path.endsWith(QStringLiteral(".json")) || path.endsWith(QStringLiteral(".csv"))
                   ? path
                   : path + QStringLiteral(".json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll().toStdString(),
              Kestrinctl(config_->Path(), std::string("sessions 00000000 ") + GetParam().option));
}

INSTANTIATE_TEST_SUITE_P(StandIn, Export,
                         ::testing::Values(ExportCase{"Csv", false, "sessions.csv", "--csv"},
                                           ExportCase{"Json", true, "sessions.json", "--json"},
                                           ExportCase{"JsonByItsSuffix", false, "list.json",
                                                      "--json"},
                                           ExportCase{"JsonWithoutSuffix", true, "list", "--json"}),
                         [](const auto& info) { return std::string(info.param.name); });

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
