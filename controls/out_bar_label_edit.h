#pragma once
// The edit that renames a folder caption or an item label of a COutBarCtrl in
// place. It deletes itself once editing ends.
#include <QTextEdit>

namespace controls {

class COutBarCtrl;

class OutBarLabelEdit : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int kFolderCaption = 3;
    static constexpr int kItemLabel = 2;

    // kind: kFolderCaption or kItemLabel; index: the folder or item.
    // multiLine: word-wrapped and centred; else one line scrolling sideways.
    OutBarLabelEdit(COutBarCtrl* bar, int kind, int index, bool multiLine, bool growInWidth);

    int GetKind() const { return kind_; }
    int GetIndex() const { return index_; }
    bool IsCancelled() const { return cancelled_; }
    QString GetText() const { return text_; }

    // Ends the edit without handing its text to anybody.
    void Cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Ends the edit once: schedules the close and, unless cancelled, hands a
    // non-empty text to the bar.
    void Finish();
    void GrowToText();

    COutBarCtrl* bar_;
    int kind_;
    int index_;
    bool cancelled_ = false;
    bool growInWidth_;
    bool multiLine_;
    bool finished_ = false;
    QString text_;
};

}  // namespace controls
