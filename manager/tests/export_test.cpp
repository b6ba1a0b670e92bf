// The console's export of a walk's client connections, against keyservice-sim
// and kestrinctl. Not labelled threaded: Qt's file dialog works with threads
// of its own that ThreadSanitizer cannot follow.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <cstdio>
#include <string>

#include "keyclient/tests/fake_service.h"
#include "manager/tests/console_driver.h"
#include "manager/tests/standin_console.h"
#include "platform/process_info.h"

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

}  // namespace
}  // namespace manager::test
