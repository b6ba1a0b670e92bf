#pragma once
// Edit boxes that take only hexadecimal digits from the keyboard. They attach
// to an edit box a template created; text pasted in is not filtered.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace testconsole {

// Accepts 0-9, a-f, A-F, backspace and a single (not auto-repeated) Ctrl+C,
// Ctrl+X or Ctrl+V; every other typed character beeps and is dropped.
class HexEdit : public QObject {
    Q_OBJECT
public:
    explicit HexEdit(QWidget* edit);

protected:
    // Whether the box takes this key press as typed.
    virtual bool Accepts(const QKeyEvent& event) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// HexEdit that also takes the backslash, for file paths.
class HexPathEdit : public HexEdit {
    Q_OBJECT
public:
    using HexEdit::HexEdit;

protected:
    bool Accepts(const QKeyEvent& event) const override;
};

}  // namespace testconsole
