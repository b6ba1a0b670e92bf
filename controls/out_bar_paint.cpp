// COutBarCtrl painting: the whole bar into a back buffer copied in one go,
// then the hot highlights and the drop mark on top.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "controls/draw3d.h"
#include "controls/out_bar_ctrl.h"

namespace controls {

void COutBarCtrl::paintEvent(QPaintEvent*) {
    QPainter screen(this);
    if (!m_animationFrame.isNull()) {
        screen.drawPixmap(0, 0, m_animationFrame);
        return;
    }
    UpdateScrollButtons();
    screen.drawPixmap(0, 0, PaintToPixmap());
    PaintHighlights(screen);
    PaintDropMark(screen);
    PaintFocusMark(screen);
}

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

QPixmap COutBarCtrl::RenderWithFolder(int folder) {
    const int savedFolder = m_nSelFolder;
    const int savedFirst = m_nFirstItem;
    m_nSelFolder = folder;
    m_nFirstItem = folder == savedFolder ? savedFirst : 0;
    UpdateScrollButtons();
    QPixmap pixmap = PaintToPixmap();
    m_nSelFolder = savedFolder;
    m_nFirstItem = savedFirst;
    UpdateScrollButtons();
    return pixmap;
}

void COutBarCtrl::PaintBar(QPainter& p) {
    // The static edge, sunken.
    Draw3dRect(p, rect(), m_cr3dShadow, m_cr3dHilight);
    const QRect client = GetClientRect();
    p.setClipRect(client);
    p.fillRect(client, m_crBackground);
    p.setFont(font());
    for (int f = 0; f < GetFolderCount(); ++f) {
        const bool pressed = m_track == Track::Folder && m_nTrackIndex == f && m_bTrackPressed;
        PaintFolderHeader(p, f, pressed);
    }
    if (GetFolderCount() == 0) {
        return;
    }
    if (m_bUpVisible) {
        PaintScrollButton(p, m_rcUpArrow, true, m_bUpPressed);
    }
    if (m_bDownVisible) {
        PaintScrollButton(p, m_rcDownArrow, false, m_bDownPressed);
    }
    p.setClipRegion(ItemClip().intersected(client));
    PaintItems(p, m_nSelFolder, GetInsideRect(), m_nFirstItem);
    p.setClipping(false);
}

QRegion COutBarCtrl::ItemClip() const {
    QRegion clip(GetInsideRect());
    if (m_bUpVisible) {
        clip -= m_rcUpArrow;
    }
    if (m_bDownVisible) {
        clip -= m_rcDownArrow;
    }
    return clip;
}

void COutBarCtrl::PaintFolderHeader(QPainter& p, int folder, bool pressed) const {
    const QRect rc = GetFolderRect(folder);
    const QRect face = rc.adjusted(0, 1, 0, 0);
    if (pressed) {
        p.fillRect(QRect(rc.left() + 1, rc.top(), rc.width() - 1, 1), m_cr3dShadow);
        Draw3dRect(p, face, m_cr3dDkShadow, m_cr3dHilight);
        Draw3dRect(p, face.adjusted(1, 1, -1, -1), m_cr3dShadow, m_cr3dFace);
        p.fillRect(face.adjusted(2, 2, -2, -2), m_cr3dFace);
    } else {
        p.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), m_cr3dShadow);
        Draw3dRect(p, face, m_cr3dHilight, m_cr3dShadow);
        p.fillRect(face.adjusted(1, 1, -1, -1), m_cr3dFace);
    }
    p.setPen(palette().color(QPalette::ButtonText));
    const QRect textRect = pressed ? face.translated(1, 1) : face;
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               m_folders[static_cast<size_t>(folder)].caption);
}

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
            p.setPen(m_crText);
            if (small) {
                p.drawText(g.label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.label);
            } else {
                p.drawText(QRect(area.left(), g.label.top(), area.width(), g.label.height()),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.label);
            }
        }
        if ((m_dwFlags & fSelectItem) && folder == m_nSelFolder && k == m_nPressedItem) {
            Draw3dRect(p, g.icon.adjusted(-1, -1, 1, 1), itemDarkEdge_, m_cr3dFace);
        }
    }
}

void COutBarCtrl::PaintScrollButton(QPainter& p, const QRect& rect, bool up, bool pressed) const {
    p.fillRect(rect, m_cr3dFace);
    if (pressed) {
        Draw3dRect(p, rect, m_cr3dShadow, m_cr3dShadow);
    } else {
        Draw3dRect(p, rect, m_cr3dFace, m_cr3dDkShadow);
        Draw3dRect(p, rect.adjusted(1, 1, -1, -1), m_cr3dHilight, m_cr3dShadow);
    }
    // The arrow: a triangle a third of the button wide, nudged when pushed.
    const QPointF c = QRectF(rect).center() + (pressed ? QPointF(1, 1) : QPointF(0, 0));
    const qreal half = rect.width() / 4.0;
    const qreal dir = up ? -1 : 1;
    QPainterPath arrow;
    arrow.moveTo(c.x() - half, c.y() - dir * half / 2);
    arrow.lineTo(c.x() + half, c.y() - dir * half / 2);
    arrow.lineTo(c.x(), c.y() + dir * half / 2);
    arrow.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arrow, palette().color(QPalette::ButtonText));
    p.restore();
}

void COutBarCtrl::PaintHighlights(QPainter& p) const {
    p.setClipRect(GetClientRect());
    const bool headerHeld = m_track == Track::Folder && m_bTrackPressed;
    if (GetFolder(m_nHotFolder) != nullptr && !(headerHeld && m_nTrackIndex == m_nHotFolder)) {
        const QRect face = GetFolderRect(m_nHotFolder).adjusted(0, 1, 0, 0);
        Draw3dRect(p, face, m_cr3dHilight, m_cr3dDkShadow);
        Draw3dRect(p, face.adjusted(1, 1, -1, -1), m_cr3dFace, m_cr3dShadow);
    }
    if (IsValidItem(m_nHotItem)) {
        p.setClipRegion(ItemClip());
        const QRect frame = GetItemGeometry(m_nHotItem).icon.adjusted(-1, -1, 1, 1);
        if (m_bHotPressed) {
            Draw3dRect(p, frame, itemDarkEdge_, m_cr3dFace);
        } else {
            Draw3dRect(p, frame, m_cr3dFace, itemDarkEdge_);
        }
    }
    p.setClipping(false);
}

void COutBarCtrl::PaintDropMark(QPainter& p) const {
    if (!m_bDragging || m_nDropTarget < 0) {
        return;
    }
    const QRect area = GetInsideRect();
    const int count = GetItemCount();
    const int spacing = IsSmallIconView() ? m_nSmallItemSpacing : m_nLargeItemSpacing;
    int y = area.top() + m_nTopMargin / 2;
    if (count > 0) {
        switch (m_nDropMarkKind) {
            case 0:  // before the first item
                y = GetItemGeometry(0).block.top() - 2;
                break;
            case 1:  // between two items
                y = GetItemGeometry(std::min(m_nDropTarget, count - 1)).block.top() - spacing / 2;
                break;
            default:  // after the last item
                y = LastItemBottom() + spacing / 2;
                break;
        }
    }
    const int left = area.left() + m_nLeftMargin;
    const int right = area.right() - m_nLeftMargin;
    p.setClipRect(area);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(left, y, right, y);
    p.drawLine(left, y - 3, left, y + 3);
    p.drawLine(right, y - 3, right, y + 3);
    p.setClipping(false);
}

}  // namespace controls
