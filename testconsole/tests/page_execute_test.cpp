#include "testconsole/page_execute.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "platform/ui/message_recorder.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/tests/dialog_with_device.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

using platform::ui::MessageRecorder;

struct ShownResult {
    QString length;
    QString result;
    QString overrun;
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

    // Runs the file as the execute button does; the result dialog, when one
    // comes up, is read and closed.
    std::optional<ShownResult> Run(const QString& fileName, const QString& parameters) {
        Box<QLineEdit>(1008)->setText(fileName);
        Box<QPlainTextEdit>(1021)->setPlainText(parameters);
        std::optional<ShownResult> shown;
        QTimer reader;
        reader.setSingleShot(true);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* result = qobject_cast<Dlg_ExecuteResult*>(QApplication::activeModalWidget());
            if (result == nullptr)
                return;
            shown = ShownResult{Control<QLineEdit>(result, 1038)->text(),
                                Control<QPlainTextEdit>(result, 1039)->toPlainText(),
                                Control<QPlainTextEdit>(result, 1040)->toPlainText()};
            result->accept();
        });
        reader.start(0);
        Box<QPushButton>(1022)->click();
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
    EXPECT_EQ(boxes.shown[0].icon, platform::ui::MessageIcon::Error);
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

INSTANTIATE_TEST_SUITE_P(Examples, FloatConverter,
                         ::testing::Values(FloatCase{"1", "0000803F", "1"},
                                           FloatCase{"0.5", "0000003F", "0.5"},
                                           FloatCase{"-2", "000000C0", "-2"},
                                           FloatCase{"0.1", "CDCCCC3D", "0.1"}));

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

TEST_F(ExecutePage, NonNumberConvertsThePreviousValue) {
    Box<QLineEdit>(1019)->setText("-2");
    Box<QPushButton>(1016)->click();
    MessageRecorder boxes;
    Box<QLineEdit>(1019)->setText("abc");
    Box<QPushButton>(1016)->click();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"请键入一个数。"});
    EXPECT_EQ(Box<QLineEdit>(1020)->text(), "000000C0");
}

}  // namespace
}  // namespace testconsole::test
