// COutBarCtrl interaction: hover with its polling timer, item clicks and
// drags, header presses and the held scroll buttons. A press is tracked
// through Qt's own move and release events while the bar holds the mouse.
#include <QApplication>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWheelEvent>
#include <cstdlib>

#include "controls/out_bar_ctrl.h"

namespace controls {

namespace {

// True when another window already holds the mouse.
bool OtherHasCapture(const QWidget* self) {
    const QWidget* grabber = QWidget::mouseGrabber();
    return grabber != nullptr && grabber != self;
}

}  // namespace

// Any id other than the two known ones reports false.
bool COutBarCtrl::IsTimerActive(int id) const {
    return id == kHoverTimer ? hoverTimer_.isActive()
                             : id == kScrollTimer && scrollTimer_.isActive();
}

// Translates the QBasicTimer ids into the ids OnTimer uses.
void COutBarCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == hoverTimer_.timerId()) {
        OnTimer(kHoverTimer);
    } else if (event->timerId() == scrollTimer_.timerId()) {
        OnTimer(kScrollTimer);
    } else {
        QWidget::timerEvent(event);
    }
}

// The hover timer polls lastPoint_ and clears hover once the point is outside, which leaveEvent
// forces. The scroll timer stops once tracking has ended. While the mouse is held over the arrow
// it steps one item per tick, and it ends the hold at either end of the list. Off the arrow, ticks
// do nothing.
void COutBarCtrl::OnTimer(int id) {
    if (id == kHoverTimer) {
        if (!GetClientRect().contains(lastPoint_)) {
            ClearHotState();
            hoverTimer_.stop();
        }
    } else if (id == kScrollTimer) {
        if (track_ != Track::kScroll) {
            scrollTimer_.stop();
        } else if (trackPressed_ && !ScrollOneItem(trackIndex_ == kHitDownScroll)) {
            EndScrollHold();
        }
    }
}

// While focus is inside a child widget, such as the label edit (which is created as the bar's
// child), the hover look does not change. A repaint happens only on a real change.
void COutBarCtrl::SetHotFolder(int folder) {
    const QWidget* focus = QApplication::focusWidget();
    if ((focus != nullptr && focus != this && isAncestorOf(focus)) || folder == hotFolder_) {
        return;
    }
    hotFolder_ = folder;
    update();
}

// Uses the same focus rule as SetHotFolder. With selection shown, hovering the selected item
// clears the hover instead, without notifying. pressedLook is forced off for -1. Every other
// change, including clearing to -1, repaints and notifies the owner.
void COutBarCtrl::SetHotItem(int item, bool pressedLook) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && isAncestorOf(focus)) {
        return;
    }
    if (item >= 0 && (flags_ & kSelectItemFlag) && item == pressedItem_) {
        // The selection frame stays; no hover frame over it.
        hotItem_ = -1;
        hotPressed_ = false;
        update();
        return;
    }
    pressedLook = item >= 0 && pressedLook;
    if (item == hotItem_ && pressedLook == hotPressed_) {
        return;
    }
    hotItem_ = item;
    hotPressed_ = pressedLook;
    update();
    OutBarNotifyParam param;
    param.index = item;
    Notify(kNotifyHotItem, param);
}

void COutBarCtrl::ClearHotState() {
    if (hotFolder_ != -1) {
        SetHotFolder(-1);
    }
    if (hotItem_ != -1) {
        SetHotItem(-1, false);
    }
}

void COutBarCtrl::leaveEvent(QEvent* event) {
    // The next hover poll sees the mouse outside.
    lastPoint_ = QPoint(-1, -1);
    QWidget::leaveEvent(event);
}

// The arrows stay hidden until UpdateScrollButtons runs again. The cached sizes were measured for
// the old width.
void COutBarCtrl::resizeEvent(QResizeEvent* event) {
    upVisible_ = false;
    downVisible_ = false;
    InvalidateLayout();
    QWidget::resizeEvent(event);
}

// While a press is tracked, moves update only that press and never the hover. A header or arrow
// looks pressed only while the pointer stays over the one that was pressed; the scroll timer keeps
// running either way.
void COutBarCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    lastPoint_ = pos;
    int index = -1;
    switch (track_) {
        case Track::kItem:
            TrackItemMove(pos);
            return;
        case Track::kFolder: {
            const bool over = HitTest(pos, index) == kHitFolder && index == trackIndex_;
            if (over != trackPressed_) {
                trackPressed_ = over;
                update(GetFolderRect(trackIndex_));
            }
            return;
        }
        case Track::kScroll: {
            const bool down = trackIndex_ == kHitDownScroll;
            const bool over = (down ? downArrow_ : upArrow_).contains(pos);
            if (over != trackPressed_) {
                trackPressed_ = over;
                (down ? downPressed_ : upPressed_) = over;
                update(down ? downArrow_ : upArrow_);
            }
            return;
        }
        case Track::kNone:
            break;
    }
    HoverAt(pos);
}

// The old hot element is cleared before the new one is set, so at most one is hot. Each move over
// a hot element restarts the timer that detects leaving.
void COutBarCtrl::HoverAt(QPoint pos) {
    int index = -1;
    const int kind = HitTest(pos, index);
    if (kind != kHitFolder && hotFolder_ != -1) {
        SetHotFolder(-1);
    }
    if (kind != kHitItem && hotItem_ != -1) {
        SetHotItem(-1, false);
    }
    if (kind == kHitFolder) {
        setCursor(handCursor_);
        SetHotFolder(index);
        hoverTimer_.start(kHoverInterval, this);
    } else {
        unsetCursor();
        if (kind == kHitItem) {
            SetHotItem(index, false);
            hoverTimer_.start(kHoverInterval, this);
        }
    }
}

// Ignored while a press is tracked or the folder is empty, so the event can go to the parent. A
// 120-unit notch moves one item; four 30-unit steps add up to one. Hitting either end drops the
// remainder, so turning back responds at once.
void COutBarCtrl::wheelEvent(QWheelEvent* event) {
    if (track_ != Track::kNone || GetItemCount() == 0) {
        event->ignore();
        return;
    }
    // One item per notch, as a scroll button click; finer wheels add up to one.
    wheelDelta_ += event->angleDelta().y();
    bool scrolled = false;
    while (std::abs(wheelDelta_) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool down = wheelDelta_ < 0;
        wheelDelta_ +=
            down ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
        if (!ScrollOneItem(down)) {
            wheelDelta_ = 0;
            break;
        }
        scrolled = true;
    }
    if (scrolled) {
        lastPoint_ = event->position().toPoint();
        HoverAt(lastPoint_);  // another item lies under the mouse now
    }
    event->accept();
}

// Only a left press with no press already tracked starts anything; it also takes the keyboard
// focus. While another widget holds the mouse, a header only repaints, and items and arrows do
// nothing.
void COutBarCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || track_ != Track::kNone) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    dropMarkKind_ = -1;
    const QPoint pos = event->position().toPoint();
    lastPoint_ = pos;
    int index = -1;
    const int kind = HitTest(pos, index);
    const bool otherCapture = OtherHasCapture(this);
    if (kind == kHitItem && !otherCapture) {
        PressItem(index);
    } else if (kind == kHitFolder) {
        if (otherCapture) {
            update(GetFolderRect(index));
        } else {
            PressFolder(index);
        }
    } else if ((kind == kHitUpScroll || kind == kHitDownScroll) && !otherCapture) {
        PressScroll(kind);
    }
}

// Each release handler ends the tracking itself.
void COutBarCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    lastPoint_ = pos;
    switch (track_) {
        case Track::kItem:
            ReleaseItem(pos);
            break;
        case Track::kFolder:
            ReleaseFolder(pos);
            break;
        case Track::kScroll:
            ReleaseScroll(pos);
            break;
        case Track::kNone:
            break;
    }
}

// The item only looks pressed here; the click comes on release.
void COutBarCtrl::PressItem(int item) {
    track_ = Track::kItem;
    trackIndex_ = item;
    dragging_ = false;
    dropTarget_ = -1;
    SetHotItem(item, true);
}

// Before a drag, moving over any item keeps the source hot, pressed-looking only over itself. A
// drag begins only when the pointer leaves the items, and only with kDragItemsFlag set. Once
// dragging, the target is the item under the pointer, or Count when below the last item, else -1.
// dropMarkKind_ is 0 for the first item, 1 for a middle one and 2 past the end; for example, 3
// items with target 3 give 2.
void COutBarCtrl::TrackItemMove(QPoint pos) {
    int index = -1;
    const int kind = HitTest(pos, index);
    const int source = trackIndex_;
    if (!dragging_) {
        if (kind == kHitItem) {
            SetHotItem(source, index == source);
            return;
        }
        if ((flags_ & kDragItemsFlag) == 0) {
            return;
        }
        dragging_ = true;
        SetHotItem(source, true);
    }
    int target = -1;
    if (kind == kHitItem) {
        target = index;
    } else if (IsBelowLastItem(pos)) {
        target = GetItemCount();
    }
    setCursor(target >= 0 ? dragCursor_ : noDropCursor_);
    if (target != dropTarget_) {
        dropTarget_ = target;
        dropMarkKind_ = target < 0 ? -1 : target == 0 ? 0 : target < GetItemCount() ? 1 : 2;
        update(GetInsideRect());
    }
}

// source and dragged are read before EndTracking resets them. A click counts only when released
// over the pressed item. A drag released on its own item, or outside the items and not below the
// last, moves nothing.
void COutBarCtrl::ReleaseItem(QPoint pos) {
    const int source = trackIndex_;
    const bool dragged = dragging_;
    if (hotPressed_) {
        SetHotItem(-1, false);
    }
    int index = -1;
    const int kind = HitTest(pos, index);
    EndTracking();
    if (!dragged) {
        if (kind == kHitItem && index == source) {
            ItemClicked(source);
        }
        update(GetInsideRect());
        return;
    }
    if (kind == kHitItem && index != source) {
        DropItem(source, index);
    } else if (kind != kHitItem && IsBelowLastItem(pos)) {
        DropItem(source, GetItemCount());
    }
    update();
}

// A zero answer from the owner vetoes the move. Removing source shifts later items down, so a
// target after it lands one lower, capped at the last index. Example: 5 items, source 1, target 3
// give moved 2, and target 5 gives 4. pressedItem_ follows the same shift. With source 1 moved to
// 3, old 3 becomes 2 and old 4 stays 4.
void COutBarCtrl::DropItem(int source, int target) {
    OutBarNotifyParam param;
    param.index = source;
    param.drop.target = target;
    param.drop.folder = selFolder_;
    param.drop.item = source;
    // The owner may have changed the bar while it answered.
    if (Notify(kNotifyDragItem, param) == 0 || param.drop.folder != selFolder_ ||
        !IsValidItem(source)) {
        return;
    }
    auto& items = folders_[static_cast<size_t>(selFolder_)].items;
    const int moved =
        std::min(target > source ? target - 1 : target, static_cast<int>(items.size()) - 1);
    OutBarItem item = std::move(items[static_cast<size_t>(source)]);
    items.erase(items.begin() + source);
    items.insert(items.begin() + moved, std::move(item));
    InvalidateLayout();
    if (pressedItem_ == source) {
        pressedItem_ = moved;
    } else if (pressedItem_ >= 0) {
        const int after = pressedItem_ > source ? pressedItem_ - 1 : pressedItem_;
        pressedItem_ = after >= moved ? after + 1 : after;
    }
}

// Sets the selection and the keyboard mark together. The owner is notified even when the item was
// already selected; the item area repaints only when selection is shown.
void COutBarCtrl::ItemClicked(int item) {
    pressedItem_ = item;
    focusKind_ = kHitItem;
    focusIndex_ = item;
    if (flags_ & kSelectItemFlag) {
        update(GetInsideRect());
    }
    OutBarNotifyParam param;
    param.index = item;
    Notify(kNotifyItemClick, param);
}

// Leaves the hover state and the arrows' pressed flags alone; EndScrollHold clears the flags.
void COutBarCtrl::EndTracking() {
    track_ = Track::kNone;
    trackIndex_ = -1;
    trackPressed_ = false;
    dragging_ = false;
    dropTarget_ = -1;
    unsetCursor();
}

void COutBarCtrl::PressFolder(int folder) {
    track_ = Track::kFolder;
    trackIndex_ = folder;
    trackPressed_ = true;
    update(GetFolderRect(folder));
}

// The header under the release point opens if it isn't the open one already.
void COutBarCtrl::ReleaseFolder(QPoint pos) {
    const int pressed = trackIndex_;
    EndTracking();
    update(GetFolderRect(pressed));
    int index = -1;
    if (HitTest(pos, index) == kHitFolder && index != selFolder_) {
        focusKind_ = kHitFolder;
        focusIndex_ = index;
        SetSelFolder(index);
    }
}

// The first step comes from a timer tick or the release, not the press.
void COutBarCtrl::PressScroll(int kind) {
    track_ = Track::kScroll;
    trackIndex_ = kind;
    trackPressed_ = true;
    (kind == kHitDownScroll ? downPressed_ : upPressed_) = true;
    scrollTimer_.start(kScrollInterval, this);
    update(kind == kHitDownScroll ? downArrow_ : upArrow_);
}

// A release over the arrow steps once more, so a quick click moves one item.
void COutBarCtrl::ReleaseScroll(QPoint pos) {
    const bool down = trackIndex_ == kHitDownScroll;
    if ((down ? downArrow_ : upArrow_).contains(pos)) {
        ScrollOneItem(down);
    }
    EndScrollHold();
}

// Returns false at either end without scrolling, which stops both the wheel loop and the
// held-button timer.
bool COutBarCtrl::ScrollOneItem(bool down) {
    if (down) {
        if (LastItemFits()) {
            return false;
        }
        ++firstItem_;
    } else {
        if (firstItem_ <= 0) {
            return false;
        }
        --firstItem_;
    }
    UpdateScrollButtons();
    update();
    return true;
}

void COutBarCtrl::EndScrollHold() {
    scrollTimer_.stop();
    upPressed_ = false;
    downPressed_ = false;
    EndTracking();
    update(GetInsideRect());
}

}  // namespace controls
