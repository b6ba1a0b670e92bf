#pragma once
// Edit boxes that take only hexadecimal digits from the keyboard and from
// input methods. They attach to an edit box a template created; text pasted
// in is not filtered.
#include <QObject>

class QKeyEvent;
class QMenu;
class QPoint;
class QWidget;

namespace testconsole {

// Accepts 0-9, a-f, A-F, backspace and a single (not auto-repeated) Ctrl+C,
// Ctrl+X or Ctrl+V; every other typed character beeps and is dropped. Enter
// never reaches a box of several lines: it goes to the dialog. Text an
// input method commits keeps only the characters the box accepts. The box's
// context menu names only the shortcuts the filter lets through.
class HexEdit : public QObject {
    Q_OBJECT
public:
    explicit HexEdit(QWidget* edit);

protected:
    // Whether the box takes this character, typed or committed.
    virtual bool AcceptsCharacter(char16_t c) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the box takes this key press as typed.
    bool Accepts(const QKeyEvent& event) const;
    void ShowContextMenu(const QPoint& at);
    // Drops the shortcut shown beside an entry when the filter refuses it:
    // the entry itself still works from the menu.
    void HideRefusedShortcuts(QMenu* menu) const;

    QWidget* edit_;
};

// HexEdit that also takes the backslash, for file paths.
class HexPathEdit : public HexEdit {
    Q_OBJECT
public:
    using HexEdit::HexEdit;

protected:
    bool AcceptsCharacter(char16_t c) const override;
};

}  // namespace testconsole
