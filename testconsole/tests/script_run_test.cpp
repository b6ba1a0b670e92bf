// Scripts run from the execute page: chosen in Qt's file dialog, run line by
// line on the device's worker, stopped, closed, and saved.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "platform/ui/message_recorder.h"
#include "testconsole/dlg_script_run.h"
#include "testconsole/tests/execute_page.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

using platform::ui::MessageRecorder;

// The script dialog as the user reads it: the lines above the table and the
// table's rows, cell by cell (line, file, input, status, length, result).
struct ScriptView {
    QString status;
    QString hint;
    std::vector<std::vector<QString>> rows;
};

ScriptView Read(const Dlg_ScriptRun* run) {
    ScriptView view{Control<QLabel>(run, 1059)->text(), Control<QLabel>(run, 1060)->text(), {}};
    const auto* table = Control<QTreeWidget>(run, 1057);
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        std::vector<QString>& row = view.rows.emplace_back();
        for (int column = 0; column < table->columnCount(); ++column)
            row.push_back(table->topLevelItem(i)->text(column));
    }
    return view;
}

// The run has ended when its summary stands above the table.
bool RunEnds(const Dlg_ScriptRun* run) {
    return QTest::qWaitFor([run] { return Control<QLabel>(run, 1059)->text().contains("已执行"); },
                           15000);
}

using Row = std::vector<QString>;
const QString kFailed =
    "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x00000306。";
const QString kLostHint = "与设备的连接已断开。请点击“重新连接”重新打开设备。";

class ScriptRun : public ExecutePage {
protected:
    // Writes the script, chooses it through 运行脚本... and hands the dialog
    // to `watch` while it is up; the dialog is closed after it.
    void RunScript(const QByteArray& text, std::function<void(Dlg_ScriptRun*)> watch) {
        script_ = files_.filePath("steps.txt");
        QFile out(script_);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        ChooseFile(script_);
        WhenModal<Dlg_ScriptRun>([watch](Dlg_ScriptRun* run) {
            watch(run);
            run->accept();
        });
        Box<QPushButton>(1054)->click();
    }

    QPushButton* Stop(Dlg_ScriptRun* run) { return Control<QPushButton>(run, 1061); }
    QString StatusLine() { return Control<QLabel>(&dlg_, 1058)->text(); }

    QTemporaryDir files_;
    QString script_;
};

// A device status in the middle: every line runs on the open session, one
// row per line, and what is saved is what trelvikctl prints.
TEST_F(ScriptRun, ShowsEachLineInTheTableAndSavesWhatTrelvikctlPrints) {
    const QString saved = files_.filePath("outcomes.txt");
    ScriptView view;
    RunScript("# three runs\nECHO 01\nNOEX\nECHO 0203\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(RunEnds(run));
        view = Read(run);
        EXPECT_FALSE(Stop(run)->isEnabled());
        ChooseFile(saved);
        Control<QPushButton>(run, 1052)->click();
    });
    EXPECT_EQ(view.status, "已执行 3 行，共 3 行；失败 1 行。");
    EXPECT_EQ(view.hint, "");
    EXPECT_EQ(view.rows, (std::vector<Row>{{"2", "ECHO", "01", "成功", "1", "01"},
                                           {"3", "NOEX", "", "0x00006981", "",
                                            "该文件不是可执行文件（状态 0x00006981）"},
                                           {"4", "ECHO", "0203", "成功", "2", "0203"}}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "2 ok length=1 result=01\nline 3: 该文件不是可执行文件（状态 0x00006981）\n"
              "3 error status=0x00006981\n4 ok length=2 result=0203\n");
    // One session for the whole script.
    EXPECT_EQ(server_.Log().count("open TRV00001:"), 1) << server_.Log().toStdString();
}

// While a line waits for its late answer the dialog names it by its line
// in the script, and the main window says what runs and takes no other
// device call.
TEST_F(ScriptRun, CountsTheLinesWhileTheyRun) {
    QString progress, running, status;
    bool executeEnabled = true;
    RunScript("# a late line\nECHO 01\nLATE 02\nECHO 03\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Read(run).rows.size() == 2; }, 5000));
        progress = Read(run).status;
        running = Read(run).rows[1][3];
        status = StatusLine();
        executeEnabled = Box<QPushButton>(1022)->isEnabled();
        EXPECT_TRUE(RunEnds(run));
    });
    EXPECT_EQ(progress, "第 3 行，共 4 行");
    EXPECT_EQ(running, "正在执行……");
    EXPECT_EQ(status, "正在执行文件 LATE……");
    EXPECT_FALSE(executeEnabled);
    EXPECT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(StatusLine(), "");
    EXPECT_TRUE(Box<QPushButton>(1022)->isEnabled());
}

// 停止 during the late line lets it end and runs no further line; the
// device stays open.
TEST_F(ScriptRun, StopEndsTheRunAfterTheLineInFlight) {
    ScriptView view;
    QString stopText;
    RunScript("ECHO 01\nLATE 02\nECHO 03\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Read(run).rows.size() == 2; }, 5000));
        Stop(run)->click();
        stopText = Stop(run)->text();
        EXPECT_TRUE(RunEnds(run));
        view = Read(run);
    });
    EXPECT_EQ(stopText, "立即停止");
    EXPECT_EQ(view.status, "已停止：已执行 2 行，共 3 行；失败 0 行。");
    EXPECT_EQ(view.rows, (std::vector<Row>{{"1", "ECHO", "01", "成功", "1", "01"},
                                           {"2", "LATE", "02", "成功", "1", "02"}}));
    EXPECT_EQ(server_.Log().count("execute ECHO:"), 1) << server_.Log().toStdString();
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(StatusLine(), "");
    EXPECT_TRUE(Run("ECHO", "04").has_value());
}

// 立即停止 abandons the line of a device that never answers, well before
// its 10-second time-out: the connection closes, the reconnect hint stands
// once above the table, the main window says that the device must be
// reconnected, and 执行 leads to the reconnect.
TEST_F(ScriptRun, StopNowAbandonsTheLineAndTheConnection) {
    ScriptView view;
    RunScript("ECHO 01\nHANG 02\nECHO 03\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Read(run).rows.size() == 2; }, 5000));
        Stop(run)->click();
        Stop(run)->click();
        EXPECT_FALSE(Stop(run)->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Control<QLabel>(run, 1059)->text().contains("已执行"); }, 5000));
        view = Read(run);
    });
    EXPECT_EQ(view.status, "已停止：已执行 2 行，共 3 行；失败 1 行。");
    EXPECT_EQ(view.hint, kLostHint);
    EXPECT_EQ(view.rows.at(1), (Row{"2", "HANG", "02", "已停止", "", ""}));
    EXPECT_EQ(StatusLine(), "与设备的连接已断开，需要重新连接设备。");

    MessageRecorder boxes;
    Box<QLineEdit>(1008)->setText("ECHO");
    Box<QPushButton>(1022)->click();
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(Part(dlg_, "reconnectPage")->isHidden());
    EXPECT_EQ(Control<QLabel>(Part(dlg_, "reconnectPage"), 1000)->text(), "重新连接卡片成功");
    EXPECT_EQ(StatusLine(), "");
    EXPECT_EQ(server_.Log().count("open TRV00001:"), 2);
    EXPECT_EQ(server_.Log().count("execute ECHO:"), 1);
}

// Closing the dialog while a line runs closes it at once and starts no
// further line; the line in flight ends on the worker.
TEST_F(ScriptRun, CloseDuringALineStartsNoOther) {
    RunScript("LATE 01\nECHO 02\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Read(run).rows.size() == 1; }, 5000));
    });
    EXPECT_EQ(StatusLine(), "正在执行文件 LATE……");
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(StatusLine(), "");
    EXPECT_EQ(server_.Log().count("execute LATE:"), 1);
    EXPECT_EQ(server_.Log().count("execute ECHO:"), 0);
}

// DUPL answers, then sends that answer again while the next line's request
// is on its way: every later line ends in 0x306, none shows an answer meant
// for another, and the hint stands once above the table.
TEST_F(ScriptRun, ADuplicatedReplyShowsNoShiftedResult) {
    ScriptView view;
    RunScript("DUPL 01\nECHO 02\nECHO 03\n", [&](Dlg_ScriptRun* run) {
        EXPECT_TRUE(RunEnds(run));
        view = Read(run);
    });
    EXPECT_EQ(view.status, "已执行 3 行，共 3 行；失败 2 行。");
    EXPECT_EQ(view.hint, kLostHint);
    EXPECT_EQ(view.rows, (std::vector<Row>{{"1", "DUPL", "01", "成功", "1", "01"},
                                           {"2", "ECHO", "02", "0x00000306", "", kFailed},
                                           {"3", "ECHO", "03", "0x00000306", "", kFailed}}));
}

TEST_F(ScriptRun, AScriptWithABadLineDoesNotRun) {
    ScriptView view;
    RunScript("ECHO 01\nECH 02\n", [&](Dlg_ScriptRun* run) { view = Read(run); });
    EXPECT_EQ(view.status, "脚本中有错误的行，没有执行任何一行。");
    EXPECT_EQ(view.rows, (std::vector<Row>{{"2", "", "", "", "", "输入的文件格式不正确"}}));
    EXPECT_EQ(server_.Log().count("execute "), 0);
}

}  // namespace
}  // namespace testconsole::test
