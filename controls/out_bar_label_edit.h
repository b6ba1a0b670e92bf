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

    int GetKind() const { return m_nKind; }
    int GetIndex() const { return m_nIndex; }
    bool IsCancelled() const { return m_bCancelled; }
    QString GetText() const { return m_text; }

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

    COutBarCtrl* m_pBar;
    int m_nKind;
    int m_nIndex;
    bool m_bCancelled = false;
    bool m_bGrowInWidth;
    bool m_bMultiLine;
    bool m_bFinished = false;
    QString m_text;
};

}  // namespace controls
