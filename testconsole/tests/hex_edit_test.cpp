/*
 * Tests the key filters HexEdit and HexPathEdit by attaching each one to a QLineEdit or
 * QPlainTextEdit and sending it synthetic key, clipboard and context-menu events. Each filter is
 * created with new and parented to its box, so the box owns it. Hex digits in either case pass
 * both filters, a backslash passes only the path filter, and editing and movement keys pass.
 * Ctrl+V and Ctrl+X work only when not auto-repeating, other control characters are refused, and
 * the Chinese context menu lists shortcuts only for the entries the filter lets through.
 */
#include "testconsole/hex_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "resources/testconsole/translations.h"
#include "testconsole/tests/widgets.h"

namespace testconsole::test {
namespace {

// Sends one key press (and its release) to the widget as typing would.
void Press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
           bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text, autoRepeat);
    // sendEvent delivers at once, so the box's text has already changed when Press returns.
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text, autoRepeat);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // Letters map to Qt::Key_A through Key_Z by their uppercase offset, so 'f' becomes Key_A +
        // 5, which is Key_F. Digits and punctuation use their code unit, which matches Qt's key
        // codes for ASCII.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        // Uppercase letters carry Shift, as a real keyboard would send them.
        Press(w, key, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

struct KeyCase {
    const char* typed;
    const char* keptByHex;
    const char* keptByPath;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class HexFilter : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HexFilter, KeepsOnlyAcceptedCharacters) {
    QLineEdit hexBox, pathBox;
    // The filter is parented to the box, which deletes it when the box goes out of scope.
    new HexEdit(&hexBox);
    new HexPathEdit(&pathBox);
    Type(&hexBox, GetParam().typed);
    Type(&pathBox, GetParam().typed);
    EXPECT_EQ(hexBox.text(), QString(GetParam().keptByHex));
    EXPECT_EQ(pathBox.text(), QString(GetParam().keptByPath));
}

// "G- z" is refused entirely, since G and z lie beyond F and the dash and space are not hex. The
// backslash in "1\\2" survives only the path filter, and no filter keeps '/', '$' or '@'.
INSTANTIATE_TEST_SUITE_P(Typing, HexFilter,
                         ::testing::Values(KeyCase{"09afAF", "09afAF", "09afAF"},
                                           KeyCase{"G- z", "", ""}, KeyCase{"1\\2", "12", "1\\2"},
                                           KeyCase{"a/b$c@", "abc", "abc"}));

TEST(HexFilter, BackspaceAndMovementKeysPass) {
    QLineEdit box;
    new HexEdit(&box);
    Type(&box, "ABC");
    // Worked case: ABC, then Backspace gives AB, Home moves to the start, and Delete removes A,
    // leaving B.
    Press(&box, Qt::Key_Backspace, "\b");
    Press(&box, Qt::Key_Home, "");
    Press(&box, Qt::Key_Delete, "\x7f");
    EXPECT_EQ(box.text(), "B");
}

TEST(HexFilter, ClipboardKeysOnlyWhenNotRepeating) {
    QApplication::clipboard()->setText("xyz");
    QLineEdit box;
    new HexEdit(&box);
    // "\x16" is the control character that Ctrl+V produces, as a real key event would carry it.
    Press(&box, Qt::Key_V, "\x16", Qt::ControlModifier);
    // Pasted text is not filtered.
    EXPECT_EQ(box.text(), "xyz");
    // A held-down paste is refused, so the text stays "xyz" and does not become "xyzxyz".
    Press(&box, Qt::Key_V, "\x16", Qt::ControlModifier, true);  // held down
    EXPECT_EQ(box.text(), "xyz");

    box.selectAll();
    // The repeating cut is refused and the selection stays; the cut that follows, without repeat,
    // empties the box.
    Press(&box, Qt::Key_X, "\x18", Qt::ControlModifier, true);
    EXPECT_EQ(box.text(), "xyz");
    Press(&box, Qt::Key_X, "\x18", Qt::ControlModifier);
    EXPECT_EQ(box.text(), "");

    // Other control characters are refused: Ctrl+A selects nothing, so the
    // next digit is appended rather than replacing the text.
    Type(&box, "12");
    Press(&box, Qt::Key_A, "\x01", Qt::ControlModifier);
    Type(&box, "3");
    EXPECT_EQ(box.text(), "123");
}

TEST(HexFilter, WorksOnMultiLineBoxes) {
    QPlainTextEdit box;
    new HexEdit(&box);
    // The same filter works on a plain text edit: the space and the 'g' are dropped.
    Type(&box, "01 g2");
    EXPECT_EQ(box.toPlainText(), "012");
}

// The boxes' context menu is Qt's own, in Chinese, and names only the
// shortcuts the filter lets through; the entries themselves all work.
TEST(HexFilter, ContextMenuNamesOnlyShortcutsThatWork) {
    // Installing the Chinese translations makes Qt's standard edit menu show its Chinese texts.
    InstallTranslations(platform::ui::Language::kChinese);
    QLineEdit line;
    QPlainTextEdit text;
    for (QWidget* box : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&text)}) {
        new HexEdit(box);
        box->resize(200, 60);
        std::vector<QString> entries;
        WhenMenu([&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries.push_back(action->text());
            }
            // Closing the menu from the callback lets the context-menu event below return.
            menu->close();
        });
        // A scroll area takes the right click on its viewport.
        QWidget* target = box == &text ? text.viewport() : box;
        const QPoint at(5, 5);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &click);
        // Only cut, copy and paste show a shortcut; undo, redo, delete and select-all show none,
        // matching the keys the filter refuses.
        EXPECT_EQ(entries,
                  (std::vector<QString>{"撤消(&U)", "重做(&R)", "剪切(&T)\tCtrl+X",
                                        "复制(&C)\tCtrl+C", "粘贴(&P)\tCtrl+V", "删除", "全选"}));
    }
}

}  // namespace
}  // namespace testconsole::test
