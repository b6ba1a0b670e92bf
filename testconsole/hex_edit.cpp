#include "testconsole/hex_edit.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>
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

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

constexpr char16_t kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18;

}  // namespace

HexEdit::HexEdit(QWidget* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, &HexEdit::ShowContextMenu);
}

bool HexEdit::AcceptsCharacter(char16_t c) const {
    return IsHexDigit(c) || c == u'\b';
}

bool HexEdit::Accepts(const QKeyEvent& event) const {
    const std::optional<char16_t> c = TypedCharacter(event);
    if (!c)
        return true;
    // Copy, cut and paste once per key stroke: a held-down key repeats and is refused.
    if (*c == kCtrlC || *c == kCtrlX || *c == kCtrlV)
        return !event.isAutoRepeat();
    return AcceptsCharacter(*c);
}

bool HexEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent*>(event)) &&
        qobject_cast<QPlainTextEdit*>(edit_)) {
        // A line break is no hexadecimal digit: Enter in a box of several
        // lines drives the dialog, as it does from a box of one line.
        auto* press = static_cast<QKeyEvent*>(event);
        QKeyEvent toDialog(QEvent::KeyPress, press->key(), press->modifiers());
        QApplication::sendEvent(edit_->parentWidget(), &toDialog);
        return true;
    }
    if (event->type() == QEvent::KeyPress && !Accepts(*static_cast<QKeyEvent*>(event))) {
        QApplication::beep();
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        // An input method commits whole strings; each character is let
        // through or refused as if it had been typed.
        const auto* composed = static_cast<QInputMethodEvent*>(event);
        QString accepted;
        for (const QChar c : composed->commitString()) {
            if (AcceptsCharacter(c.unicode()) && c != u'\b')
                accepted += c;
        }
        if (accepted.size() != composed->commitString().size()) {
            QApplication::beep();
            QInputMethodEvent filtered(composed->preeditString(), composed->attributes());
            filtered.setCommitString(accepted, composed->replacementStart(),
                                     composed->replacementLength());
            QApplication::sendEvent(watched, &filtered);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HexEdit::ShowContextMenu(const QPoint& at) {
    std::unique_ptr<QMenu> menu;
    QWidget* origin = edit_;
    if (auto* line = qobject_cast<QLineEdit*>(edit_)) {
        menu.reset(line->createStandardContextMenu());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(edit_)) {
        menu.reset(text->createStandardContextMenu(at));
        origin = text->viewport();  // a scroll area's menu position is the viewport's
    }
    if (!menu)
        return;
    HideRefusedShortcuts(menu.get());
    menu->exec(origin->mapToGlobal(at));
}

void HexEdit::HideRefusedShortcuts(QMenu* menu) const {
    for (QAction* action : menu->actions()) {
        const QString text = action->text();
        const auto tab = text.indexOf(u'\t');
        if (tab < 0)
            continue;
        const QKeySequence shortcut =
            QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
        if (shortcut.isEmpty())
            continue;
        const QKeyCombination keys = shortcut[0];
        const QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
        if (!Accepts(press))
            action->setText(text.left(tab));
    }
}

bool HexPathEdit::AcceptsCharacter(char16_t c) const {
    return c == u'\\' || HexEdit::AcceptsCharacter(c);
}

}  // namespace testconsole
