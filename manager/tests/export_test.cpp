// The console's export of a walk's client connections, against keyservice-sim
// and kestrinctl. Not labelled threaded: Qt's file dialog works with threads
// of its own that ThreadSanitizer cannot follow.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "keyclient/tests/fake_service.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/standin_console.h"
#include "platform/process_info.h"
#include "platform/ui/message_recorder.h"
#include "resources/manager/dialog_templates.h"

namespace manager::test {
namespace {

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

// Exports through the tree's menu into `path`, the file type chosen as the
// user does (CSV comes first; JSON with the keyboard).
void ExportTo(QTreeWidget* tree, const QString& path, bool json) {
    AnswerWhenShown<QFileDialog> save([&](QFileDialog* shown) {
        auto* types = shown->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->itemText(0), QStringLiteral("CSV 文件 (*.csv)"));
        EXPECT_EQ(types->itemText(1), QStringLiteral("JSON 文件 (*.json)"));
        if (json)
            QTest::keyClick(types, Qt::Key_Down);
        shown->selectFile(path);
        static_cast<QDialog*>(shown)->accept();  // as the save button does
    });
    ASSERT_TRUE(RightClick(tree, PositionOf(tree, tree->topLevelItem(0)),
                           [](QMenu* menu) { Choose(menu, menu->actions().last()); }));
    ASSERT_TRUE(save.Answered());
}

std::string Contents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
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
    ExportTo(Tree(), path, GetParam().json);
    if (HasFatalFailure())
        return;
    const QString written =
        path.endsWith(QStringLiteral(".json")) || path.endsWith(QStringLiteral(".csv"))
            ? path
            : path + QStringLiteral(".json");
    EXPECT_EQ(Contents(written),
              Kestrinctl(config_->Path(), std::string("sessions 00000000 ") + GetParam().option));
}

INSTANTIATE_TEST_SUITE_P(StandIn, Export,
                         ::testing::Values(ExportCase{"Csv", false, "sessions.csv", "--csv"},
                                           ExportCase{"Json", true, "sessions.json", "--json"},
                                           ExportCase{"JsonByItsSuffix", false, "list.json",
                                                      "--json"},
                                           ExportCase{"JsonWithoutSuffix", true, "list", "--json"}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a walk runs, the tree fills bit by bit: an export then writes the
// last complete walk, never the part read so far.
TEST_F(StandIn, ExportDuringAWalkWritesTheLastCompleteOne) {
    Start("demo.ini", "QueryModule=late 20");
    Connect();
    ASSERT_TRUE(walks_->Wait());
    Control<QPushButton>(dialog_.get(), kRefreshButton)->click();
    auto* progress = dialog_->findChild<QProgressBar*>();
    ASSERT_TRUE(ProcessEventsUntil([&] { return progress->isVisible(); }));
    keyclient::test::TempDir dir;
    const QString path = QString::fromStdString(dir.Path() + "/sessions.csv");
    ExportTo(Tree(), path, false);
    ASSERT_EQ(walks_->Ended(), 1) << "the second walk ended before the export: nothing was shown";
    EXPECT_EQ(Contents(path), Kestrinctl(config_->Path(), "sessions 00000000 --csv"));
}

TEST_F(StandIn, ExportBeforeAnyWalkHasEndedSaysSoAndWritesNothing) {
    Start("demo.ini", "QueryModule=late 20");
    Connect();
    auto* progress = dialog_->findChild<QProgressBar*>();
    ASSERT_TRUE(ProcessEventsUntil([&] { return progress->isVisible(); }));
    platform::ui::MessageRecorder messages;
    AnswerWhenShown<QFileDialog> save([](QFileDialog* shown) {
        ADD_FAILURE() << "the file dialog showed";
        shown->reject();
    });
    ASSERT_TRUE(RightClick(Tree(), PositionOf(Tree(), Tree()->topLevelItem(0)),
                           [](QMenu* menu) { Choose(menu, menu->actions().last()); }));
    ASSERT_EQ(walks_->Ended(), 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<QString>{QStringLiteral("锁信息尚未完整读取过，没有可导出的连接")});
}

}  // namespace
}  // namespace manager::test
