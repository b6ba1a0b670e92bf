#include "testconsole/page_execute.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <optional>

#include "platform/ui/message_recorder.h"
#include "testconsole/about_dlg.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/dlg_script_run.h"
#include "testconsole/execute_history.h"
#include "testconsole/tests/dialog_with_device.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

using platform::ui::MessageRecorder;

struct ShownResult {
    QString length;
    QString result;
    QString overrun;
    QString bytesView;
};

// The main dialog with the stand-in's device open and its execute page.
class ExecutePage : public DialogWithDevice {
protected:
    void SetUp() override {
        DialogWithDevice::SetUp();
        if (HasFatalFailure())
            return;
        ClickItem(Bar(), 0);
        page_ = Part<Page_Execute>(dlg_, "executePage");
        ASSERT_FALSE(page_->isHidden());
    }

    template <typename T>
    T* Box(int id) {
        return Control<T>(page_, id);
    }

    // Runs the file as the execute button does and waits for its end; the
    // result dialog, when one comes up, is read and closed.
    std::optional<ShownResult> Run(const QString& fileName, const QString& parameters) {
        Box<QLineEdit>(1008)->setText(fileName);
        Box<QPlainTextEdit>(1021)->setPlainText(parameters);
        std::optional<ShownResult> shown;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* result = qobject_cast<Dlg_ExecuteResult*>(QApplication::activeModalWidget());
            if (result == nullptr)
                return;
            reader.stop();
            shown = ShownResult{Control<QLineEdit>(result, 1038)->text(),
                                Control<QPlainTextEdit>(result, 1039)->toPlainText(),
                                Control<QPlainTextEdit>(result, 1040)->toPlainText(),
                                Control<QPlainTextEdit>(result, 1050)->toPlainText()};
            result->accept();
        });
        reader.start(0);
        Box<QPushButton>(1022)->click();
        EXPECT_TRUE(WaitForDevice(dlg_));
        return shown;
    }

    Page_Execute* page_ = nullptr;
};

TEST_F(ExecutePage, FileNameMustHaveFourCharacters) {
    for (const char* name : {"ECH", "ECHOO", ""}) {
        MessageRecorder boxes;
        EXPECT_FALSE(Run(name, "01").has_value()) << name;
        ASSERT_EQ(boxes.shown.size(), 1u) << name;
        EXPECT_EQ(boxes.shown[0].text, "输入的文件格式不正确");
        EXPECT_EQ(boxes.shown[0].caption, "错误");
        EXPECT_EQ(boxes.shown[0].owner, page_);
    }
    EXPECT_EQ(server_.Log().count("execute "), 0);
}

TEST_F(ExecutePage, RunsTheNamedFileOnTheOpenDevice) {
    ASSERT_TRUE(Run("ECHO", "01").has_value());
    EXPECT_EQ(server_.Log().count("execute ECHO:"), 1) << server_.Log().toStdString();
}

TEST_F(ExecutePage, ParameterTextUpTo1024Characters) {
    const auto accepted = Run("ECHO", QString(1024, 'F'));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->length, "512");
    EXPECT_EQ(accepted->result, QString(1024, 'F'));

    MessageRecorder boxes;
    EXPECT_FALSE(Run("ECHO", QString(1025, 'F')).has_value());
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"输入参数太长"});
}

struct InputCase {
    const char* parameters;
    const char* echoed;
    const char* length;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << '"' << c.parameters << '"'; }
};

class ExecuteInput : public ExecutePage, public ::testing::WithParamInterface<InputCase> {};

TEST_P(ExecuteInput, SendsHalfTheTextLengthInBytes) {
    const auto shown = Run("ECHO", GetParam().parameters);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->result, GetParam().echoed);
    EXPECT_EQ(shown->length, GetParam().length);
    EXPECT_EQ(shown->overrun, "");
}

INSTANTIATE_TEST_SUITE_P(Texts, ExecuteInput,
                         ::testing::Values(InputCase{"ABC", "AB0C", "2"},
                                           InputCase{"01 02", "010200", "3"},
                                           InputCase{"", "", "0"}, InputCase{"$Hi$", "4869", "2"}));

struct StatusCase {
    const char* file;
    const char* message;
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.file; }
};

class ExecuteStatus : public ExecutePage, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExecuteStatus, ShowsTheStatusMessageAndNoResult) {
    MessageRecorder boxes;
    EXPECT_FALSE(Run(GetParam().file, "01").has_value());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, GetParam().message);
    EXPECT_EQ(boxes.shown[0].icon, platform::ui::MessageIcon::kError);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ExecuteStatus,
    ::testing::Values(StatusCase{"NOEX", "该文件不是可执行文件"},
                      StatusCase{"COMM",
                                 "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误"},
                      StatusCase{"ZZZZ", "ZZZZ文件不存在"},
                      StatusCase{"OTHR",
                                 "无法正确执行文件,可能该文件编写错误，或输入参数错误！"
                                 "返回错误值为0x00006F00。"}));

TEST_F(ExecutePage, OverrunShowsTheResultDialogWithEmptyFields) {
    MessageRecorder boxes;
    const auto shown = Run("OVER", "01");
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"卡片程序越界"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->length, "0");
    EXPECT_EQ(shown->result, "");
    EXPECT_EQ(shown->overrun, "");
}

TEST_F(ExecutePage, ResultOver512BytesIsCut) {
    MessageRecorder boxes;
    const auto shown = Run("LONG", "");
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"返回结果太长,截取前512字符"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->length, "512");
    ASSERT_EQ(shown->result.size(), 1024);
    EXPECT_TRUE(shown->result.startsWith("000102030405"));
    EXPECT_TRUE(shown->result.endsWith("FEFF"));
}

TEST_F(ExecutePage, OnlyTheFileNameBoxTakesABackslash) {
    for (int id : {1008, 1020}) {
        QWidget* box = Control(page_, id);
        for (const char* typed : {"\\", "G"}) {
            QKeyEvent press(QEvent::KeyPress, typed[0], Qt::NoModifier, typed);
            QApplication::sendEvent(box, &press);
        }
    }
    EXPECT_EQ(Box<QLineEdit>(1008)->text(), "\\");
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "");
}

// The converter needs no device, but lives on the same page.
struct FloatCase {
    const char* typed;
    const char* bytes;
    const char* shown;
    friend void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.typed; }
};

class FloatConverter : public ExecutePage, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatConverter, FloatToStringAndBack) {
    Box<QLineEdit>(1019)->setText(GetParam().typed);
    Box<QPushButton>(1016)->click();
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), GetParam().bytes);
    Box<QLineEdit>(1019)->setText("");
    Box<QPushButton>(1017)->click();
    EXPECT_EQ(Box<QLineEdit>(1019)->text(), GetParam().shown);
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FloatConverter,
    ::testing::Values(FloatCase{"1", "0000803F", "1"}, FloatCase{"0.5", "0000003F", "0.5"},
                      FloatCase{"-2", "000000C0", "-2"}, FloatCase{"0.1", "CDCCCC3D", "0.1"},
                      FloatCase{"3.4028235e38", "FFFF7F7F", "3.40282e+38"},
                      FloatCase{"-inf", "000080FF", "-inf"}, FloatCase{"nan", "0000C07F", "nan"}));

TEST_F(ExecutePage, StringBoxKeepsTypedTextAndNeedsEightCharacters) {
    Box<QLineEdit>(1020)->setText("0000803f");
    Box<QPushButton>(1017)->click();
    EXPECT_EQ(Box<QLineEdit>(1019)->text(), "1");
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "0000803f");

    for (const char* text : {"0000803", "0000803F0"}) {
        MessageRecorder boxes;
        Box<QLineEdit>(1020)->setText(text);
        Box<QPushButton>(1017)->click();
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"输入的字符串不是4个字符"});
        EXPECT_EQ(Box<QLineEdit>(1019)->text(), "1");
        EXPECT_EQ(Box<QLineEdit>(1020)->text(), text);
    }
}

TEST_F(ExecutePage, NanAndInfinitiesAreReadBackAsShown) {
    MessageRecorder boxes;
    for (const char* bytes : {"0000C07F", "0100807F", "0000807F"}) {
        Box<QLineEdit>(1020)->setText(bytes);
        Box<QPushButton>(1017)->click();
        Box<QLineEdit>(1020)->setText("");
        Box<QPushButton>(1016)->click();  // reads the float box as it was shown
        EXPECT_EQ(Box<QLineEdit>(1020)->text(), bytes)
            << Box<QLineEdit>(1019)->text().toStdString();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ExecutePage, NonNumberConvertsThePreviousValue) {
    Box<QLineEdit>(1019)->setText("-2");
    Box<QPushButton>(1016)->click();
    MessageRecorder boxes;
    for (const char* text : {"abc", "+-1"}) {
        Box<QLineEdit>(1019)->setText(text);
        Box<QPushButton>(1016)->click();
        EXPECT_EQ(Box<QLineEdit>(1020)->text(), "000000C0") << text;
    }
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"请键入一个数。", "请键入一个数。"}));
}

// Text an input method commits goes through the same filter as typing.
TEST_F(ExecutePage, InputMethodTextIsFilteredInEachBox) {
    const std::pair<int, const char*> boxes[] = {{1008, "0a\\1"}, {1021, "0a1"}, {1020, "0a1"}};
    for (const auto& [id, kept] : boxes) {
        QWidget* box = Control(page_, id);
        box->setFocus();
        QInputMethodEvent composing("zhong", {});
        QApplication::sendEvent(box, &composing);
        QInputMethodEvent commit;
        commit.setCommitString("0a中G\\1");
        QApplication::sendEvent(box, &commit);
        const QString text =
            id == 1021 ? Box<QPlainTextEdit>(id)->toPlainText() : Box<QLineEdit>(id)->text();
        EXPECT_EQ(text, kept) << id;
    }
}

TEST_F(ExecutePage, LostConnectionPointsToReconnect) {
    server_.Stop();
    MessageRecorder boxes;
    EXPECT_FALSE(Run("ECHO", "01").has_value());
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"无法正确执行文件,可能该文件编写错误，或输入参数错误！"
                                   "返回错误值为0x00000306。\n"
                                   "与设备的连接已断开。请点击“重新连接”重新打开设备。"});
}

// While LATE waits for its answer the window paints and answers: it shows
// the busy pointer and what runs and takes no other device call, while the
// converter and the about box from the window's menu work. The result
// follows.
TEST_F(ExecutePage, TheWindowAnswersWhileAFileRuns) {
    std::optional<QString> result;
    WhenModal<Dlg_ExecuteResult>([&](Dlg_ExecuteResult* shown) {
        result = Control<QPlainTextEdit>(shown, 1039)->toPlainText();
        shown->accept();
    });
    Box<QLineEdit>(1008)->setText("LATE");
    Box<QPlainTextEdit>(1021)->setPlainText("0A");
    Box<QPushButton>(1022)->click();
    EXPECT_EQ(dlg_.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Control<QLabel>(&dlg_, 1058)->text(), "正在执行文件 LATE……");
    for (int button : {1022, 1054})
        EXPECT_FALSE(Box<QPushButton>(button)->isEnabled()) << button;
    EXPECT_FALSE(Bar().isEnabled());

    Box<QLineEdit>(1019)->setText("1");
    Box<QPushButton>(1016)->click();
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "0000803F");
    bool aboutShown = false;
    WhenMenu([&](QMenu* menu) {
        WhenModal<CAboutDlg>([&](CAboutDlg* about) {
            aboutShown = true;
            about->accept();
        });
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint at(20, 20);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, dlg_.mapToGlobal(at));
    QApplication::sendEvent(&dlg_, &menuKey);
    EXPECT_TRUE(aboutShown);
    EXPECT_FALSE(result.has_value());

    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(result, "0A");
    EXPECT_NE(dlg_.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Control<QLabel>(&dlg_, 1058)->text(), "");
    EXPECT_TRUE(Box<QPushButton>(1022)->isEnabled());
}

// Answers the next file dialog with this file, typed as a user types it.
// The dialog ends at once: its own checks of the choice read the folder,
// which it lists on a thread of its own.
void ChooseFile(const QString& file) {
    WhenModal<QFileDialog>([file](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(file);
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
}

class ResultView : public ExecutePage, public ::testing::WithParamInterface<int> {};

// The result dialog shows the bytes 16 a row with offsets and text, and
// copies and saves that view.
TEST_P(ResultView, ShowsCopiesAndSavesTheBytes) {
    std::vector<std::uint8_t> bytes(GetParam());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const QString view = QString::fromStdString(HexDumpText(bytes.data(), bytes.size()));
    QTemporaryDir files;
    const QString saved = files.filePath("result.txt");
    QString copied, geometry;
    bool grows = false;
    WhenModal<Dlg_ExecuteResult>([&](Dlg_ExecuteResult* result) {
        EXPECT_EQ(Control<QPlainTextEdit>(result, 1050)->toPlainText(), view);
        EXPECT_EQ(Control<QLineEdit>(result, 1038)->text(), QString::number(bytes.size()));
        Control<QPushButton>(result, 1051)->click();
        copied = QApplication::clipboard()->text();
        ChooseFile(saved);
        Control<QPushButton>(result, 1052)->click();
        // It can be resized, and the view takes the room.
        QWidget* viewBox = Control(result, 1050);
        const QSize before = viewBox->size();
        result->resize(result->size() + QSize(100, 80));
        grows = result->maximumWidth() > result->minimumWidth() &&
                viewBox->size() == before + QSize(100, 80);
        result->accept();
    });
    Box<QLineEdit>(1008)->setText("ECHO");
    Box<QPlainTextEdit>(1021)->setPlainText(
        QString::fromStdString(BytesToHexText(bytes.data(), bytes.size())));
    Box<QPushButton>(1022)->click();
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(copied, view);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), bytes.empty() ? QString() : view + "\n");
    EXPECT_TRUE(grows);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResultView, ::testing::Values(0, 1, 17, 512));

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
    EXPECT_EQ(view.rows,
              (std::vector<Row>{{"2", "ECHO", "01", "成功", "1", "01"},
                                {"3", "NOEX", "", "0x00006981", "", "该文件不是可执行文件"},
                                {"4", "ECHO", "0203", "成功", "2", "0203"}}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "2 ok length=1 result=01\nline 3: 该文件不是可执行文件\n"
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

// Runs are kept per user in the configuration folder and offered again.
TEST_F(ExecutePage, OffersTheLastRunsAgain) {
    const QString conf = qEnvironmentVariable("XDG_CONFIG_HOME") + "/trelvik/trelvik.conf";
    QFile::remove(conf);
    ASSERT_TRUE(Run("ECHO", "01").has_value());
    {
        MessageRecorder boxes;
        Run("NOEX", "");
    }
    ASSERT_TRUE(Run("ECHO", "01").has_value());  // moves up, not twice
    EXPECT_TRUE(QFile::exists(conf));
    Box<QLineEdit>(1008)->clear();
    std::vector<QString> offered;
    WhenMenu([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered.push_back(action->text());
        menu->actions().at(1)->trigger();
        menu->close();
    });
    Box<QPushButton>(1053)->click();
    EXPECT_EQ(offered, (std::vector<QString>{"ECHO    01", "NOEX"}));
    EXPECT_EQ(Box<QLineEdit>(1008)->text(), "NOEX");
    EXPECT_EQ(Box<QPlainTextEdit>(1021)->toPlainText(), "");
}

TEST(ExecuteHistory, KeepsTheLastTwentyNewestFirst) {
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/trelvik/trelvik.conf");
    {
        ExecuteHistory history;
        for (int i = 0; i < 25; ++i)
            history.Remember({QString("%1").arg(i, 4, 10, QChar('0')), "0A\n0B"});
        history.Remember({"0007", "0A\n0B"});
    }
    const QList<ExecuteHistoryEntry> entries = ExecuteHistory().Entries();
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.front(), (ExecuteHistoryEntry{"0007", "0A\n0B"}));
    EXPECT_EQ(entries.at(1).fileName, "0024");
    EXPECT_EQ(entries.back().fileName, "0005");
}

}  // namespace
}  // namespace testconsole::test
