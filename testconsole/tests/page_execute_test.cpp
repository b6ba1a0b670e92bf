/*
 * Tests the execute page through the ExecutePage fixture, which addresses controls by their
 * numeric ids and runs files on the simulated device. Run and ResultOf start a run, wait for the
 * device, and read and close the result dialog when one appears. MessageRecorder collects the
 * message boxes shown during its lifetime. The server log shows what reached the device. Beyond
 * running files, the tests cover input checks and filters, device statuses turned into messages,
 * the float converter on the same page, a lost connection, the window's behaviour during a slow
 * run, and the run history kept in the user's configuration file.
 */
#include "testconsole/page_execute.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "platform/ui/message_recorder.h"
#include "testconsole/about_dlg.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/execute_history.h"
#include "testconsole/tests/execute_page.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

using platform::ui::MessageRecorder;

TEST_F(ExecutePage, FileNameMustHaveFourCharacters) {
    // Three, five and zero characters are each refused.
    for (const char* name : {"ECH", "ECHOO", ""}) {
        // A fresh recorder for each name keeps each name's boxes counted on their own.
        MessageRecorder boxes;
        EXPECT_FALSE(Run(name, "01").has_value()) << name;
        ASSERT_EQ(boxes.shown.size(), 1u) << name;
        EXPECT_EQ(boxes.shown[0].text, "输入的文件格式不正确");
        EXPECT_EQ(boxes.shown[0].caption, "错误");
        EXPECT_EQ(boxes.shown[0].owner, page_);
    }
    // No "execute " line ever reached the log, so the name is checked before any device call.
    EXPECT_EQ(server_.Log().count("execute "), 0);
}

TEST_F(ExecutePage, RunsTheNamedFileOnTheOpenDevice) {
    ASSERT_TRUE(Run("ECHO", "01").has_value());
    // Exactly one execute line means a single click sends a single call.
    EXPECT_EQ(server_.Log().count("execute ECHO:"), 1) << server_.Log().toStdString();
}

TEST_F(ExecutePage, ParameterTextUpTo1024Characters) {
    // 1024 hex digits make 512 bytes, which the echo reports as the length; one digit more is
    // refused with the "too long" message.
    const auto accepted = Run("ECHO", QString(1024, 'F'));
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->length, "512");
    EXPECT_EQ(accepted->result, QString(1024, 'F'));

    MessageRecorder boxes;
    EXPECT_FALSE(Run("ECHO", QString(1025, 'F')).has_value());
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"输入参数太长"});
}

// Enter runs the file from either box; in the parameter box it never
// becomes part of the text.
class EnterKey : public ExecutePage, public ::testing::WithParamInterface<int> {};

TEST_P(EnterKey, RunsTheFileAndTypesNothing) {
    // Removing the history file lets the history start empty, so the entry checked below comes
    // from this run.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/trelvik/trelvik.conf");
    Box<QLineEdit>(1008)->setText("ECHO");
    auto* parameters = Box<QPlainTextEdit>(1021);
    parameters->setFocus();
    // keyClicks types through the box's filter, as a user would.
    QTest::keyClicks(parameters, "0102");
    // The parameter is the id of the box that has focus when Return is pressed: 1008 is the file
    // name box and 1021 is the parameter box.
    QWidget* box = Control(page_, GetParam());
    box->setFocus();
    const auto shown = ResultOf([box] { QTest::keyClick(box, Qt::Key_Return); });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->result, "0102");
    EXPECT_EQ(shown->length, "2");
    // Return ran the file without adding a line break to the parameters.
    EXPECT_EQ(parameters->toPlainText(), "0102");
    ASSERT_FALSE(ExecuteHistory().Entries().isEmpty());
    EXPECT_EQ(ExecuteHistory().Entries().front(), (ExecuteHistoryEntry{"ECHO", "0102"}));
    // Nor with Shift, which a text box takes for a line break of its own.
    ResultOf([parameters] { QTest::keyClick(parameters, Qt::Key_Enter, Qt::ShiftModifier); });
    EXPECT_EQ(parameters->toPlainText(), "0102");
}

INSTANTIATE_TEST_SUITE_P(Boxes, EnterKey, ::testing::Values(1008, 1021));

struct InputCase {
    const char* parameters;
    const char* echoed;
    const char* length;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << '"' << c.parameters << '"'; }
};

class ExecuteInput : public ExecutePage, public ::testing::WithParamInterface<InputCase> {};

// The length is half the parameter text's length, rounded up: "ABC" has 3 characters and gives 2,
// "01 02" has 5 and gives 3, and "$Hi$" has 4 and gives 2. "ABC" echoes as AB0C, its lone last
// digit becoming the byte 0C, and "$Hi$" echoes as 4869, the character codes of H and i.
TEST_P(ExecuteInput, SendsHalfTheTextLengthInBytes) {
    const auto shown = Run("ECHO", GetParam().parameters);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->result, GetParam().echoed);
    EXPECT_EQ(shown->length, GetParam().length);
    // A successful run leaves the overrun field empty.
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
    // A failed status shows exactly one error box and no result dialog.
    EXPECT_FALSE(Run(GetParam().file, "01").has_value());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, GetParam().message);
    EXPECT_EQ(boxes.shown[0].icon, platform::ui::MessageIcon::kError);
}

// Three statuses have messages of their own, each with the status code and ZZZZ's naming the
// missing file. Any other status, as OTHR gets, falls back to the general text with the returned
// value.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ExecuteStatus,
    ::testing::Values(StatusCase{"NOEX", "该文件不是可执行文件（状态 0x00006981）"},
                      StatusCase{"COMM",
                                 "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误"
                                 "（状态 0x00000003）"},
                      StatusCase{"ZZZZ", "ZZZZ文件不存在（状态 0x00006A82）"},
                      StatusCase{"OTHR",
                                 "无法正确执行文件,可能该文件编写错误，或输入参数错误！"
                                 "返回错误值为0x00006F00。"}));

TEST_F(ExecutePage, OverrunShowsTheResultDialogWithEmptyFields) {
    MessageRecorder boxes;
    // An overrun shows its error box and then still opens the result dialog, with a length of 0
    // and empty fields.
    const auto shown = Run("OVER", "01");
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"卡片程序越界（状态 0x00010000）"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->length, "0");
    EXPECT_EQ(shown->result, "");
    EXPECT_EQ(shown->overrun, "");
}

TEST_F(ExecutePage, ResultOver512BytesIsCut) {
    MessageRecorder boxes;
    // A result longer than 512 bytes is cut to its first 512, shown as 1024 hex digits with a
    // message saying so.
    const auto shown = Run("LONG", "");
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"返回结果太长,截取前512字符"});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->length, "512");
    ASSERT_EQ(shown->result.size(), 1024);
    EXPECT_TRUE(shown->result.startsWith("000102030405"));
    EXPECT_TRUE(shown->result.endsWith("FEFF"));
}

TEST_F(ExecutePage, OnlyTheFileNameBoxTakesABackslash) {
    // 1008 is the file name box and 1020 is the string box; only a key press is sent, using the
    // character itself as the key code.
    for (int id : {1008, 1020}) {
        QWidget* box = Control(page_, id);
        for (const char* typed : {"\\", "G"}) {
            QKeyEvent press(QEvent::KeyPress, typed[0], Qt::NoModifier, typed);
            QApplication::sendEvent(box, &press);
        }
    }
    // The backslash is kept only in the file name box, and G is refused by both boxes.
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
    // 1016 converts the float box into the string box. Clearing the float box before 1017 converts
    // back makes the shown text come from the bytes alone, and the string box is left as it was.
    Box<QLineEdit>(1019)->setText(GetParam().typed);
    Box<QPushButton>(1016)->click();
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), GetParam().bytes);
    Box<QLineEdit>(1019)->setText("");
    Box<QPushButton>(1017)->click();
    EXPECT_EQ(Box<QLineEdit>(1019)->text(), GetParam().shown);
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), GetParam().bytes);
}

// The largest float, typed out in full, is shown back with six digits, and -inf and nan round-trip
// by name.
INSTANTIATE_TEST_SUITE_P(
    Examples, FloatConverter,
    ::testing::Values(FloatCase{"1", "0000803F", "1"}, FloatCase{"0.5", "0000003F", "0.5"},
                      FloatCase{"-2", "000000C0", "-2"}, FloatCase{"0.1", "CDCCCC3D", "0.1"},
                      FloatCase{"3.4028235e38", "FFFF7F7F", "3.40282e+38"},
                      FloatCase{"-inf", "000080FF", "-inf"}, FloatCase{"nan", "0000C07F", "nan"}));

TEST_F(ExecutePage, StringBoxKeepsTypedTextAndNeedsEightCharacters) {
    // Lowercase hex is read, and the string box keeps the text exactly as typed.
    Box<QLineEdit>(1020)->setText("0000803f");
    Box<QPushButton>(1017)->click();
    EXPECT_EQ(Box<QLineEdit>(1019)->text(), "1");
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "0000803f");

    // Seven or nine digits are refused with the message about needing four bytes, and both boxes
    // keep their text.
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
    // For a quiet NaN, a NaN with payload 1, and infinity, the float shown and then read back
    // gives the same bytes, and no box is shown.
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
    // -2 is converted first, so the string box holds 000000C0.
    Box<QLineEdit>(1019)->setText("-2");
    Box<QPushButton>(1016)->click();
    MessageRecorder boxes;
    for (const char* text : {"abc", "+-1"}) {
        Box<QLineEdit>(1019)->setText(text);
        Box<QPushButton>(1016)->click();
        // Text that is not a number leaves the last converted value in place and shows "please
        // type a number" once per click.
        EXPECT_EQ(Box<QLineEdit>(1020)->text(), "000000C0") << text;
    }
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"请键入一个数。", "请键入一个数。"}));
}

// Text an input method commits goes through the same filter as typing.
TEST_F(ExecutePage, InputMethodTextIsFilteredInEachBox) {
    // Each box has the text it should keep: only the file name box keeps the backslash, and all of
    // them drop the Chinese character and the G.
    const std::pair<int, const char*> boxes[] = {{1008, "0a\\1"}, {1021, "0a1"}, {1020, "0a1"}};
    for (const auto& [id, kept] : boxes) {
        QWidget* box = Control(page_, id);
        box->setFocus();
        // A composing event comes first, as from a real input method, before the text is
        // committed.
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
    // Stopping the server drops the open connection, so the run fails with status 0x306 and a hint
    // to reconnect.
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
    // The handler records the result when the dialog finally opens, so the checks below can tell
    // whether it has opened yet.
    WhenModal<Dlg_ExecuteResult>([&](Dlg_ExecuteResult* shown) {
        result = Control<QPlainTextEdit>(shown, 1039)->toPlainText();
        shown->accept();
    });
    Box<QLineEdit>(1008)->setText("LATE");
    Box<QPlainTextEdit>(1021)->setPlainText("0A");
    Box<QPushButton>(1022)->click();
    // These checks run right after the click, while LATE still waits: busy pointer, a status line
    // naming the file, buttons 1022 and 1054 and the bar disabled.
    EXPECT_EQ(dlg_.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Control<QLabel>(&dlg_, 1058)->text(), "正在执行文件 LATE……");
    for (int button : {1022, 1054})
        EXPECT_FALSE(Box<QPushButton>(button)->isEnabled()) << button;
    EXPECT_FALSE(Bar().isEnabled());

    Box<QLineEdit>(1019)->setText("1");
    // The converter answers during the run, since it needs no device call.
    Box<QPushButton>(1016)->click();
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "0000803F");
    bool aboutShown = false;
    WhenMenu([&](QMenu* menu) {
        WhenModal<CAboutDlg>([&](CAboutDlg* about) {
            aboutShown = true;
            about->accept();
        });
        // The menu's first entry opens the about box, which the inner handler marks as shown and
        // accepts.
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint at(20, 20);
    // A keyboard context-menu event on the dialog brings up the window's menu without any mouse
    // click.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, dlg_.mapToGlobal(at));
    QApplication::sendEvent(&dlg_, &menuKey);
    EXPECT_TRUE(aboutShown);
    // No result yet shows that the run is still waiting while the window answers.
    EXPECT_FALSE(result.has_value());

    // Once the device is done, the result arrives and the busy state is cleared.
    ASSERT_TRUE(WaitForDevice(dlg_));
    EXPECT_EQ(result, "0A");
    EXPECT_NE(dlg_.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(Control<QLabel>(&dlg_, 1058)->text(), "");
    EXPECT_TRUE(Box<QPushButton>(1022)->isEnabled());
}

// Runs are kept per user in the configuration folder and offered again.
TEST_F(ExecutePage, OffersTheLastRunsAgain) {
    // The history file lives under XDG_CONFIG_HOME, and removing it makes this test start with no
    // history.
    const QString conf = qEnvironmentVariable("XDG_CONFIG_HOME") + "/trelvik/trelvik.conf";
    QFile::remove(conf);
    ASSERT_TRUE(Run("ECHO", "01").has_value());
    {
        // The recorder takes NOEX's error box for this scope only; the failed run is still
        // remembered.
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
        // The second entry is NOEX, so choosing it fills the boxes from that entry.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    Box<QPushButton>(1053)->click();
    // An entry shows its file name with its parameters after spaces; NOEX, which had no
    // parameters, shows only its name.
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
        // Remembering 0007 again moves it to the front instead of adding a second copy.
        history.Remember({"0007", "0A\n0B"});
    }
    const QList<ExecuteHistoryEntry> entries = ExecuteHistory().Entries();
    // Worked case: after 25 runs, the 20 newest are 0024 down to 0005. Moving 0007 to the front
    // keeps the count at 20, so 0024 is second and 0005 is still last.
    ASSERT_EQ(entries.size(), 20);
    EXPECT_EQ(entries.front(), (ExecuteHistoryEntry{"0007", "0A\n0B"}));
    EXPECT_EQ(entries.at(1).fileName, "0024");
    EXPECT_EQ(entries.back().fileName, "0005");
}

}  // namespace
}  // namespace testconsole::test
