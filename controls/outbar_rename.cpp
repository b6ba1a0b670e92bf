// COutBarCtrl: renaming a folder caption or an item label in place.
#include "controls/outbar_ctrl.h"
#include "controls/outbar_label_edit.h"

namespace controls {

// An invalid folder returns before the open editor is touched; otherwise the open editor is
// cancelled before the new one is made.
void COutBarCtrl::StartFolderRename(int folder) {
    const OutBarFolder* f = GetFolder(folder);
    if (f == nullptr) {
        return;
    }
    if (m_pEdit) {
        m_pEdit->Cancel();
    }
    auto* edit = new OutBarLabelEdit(this, OutBarLabelEdit::kFolderCaption, folder, true, false);
    edit->setGeometry(GetFolderRect(folder).adjusted(2, 2, -2, -2));
    edit->setPlainText(f->caption);
    m_pEdit = edit;
    edit->show();
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

// Likewise for items: a missing item leaves any open editor alone.
void COutBarCtrl::StartItemRename(int item) {
    const OutBarItem* it = GetItem(item);
    if (it == nullptr) {
        return;
    }
    if (m_pEdit) {
        m_pEdit->Cancel();
    }
    const OutBarItemGeometry g = GetItemGeometry(item);
    const int lineHeight = fontMetrics().height();
    const bool small = IsSmallIconView();
    auto* edit = new OutBarLabelEdit(this, OutBarLabelEdit::kItemLabel, item, !small, small);
    // Small view starts the editor 3 pixels above the block, one line tall plus 8, and at least
    // one line height plus 10 wide.
    if (small) {
        // Over the label, a little above its top line so the text stays in place.
        edit->setGeometry(QRect(g.block.left() + g.icon.width() + 1, g.block.top() - 6 + 3,
                                std::max(g.label.width(), lineHeight) + 10, lineHeight + 8));
    } else {
        const QRect area = GetInsideRect();
        edit->setGeometry(QRect(area.left() + 5, g.label.top(), area.width() - 10,
                                std::max(g.label.height(), lineHeight) + 5 + 4));
    }
    edit->setPlainText(it->label);
    if (!small) {
    }
    // m_pEdit points at the new editor before it is shown and focused.
    m_pEdit = edit;
    edit->show();
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
}

}  // namespace controls
