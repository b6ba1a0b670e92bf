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

bool COutBarCtrl::IsTimerActive(int id) const {
    return id == kHoverTimer ? m_hoverTimer.isActive()
                             : id == kScrollTimer && m_scrollTimer.isActive();
}

void COutBarCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_hoverTimer.timerId()) {
        OnTimer(kHoverTimer);
    } else if (event->timerId() == m_scrollTimer.timerId()) {
        OnTimer(kScrollTimer);
    } else {
        QWidget::timerEvent(event);
    }
}

void COutBarCtrl::OnTimer(int id) {
    if (id == kHoverTimer) {
        if (!GetClientRect().contains(m_ptLast)) {
            ClearHotState();
            m_hoverTimer.stop();
        }
    } else if (id == kScrollTimer) {
        if (m_track != Track::Scroll) {
            m_scrollTimer.stop();
        } else if (m_bTrackPressed && !ScrollOneItem(m_nTrackIndex == htDownScroll)) {
            EndScrollHold();
        }
    }
}

void COutBarCtrl::SetHotFolder(int folder) {
    const QWidget* focus = QApplication::focusWidget();
    if ((focus != nullptr && focus != this && isAncestorOf(focus)) || folder == m_nHotFolder) {
        return;
    }
    m_nHotFolder = folder;
    update();
}

void COutBarCtrl::SetHotItem(int item, bool pressedLook) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && isAncestorOf(focus)) {
        return;
    }
    if (item >= 0 && (m_dwFlags & fSelectItem) && item == m_nPressedItem) {
        // The selection frame stays; no hover frame over it.
        m_nHotItem = -1;
        m_bHotPressed = false;
        update();
        return;
    }
    pressedLook = item >= 0 && pressedLook;
    if (item == m_nHotItem && pressedLook == m_bHotPressed) {
        return;
    }
    m_nHotItem = item;
    m_bHotPressed = pressedLook;
    update();
    OutBarNotifyParam param;
    param.index = item;
    Notify(OBN_HOTITEM, param);
}

void COutBarCtrl::ClearHotState() {
    if (m_nHotFolder != -1) {
        SetHotFolder(-1);
    }
    if (m_nHotItem != -1) {
        SetHotItem(-1, false);
    }
}

void COutBarCtrl::leaveEvent(QEvent* event) {
    // The next hover poll sees the mouse outside.
    m_ptLast = QPoint(-1, -1);
    QWidget::leaveEvent(event);
}

void COutBarCtrl::resizeEvent(QResizeEvent* event) {
    m_bUpVisible = false;
    m_bDownVisible = false;
    InvalidateLayout();
    QWidget::resizeEvent(event);
}

void COutBarCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_ptLast = pos;
    int index = -1;
    switch (m_track) {
        case Track::Item:
            TrackItemMove(pos);
            return;
        case Track::Folder: {
            const bool over = HitTest(pos, index) == htFolder && index == m_nTrackIndex;
            if (over != m_bTrackPressed) {
                m_bTrackPressed = over;
                update(GetFolderRect(m_nTrackIndex));
            }
            return;
        }
        case Track::Scroll: {
            const bool down = m_nTrackIndex == htDownScroll;
            const bool over = (down ? m_rcDownArrow : m_rcUpArrow).contains(pos);
            if (over != m_bTrackPressed) {
                m_bTrackPressed = over;
                (down ? m_bDownPressed : m_bUpPressed) = over;
                update(down ? m_rcDownArrow : m_rcUpArrow);
            }
            return;
        }
        case Track::None:
            break;
    }
    HoverAt(pos);
}

void COutBarCtrl::HoverAt(QPoint pos) {
    int index = -1;
    const int kind = HitTest(pos, index);
    if (kind != htFolder && m_nHotFolder != -1) {
        SetHotFolder(-1);
    }
    if (kind != htItem && m_nHotItem != -1) {
        SetHotItem(-1, false);
    }
    if (kind == htFolder) {
        setCursor(m_handCursor);
        SetHotFolder(index);
        m_hoverTimer.start(kHoverInterval, this);
    } else {
        unsetCursor();
        if (kind == htItem) {
            SetHotItem(index, false);
            m_hoverTimer.start(kHoverInterval, this);
        }
    }
}

void COutBarCtrl::wheelEvent(QWheelEvent* event) {
    if (m_track != Track::None || GetItemCount() == 0) {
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
        m_ptLast = event->position().toPoint();
        HoverAt(m_ptLast);  // another item lies under the mouse now
    }
    event->accept();
}

void COutBarCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_track != Track::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
    m_nDropMarkKind = -1;
    const QPoint pos = event->position().toPoint();
    m_ptLast = pos;
    int index = -1;
    const int kind = HitTest(pos, index);
    const bool otherCapture = OtherHasCapture(this);
    if (kind == htItem && !otherCapture) {
        PressItem(index);
    } else if (kind == htFolder) {
        if (otherCapture) {
            update(GetFolderRect(index));
        } else {
            PressFolder(index);
        }
    } else if ((kind == htUpScroll || kind == htDownScroll) && !otherCapture) {
        PressScroll(kind);
    }
}

void COutBarCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_ptLast = pos;
    switch (m_track) {
        case Track::Item:
            ReleaseItem(pos);
            break;
        case Track::Folder:
            ReleaseFolder(pos);
            break;
        case Track::Scroll:
            ReleaseScroll(pos);
            break;
        case Track::None:
            break;
    }
}

void COutBarCtrl::PressItem(int item) {
    m_track = Track::Item;
    m_nTrackIndex = item;
    m_bDragging = false;
    m_nDropTarget = -1;
    SetHotItem(item, true);
}

void COutBarCtrl::TrackItemMove(QPoint pos) {
    int index = -1;
    const int kind = HitTest(pos, index);
    const int source = m_nTrackIndex;
    if (!m_bDragging) {
        if (kind == htItem) {
            SetHotItem(source, index == source);
            return;
        }
        if ((m_dwFlags & fDragItems) == 0) {
            return;
        }
        m_bDragging = true;
        SetHotItem(source, true);
    }
    int target = -1;
    if (kind == htItem) {
        target = index;
    } else if (IsBelowLastItem(pos)) {
        target = GetItemCount();
    }
    setCursor(target >= 0 ? m_dragCursor : m_noDropCursor);
    if (target != m_nDropTarget) {
        m_nDropTarget = target;
        m_nDropMarkKind = target < 0 ? -1 : target == 0 ? 0 : target < GetItemCount() ? 1 : 2;
        update(GetInsideRect());
    }
}

void COutBarCtrl::ReleaseItem(QPoint pos) {
    const int source = m_nTrackIndex;
    const bool dragged = m_bDragging;
    if (m_bHotPressed) {
        SetHotItem(-1, false);
    }
    int index = -1;
    const int kind = HitTest(pos, index);
    EndTracking();
    if (!dragged) {
        if (kind == htItem && index == source) {
            ItemClicked(source);
        }
        update(GetInsideRect());
        return;
    }
    if (kind == htItem && index != source) {
        DropItem(source, index);
    } else if (kind != htItem && IsBelowLastItem(pos)) {
        DropItem(source, GetItemCount());
    }
    update();
}

void COutBarCtrl::DropItem(int source, int target) {
    OutBarNotifyParam param;
    param.index = source;
    param.drop.target = target;
    param.drop.folder = m_nSelFolder;
    param.drop.item = source;
    // The owner may have changed the bar while it answered.
    if (Notify(OBN_DRAGITEM, param) == 0 || param.drop.folder != m_nSelFolder ||
        !IsValidItem(source)) {
        return;
    }
    auto& items = m_folders[static_cast<size_t>(m_nSelFolder)].items;
    const int moved =
        std::min(target > source ? target - 1 : target, static_cast<int>(items.size()) - 1);
    OutBarItem item = std::move(items[static_cast<size_t>(source)]);
    items.erase(items.begin() + source);
    items.insert(items.begin() + moved, std::move(item));
    InvalidateLayout();
    if (m_nPressedItem == source) {
        m_nPressedItem = moved;
    } else if (m_nPressedItem >= 0) {
        const int after = m_nPressedItem > source ? m_nPressedItem - 1 : m_nPressedItem;
        m_nPressedItem = after >= moved ? after + 1 : after;
    }
}

void COutBarCtrl::ItemClicked(int item) {
    m_nPressedItem = item;
    focusKind_ = htItem;
    focusIndex_ = item;
    if (m_dwFlags & fSelectItem) {
        update(GetInsideRect());
    }
    OutBarNotifyParam param;
    param.index = item;
    Notify(OBN_ITEMCLICK, param);
}

void COutBarCtrl::EndTracking() {
    m_track = Track::None;
    m_nTrackIndex = -1;
    m_bTrackPressed = false;
    m_bDragging = false;
    m_nDropTarget = -1;
    unsetCursor();
}

void COutBarCtrl::PressFolder(int folder) {
    m_track = Track::Folder;
    m_nTrackIndex = folder;
    m_bTrackPressed = true;
    update(GetFolderRect(folder));
}

void COutBarCtrl::ReleaseFolder(QPoint pos) {
    const int pressed = m_nTrackIndex;
    EndTracking();
    update(GetFolderRect(pressed));
    int index = -1;
    if (HitTest(pos, index) == htFolder && index != m_nSelFolder) {
        focusKind_ = htFolder;
        focusIndex_ = index;
        SetSelFolder(index);
    }
}

void COutBarCtrl::PressScroll(int kind) {
    m_track = Track::Scroll;
    m_nTrackIndex = kind;
    m_bTrackPressed = true;
    (kind == htDownScroll ? m_bDownPressed : m_bUpPressed) = true;
    m_scrollTimer.start(kScrollInterval, this);
    update(kind == htDownScroll ? m_rcDownArrow : m_rcUpArrow);
}

void COutBarCtrl::ReleaseScroll(QPoint pos) {
    const bool down = m_nTrackIndex == htDownScroll;
    if ((down ? m_rcDownArrow : m_rcUpArrow).contains(pos)) {
        ScrollOneItem(down);
    }
    EndScrollHold();
}

bool COutBarCtrl::ScrollOneItem(bool down) {
    if (down) {
        if (LastItemFits()) {
            return false;
        }
        ++m_nFirstItem;
    } else {
        if (m_nFirstItem <= 0) {
            return false;
        }
        --m_nFirstItem;
    }
    UpdateScrollButtons();
    update();
    return true;
}

void COutBarCtrl::EndScrollHold() {
    m_scrollTimer.stop();
    m_bUpPressed = false;
    m_bDownPressed = false;
    EndTracking();
    update(GetInsideRect());
}

}  // namespace controls
