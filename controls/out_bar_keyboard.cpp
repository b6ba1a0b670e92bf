// COutBarCtrl under the keyboard: a focus mark walks the headers and the
// open folder's items in the order they show, and acts as a click on them.
#include <QKeyEvent>
#include <QPainter>

#include "controls/out_bar_accessible.h"
#include "controls/out_bar_ctrl.h"

namespace controls {

// Fills index and returns the kind. A stored mark is used only while its item or folder still
// exists. Otherwise the mark falls back to the pressed (selected) item, then to the open header.
// The result is kHitNothing only when selFolder_ names no folder.
int COutBarCtrl::GetFocusMark(int& index) const {
    if ((focusKind_ == kHitItem && IsValidItem(focusIndex_)) ||
        (focusKind_ == kHitFolder && GetFolder(focusIndex_) != nullptr)) {
        index = focusIndex_;
        return focusKind_;
    }
    // Unset, or its item or folder has gone: the selection, else the open header.
    if (IsValidItem(pressedItem_)) {
        index = pressedItem_;
        return kHitItem;
    }
    index = selFolder_;
    return GetFolder(selFolder_) != nullptr ? kHitFolder : kHitNothing;
}

// Maps the mark to its place in display order. Headers 0..selFolder_ come first, then the open
// folder's items, then the remaining headers. Example with 4 folders, selFolder_ 1 and 3 items:
// headers 0 and 1 are positions 0 and 1, items 0..2 are 2..4, header 2 is 2+3=5 and header 3 is 6.
int COutBarCtrl::FocusPosition() const {
    int index = -1;
    const int kind = GetFocusMark(index);
    if (kind == kHitItem) {
        return selFolder_ + 1 + index;
    }
    return index <= selFolder_ ? index : index + GetItemCount();
}

// Inverse of FocusPosition. It moves only the mark; the selection and the open folder stay
// unchanged. With the numbers above, position 3 gives item 3-1-1=1, which is scrolled into view,
// and position 6 is past 1+3, so it gives header 6-3=3.
void COutBarCtrl::SetFocusPosition(int position) {
    const int items = GetItemCount();
    if (position <= selFolder_) {
        focusKind_ = kHitFolder;
        focusIndex_ = position;
    } else if (position <= selFolder_ + items) {
        focusKind_ = kHitItem;
        focusIndex_ = position - selFolder_ - 1;
        ScrollIntoView(focusIndex_);
    } else {
        focusKind_ = kHitFolder;
        focusIndex_ = position - items;
    }
    update();
    NotifyAccessibleFocus(this);
}

// Makes the item the first one if it lies above the view. Otherwise it advances firstItem_ one
// item at a time, re-measuring after each step, until the item's bottom fits. The loop stops at
// the item itself, so an item taller than the area ends up at the top.
void COutBarCtrl::ScrollIntoView(int item) {
    const int bottom = GetInsideRect().bottom();
    if (item < firstItem_) {
        firstItem_ = item;
    }
    while (firstItem_ < item && GetItemGeometry(item).block.bottom() > bottom) {
        ++firstItem_;
    }
    UpdateScrollButtons();
}

// On an item this behaves exactly like a mouse click. On a closed header, the mark is pinned to
// that header before the folder opens, so the mark stays there once the header moves. On the open
// header nothing happens.
void COutBarCtrl::ActivateFocusMark() {
    int index = -1;
    const int kind = GetFocusMark(index);
    if (kind == kHitItem) {
        ItemClicked(index);
    } else if (kind == kHitFolder && index != selFolder_) {
        focusKind_ = kHitFolder;
        focusIndex_ = index;
        SetSelFolder(index);
    }
}

// Renames whatever GetFocusMark settles on; does nothing when it finds nothing.
void COutBarCtrl::RenameFocusMark() {
    int index = -1;
    const int kind = GetFocusMark(index);
    if (kind == kHitItem) {
        StartItemRename(index);
    } else if (kind == kHitFolder) {
        StartFolderRename(index);
    }
}

// stops is the number of positions FocusPosition can return, so the valid range is 0..stops-1. Up
// and Down clamp at the ends instead of wrapping.
void COutBarCtrl::keyPressEvent(QKeyEvent* event) {
    const int stops = GetFolderCount() + GetItemCount();
    // Keys of the number pad count as the same keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The base class gets the key when there is nothing to walk, while a mouse press is being
    // tracked, or when any modifier other than the keypad is held, so shortcuts pass on.
    if (stops == 0 || track_ != Track::kNone || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
            SetFocusPosition(std::max(FocusPosition() - 1, 0));
            break;
        case Qt::Key_Down:
            SetFocusPosition(std::min(FocusPosition() + 1, stops - 1));
            break;
        case Qt::Key_Home:
            SetFocusPosition(0);
            break;
        case Qt::Key_End:
            SetFocusPosition(stops - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            ActivateFocusMark();
            break;
        case Qt::Key_F2:
            if (!keyboardRename_) {
                QWidget::keyPressEvent(event);
                return;
            }
            RenameFocusMark();
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Only handled keys reach this line; every other path has already returned after the base
    // handler.
    event->accept();
}

// Repaints so the mark appears, and announces the focused element to accessibility clients.
void COutBarCtrl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    NotifyAccessibleFocus(this);
}

// Repaints so the mark disappears, because PaintFocusMark draws only while the bar has focus.
void COutBarCtrl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// A header mark is inset from the header rectangle. In small icon view the whole block is framed.
// In large view the block spans the full width, so only the union of icon and label is framed. An
// empty rectangle means there is no mark, which PaintFocusMark skips.
QRect COutBarCtrl::FocusMarkRect() const {
    int index = -1;
    const int kind = GetFocusMark(index);
    if (kind == kHitFolder) {
        return GetFolderRect(index).adjusted(3, 4, -3, -2);
    }
    if (kind != kHitItem) {
        return {};
    }
    const OutBarItemGeometry g = GetItemGeometry(index);
    if (IsSmallIconView()) {
        return g.block.adjusted(-2, -2, 2, 2);
    }
    return (g.icon | g.label).adjusted(-3, -3, 3, 2);
}

void COutBarCtrl::PaintFocusMark(QPainter& p) const {
    const QRect mark = FocusMarkRect();
    if (!hasFocus() || mark.isEmpty()) {
        return;
    }
    // A dotted frame in the text colour of what it marks, so that it shows
    // as well as the text does; the style's own focus frame is made for
    // light backgrounds and only after Tab.
    int index = -1;
    const bool item = GetFocusMark(index) == kHitItem;
    p.save();
    if (item) {
        // Item marks are limited to ItemClip(), so an item scrolled partly out of view is framed
        // only where it shows.
        p.setClipRegion(ItemClip());
    }
    p.setPen(QPen(item ? textColor_ : palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect also covers the row and column after the rectangle's right
    // and bottom edges; shrinking by one keeps the frame inside mark.
    p.drawRect(mark.adjusted(0, 0, -1, -1));
    p.restore();
}

}  // namespace controls
