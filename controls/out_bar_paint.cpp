// COutBarCtrl painting: the whole bar into a back buffer copied in one go,
// then the hot highlights and the drop mark on top.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "controls/draw3d.h"
#include "controls/out_bar_ctrl.h"

namespace controls {

// While animationFrame_ holds a frame, only that frame is shown, so the folder-switch animation
// alone decides what is on screen. Otherwise the scroll buttons are recomputed first, because
// PaintBar and the overlays read their rectangles and visibility. The overlays are then drawn
// straight onto the screen in a fixed order: highlights, drop mark, focus mark.
void COutBarCtrl::paintEvent(QPaintEvent*) {
    QPainter screen(this);
    if (!animationFrame_.isNull()) {
        screen.drawPixmap(0, 0, animationFrame_);
        return;
    }
    UpdateScrollButtons();
    screen.drawPixmap(0, 0, PaintToPixmap());
    PaintHighlights(screen);
    PaintDropMark(screen);
    PaintFocusMark(screen);
}

// The pixmap is sized in device pixels and tagged with the ratio, so painting still uses widget
// coordinates; a 200 by 400 widget at ratio 2 gets 400 by 800 pixels.
QPixmap COutBarCtrl::PaintToPixmap() {
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    {
        QPainter p(&pixmap);
        PaintBar(p);
    }
    return pixmap;
}

// Paints the bar as if another folder were open, then restores selFolder_ and firstItem_ and
// recomputes the scroll buttons, so the control is left as it was. The scroll position is kept
// only when the requested folder is the open one; any other folder is shown from item 0.
QPixmap COutBarCtrl::RenderWithFolder(int folder) {
    const int savedFolder = selFolder_;
    const int savedFirst = firstItem_;
    selFolder_ = folder;
    firstItem_ = folder == savedFolder ? savedFirst : 0;
    UpdateScrollButtons();
    QPixmap pixmap = PaintToPixmap();
    selFolder_ = savedFolder;
    firstItem_ = savedFirst;
    UpdateScrollButtons();
    return pixmap;
}

// The sunken edge is drawn before clipping, because it lies in the one-pixel ring outside the
// client rectangle. Only the header currently tracked with the button held gets the pressed look.
// With no folders, only the background is painted.
void COutBarCtrl::PaintBar(QPainter& p) {
    // The static edge, sunken.
    Draw3dRect(p, rect(), shadowColor_, highlightColor_);
    const QRect client = GetClientRect();
    p.setClipRect(client);
    p.fillRect(client, backgroundColor_);
    p.setFont(font());
    for (int f = 0; f < GetFolderCount(); ++f) {
        const bool pressed = track_ == Track::kFolder && trackIndex_ == f && trackPressed_;
        PaintFolderHeader(p, f, pressed);
    }
    if (GetFolderCount() == 0) {
        return;
    }
    if (upVisible_) {
        PaintScrollButton(p, upArrow_, true, upPressed_);
    }
    if (downVisible_) {
        PaintScrollButton(p, downArrow_, false, downPressed_);
    }
    // Items are clipped to the inside area minus any visible scroll button, so they never paint
    // over the arrows.
    p.setClipRegion(ItemClip().intersected(client));
    PaintItems(p, selFolder_, GetInsideRect(), firstItem_);
    p.setClipping(false);
}

// The item area with any shown scroll button cut out; used for both the items and the hot-item
// frame.
QRegion COutBarCtrl::ItemClip() const {
    QRegion clip(GetInsideRect());
    if (upVisible_) {
        clip -= upArrow_;
    }
    if (downVisible_) {
        clip -= downArrow_;
    }
    return clip;
}

// The header's top row is a shadow line, and the face starts one pixel below it. When pressed, the
// line starts one pixel in, two rings are drawn and the fill is inset by 2. When raised, one ring
// is drawn and the fill is inset by 1.
void COutBarCtrl::PaintFolderHeader(QPainter& p, int folder, bool pressed) const {
    const QRect rc = GetFolderRect(folder);
    const QRect face = rc.adjusted(0, 1, 0, 0);
    if (pressed) {
        p.fillRect(QRect(rc.left() + 1, rc.top(), rc.width() - 1, 1), shadowColor_);
        Draw3dRect(p, face, darkShadowColor_, highlightColor_);
        Draw3dRect(p, face.adjusted(1, 1, -1, -1), shadowColor_, faceColor_);
        p.fillRect(face.adjusted(2, 2, -2, -2), faceColor_);
    } else {
        p.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), shadowColor_);
        Draw3dRect(p, face, highlightColor_, shadowColor_);
        p.fillRect(face.adjusted(1, 1, -1, -1), faceColor_);
    }
    p.setPen(palette().color(QPalette::ButtonText));
    // The caption moves one pixel right and down when pressed, matching the pushed face.
    const QRect textRect = pressed ? face.translated(1, 1) : face;
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               folders_[static_cast<size_t>(folder)].caption);
}

// Drawing starts at firstItem, with a negative value treated as 0. It stops at the first item
// whose block begins below the area, so later items cost nothing. Small view draws a single-line
// label in its own rectangle. Large view word-wraps the label centred across the whole area width.
void COutBarCtrl::PaintItems(QPainter& p, int folder, const QRect& area, int firstItem) const {
    const OutBarFolder* f = GetFolder(folder);
    if (f == nullptr) {
        return;
    }
    const ItemMetrics& metrics = Metrics(folder);
    const CImageList* images = CurrentImageList(folder);
    const bool small = IsSmallIconView();
    p.setFont(font());
    for (int k = std::max(firstItem, 0); k < metrics.Count(); ++k) {
        const OutBarItemGeometry g = ItemGeometryIn(metrics, area, firstItem, k);
        if (g.block.top() > area.bottom()) {
            break;
        }
        const OutBarItem& item = f->items[static_cast<size_t>(k)];
        if (images && item.image >= 0) {
            images->Draw(p, item.image, g.icon.topLeft());
        }
        if (!item.label.isEmpty()) {
            p.setPen(textColor_);
            if (small) {
                p.drawText(g.label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.label);
            } else {
                p.drawText(QRect(area.left(), g.label.top(), area.width(), g.label.height()),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.label);
            }
        }
        // The selection frame appears only with kSelectItemFlag set, in the open folder, on
        // pressedItem_; it sits one pixel outside the icon.
        if ((flags_ & kSelectItemFlag) && folder == selFolder_ && k == pressedItem_) {
            Draw3dRect(p, g.icon.adjusted(-1, -1, 1, 1), itemDarkEdge_, faceColor_);
        }
    }
}

void COutBarCtrl::PaintScrollButton(QPainter& p, const QRect& rect, bool up, bool pressed) const {
    p.fillRect(rect, faceColor_);
    if (pressed) {
        Draw3dRect(p, rect, shadowColor_, shadowColor_);
    } else {
        Draw3dRect(p, rect, faceColor_, darkShadowColor_);
        Draw3dRect(p, rect.adjusted(1, 1, -1, -1), highlightColor_, shadowColor_);
    }
    // The arrow: a triangle a third of the button wide, nudged when pushed.
    const QPointF c = QRectF(rect).center() + (pressed ? QPointF(1, 1) : QPointF(0, 0));
    // The triangle's base is 2*half wide and it is half tall. For a 16-pixel button, half is 4,
    // giving an 8-pixel base and a height of 4.
    const qreal half = rect.width() / 4.0;
    // For the up button, dir is -1, so the base lies half/2 below the centre and the tip half/2
    // above it: the arrow points up. The down button mirrors this.
    const qreal dir = up ? -1 : 1;
    QPainterPath arrow;
    arrow.moveTo(c.x() - half, c.y() - dir * half / 2);
    arrow.lineTo(c.x() + half, c.y() - dir * half / 2);
    arrow.lineTo(c.x(), c.y() + dir * half / 2);
    arrow.closeSubpath();
    // save and restore keep antialiasing confined to the arrow.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, palette().color(QPalette::ButtonText));
    p.restore();
}

// The hot header gets a raised ring, except when the same header is held pressed, which keeps the
// pressed look from PaintBar. The hot-item clip replaces the client clip with the item area minus
// the scroll buttons. Swapping the two edge colours turns the item frame from raised to sunken
// while the item is pressed.
void COutBarCtrl::PaintHighlights(QPainter& p) const {
    p.setClipRect(GetClientRect());
    const bool headerHeld = track_ == Track::kFolder && trackPressed_;
    if (GetFolder(hotFolder_) != nullptr && !(headerHeld && trackIndex_ == hotFolder_)) {
        const QRect face = GetFolderRect(hotFolder_).adjusted(0, 1, 0, 0);
        Draw3dRect(p, face, highlightColor_, darkShadowColor_);
        Draw3dRect(p, face.adjusted(1, 1, -1, -1), faceColor_, shadowColor_);
    }
    if (IsValidItem(hotItem_)) {
        p.setClipRegion(ItemClip());
        const QRect frame = GetItemGeometry(hotItem_).icon.adjusted(-1, -1, 1, 1);
        if (hotPressed_) {
            Draw3dRect(p, frame, itemDarkEdge_, faceColor_);
        } else {
            Draw3dRect(p, frame, faceColor_, itemDarkEdge_);
        }
    }
    p.setClipping(false);
}

void COutBarCtrl::PaintDropMark(QPainter& p) const {
    // Nothing is drawn unless a drag is running with a target index of zero or more.
    if (!dragging_ || dropTarget_ < 0) {
        return;
    }
    const QRect area = GetInsideRect();
    const int count = GetItemCount();
    const int spacing = IsSmallIconView() ? smallItemSpacing_ : largeItemSpacing_;
    // With no items in the folder, the mark stays half the top margin below the top of the inside
    // area.
    int y = area.top() + topMargin_ / 2;
    if (count > 0) {
        switch (dropMarkKind_) {
            case 0:  // before the first item
                y = GetItemGeometry(0).block.top() - 2;
                break;
            case 1:  // between two items
                // The mark goes half a spacing above the target's block, with the target clamped
                // to the last item. With spacing 10 and a block top of 120, y is 115.
                y = GetItemGeometry(std::min(dropTarget_, count - 1)).block.top() - spacing / 2;
                break;
            default:  // after the last item
                y = LastItemBottom() + spacing / 2;
                break;
        }
    }
    // The line is inset by leftMargin_ on both sides, and each end gets a 7-pixel tick from y-3 to
    // y+3.
    const int left = area.left() + leftMargin_;
    const int right = area.right() - leftMargin_;
    p.setClipRect(area);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(left, y, right, y);
    p.drawLine(left, y - 3, left, y + 3);
    p.drawLine(right, y - 3, right, y + 3);
    p.setClipping(false);
}

}  // namespace controls
