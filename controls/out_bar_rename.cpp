// COutBarCtrl: renaming a folder caption or an item label in place.
#include "controls/out_bar_ctrl.h"
#include "controls/out_bar_label_edit.h"

namespace controls {

// Any editor already open is cancelled before edit_ takes the new one, so only one is tracked at a
// time. The text is set, shown, fully selected and focused, so typing replaces it.
void COutBarCtrl::OpenLabelEdit(OutBarLabelEdit* edit, const QRect& rect, const QString& text) {
    if (edit_) {
        edit_->Cancel();
    }
    edit_ = edit;
    edit->setGeometry(rect);
    edit->setPlainText(text);
    edit->show();
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

void COutBarCtrl::StartFolderRename(int folder) {
    const OutBarFolder* f = GetFolder(folder);
    if (f == nullptr) {
        return;
    }
    // The caption editor sits 2 pixels inside the header on every side.
    OpenLabelEdit(new OutBarLabelEdit(this, OutBarLabelEdit::kFolderCaption, folder, true, false),
                  GetFolderRect(folder).adjusted(2, 2, -2, -2), f->caption);
}

void COutBarCtrl::StartItemRename(int item) {
    const OutBarItem* it = GetItem(item);
    if (it == nullptr) {
        return;
    }
    const OutBarItemGeometry g = GetItemGeometry(item);
    const int lineHeight = fontMetrics().height();
    const bool small = IsSmallIconView();
    QRect rect;
    // Small view widens the editor to at least one line height plus 10, so even a short label has
    // room to type.
    if (small) {
        // Beside the icon, 6 pixels above the label and as far below it.
        rect = QRect(g.block.left() + g.icon.width() + 1, g.label.top() - 6,
                     std::max(g.label.width(), lineHeight) + 10, lineHeight + 12);
    } else {
        // Large view spans the inside width minus 5 on each side, and is at least one line tall
        // plus 9.
        const QRect area = GetInsideRect();
        rect = QRect(area.left() + 5, g.label.top(), area.width() - 10,
                     std::max(g.label.height(), lineHeight) + 5 + 4);
    }
    OpenLabelEdit(new OutBarLabelEdit(this, OutBarLabelEdit::kItemLabel, item, !small, small), rect,
                  it->label);
}

}  // namespace controls
