#include "testconsole/hex_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <optional>

namespace testconsole {
namespace {

// The character a key press types, or none for keys that only move, delete
// or drive the dialog (arrows, Delete, Tab, Return, Escape): those never
// reach a character filter.
std::optional<char16_t> TypedCharacter(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
        key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Delete) {
        return std::nullopt;
    }
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<char16_t>(key - Qt::Key_A + 1);  // Ctrl+A is 1 ... Ctrl+Z is 26
    }
    if (key == Qt::Key_Backspace)
        return u'\b';
    const QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    return text.at(0).unicode();
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

constexpr char16_t kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18;

}  // namespace

HexEdit::HexEdit(QWidget* edit) : QObject(edit) {
    edit->installEventFilter(this);
}

bool HexEdit::Accepts(const QKeyEvent& event) const {
    const std::optional<char16_t> c = TypedCharacter(event);
    if (!c)
        return true;
    if (IsHexDigit(*c) || *c == u'\b')
        return true;
    // Copy, cut and paste once per key stroke: a held-down key repeats and is refused.
    if (*c == kCtrlC || *c == kCtrlX || *c == kCtrlV)
        return !event.isAutoRepeat();
    return false;
}

bool HexEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !Accepts(*static_cast<QKeyEvent*>(event))) {
        QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool HexPathEdit::Accepts(const QKeyEvent& event) const {
    if (event.text() == QStringLiteral("\\") && !(event.modifiers() & Qt::ControlModifier)) {
        return true;
    }
    return HexEdit::Accepts(event);
}

}  // namespace testconsole
