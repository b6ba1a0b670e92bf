// COutBarCtrl geometry: headers, the item area, item blocks, scroll buttons
// and hit testing.
#include <QFontMetrics>
#include <QStyle>

#include "controls/outbar_ctrl.h"

namespace controls {

namespace {

// A rectangle from its edges, right and bottom exclusive.
QRect EdgeRect(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive: EdgeRect(10, 20, 30, 25) is 20 wide and 5 tall.
    return QRect(left, top, right - left, bottom - top);
}

// QRect::bottom() is y+height-1; this returns y+height, the first row below the rectangle. Right
// does the same for columns.
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

int Right(const QRect& r) {
    return r.x() + r.width();
}

}  // namespace

QRect COutBarCtrl::GetClientRect() const {
    // The static edge takes one pixel on every side.
    return rect().adjusted(1, 1, -1, -1);
}

// Headers up to the open folder stack from the top, each starting one pixel higher; the rest stack
// against the bottom. With client top 1, exclusive bottom 301, h 20, 3 folders and folder 0 open:
// folder 0 spans 0 to 20, folder 1 spans 261 to 281, folder 2 spans 281 to 301.
QRect COutBarCtrl::GetFolderRect(int folder) const {
    const QRect r = GetClientRect();
    const int n = GetFolderCount();
    const int h = kHeaderHeight;
    if (folder <= m_nSelFolder) {
        return EdgeRect(r.left(), r.top() + folder * h - 1, Right(r),
                        r.top() + (folder + 1) * h - 1);
    }
    return EdgeRect(r.left(), Bottom(r) - (n - folder) * h, Right(r),
                    Bottom(r) - (n - folder - 1) * h);
}

QRect COutBarCtrl::GetInsideRect() const {
    QRect r = GetClientRect();
    const int n = GetFolderCount();
    if (n > 0) {
        // With the example above: top = 1+20-1 = 20, and the inclusive bottom becomes 300-40 =
        // 260, just above folder 1 at 261. With no folders, the whole client rectangle is used.
        r.setTop(r.top() + (m_nSelFolder + 1) * kHeaderHeight - 1);
        r.setBottom(r.bottom() - (n - m_nSelFolder - 1) * kHeaderHeight);
    }
    return r;
}

// The folder's own list for the current view is preferred, then the control-wide one; a missing
// folder falls back to the control-wide list.
CImageList* COutBarCtrl::CurrentImageList(int folder) const {
    const OutBarFolder* f = GetFolder(folder);
    if (IsSmallIconView()) {
        return f && f->smallImages ? f->smallImages : m_pSmallImages;
    }
    return f && f->largeImages ? f->largeImages : m_pLargeImages;
}

// Works in two passes. First every item's icon, label and block size is measured; then each item
// is placed at its offset from the first item minus the offset of firstItem. Every item gets
// geometry, and those scrolled past end up above the area. Large view block heights already
// include m_nLargeItemSpacing, on top of the spacing added between blocks.
std::vector<OutBarItemGeometry> COutBarCtrl::LayoutItems(int folder, const QRect& area,
                                                         int firstItem) const {
    std::vector<OutBarItemGeometry> out;
    const OutBarFolder* f = GetFolder(folder);
    if (f == nullptr) {
        return out;
    }
    const QFontMetrics fm(font());
    const CImageList* images = CurrentImageList(folder);
    const bool small = IsSmallIconView();
    const int spacing = small ? m_nSmallItemSpacing : m_nLargeItemSpacing;

    struct Sizes {
        QSize icon{0, 0}, label{0, 0}, block{0, 0};
    };
    std::vector<Sizes> sizes;
    sizes.reserve(f->items.size());
    for (const OutBarItem& item : f->items) {
        Sizes s;
        if (images && item.image >= 0) {
            s.icon = images->GetImageSize();
        }
        if (!item.label.isEmpty()) {
            s.label = small ? fm.size(Qt::TextSingleLine, item.label)
                            : fm.boundingRect(QRect(0, 0, area.width(), 0),
                                              Qt::AlignHCenter | Qt::TextWordWrap, item.label)
                                  .size();
        }
        if (small) {
            s.block = QSize(s.label.width() + m_nSmallLabelGap + s.icon.width(),
                            std::max(s.label.height(), s.icon.height()));
        } else {
            s.block =
                QSize(std::max(s.label.width(), s.icon.width()),
                      m_nLargeItemSpacing + m_nLargeLabelGap + s.label.height() + s.icon.height());
        }
        sizes.push_back(s);
    }

    // Offsets of every block from the top of the first, spacing included.
    std::vector<int> tops(sizes.size() + 1, 0);
    for (size_t k = 0; k < sizes.size(); ++k) {
        // With block heights 40 and 30 and spacing 8, tops are 0, 48 and 86, so firstItem 1 gives
        // a scroll of 48 and item 1 starts at area top plus the top margin.
        tops[k + 1] = tops[k] + sizes[k].block.height() + spacing;
    }
    // firstItem is clamped to 0 through the item count; a value past the end scrolls by the full
    // height.
    const size_t first = std::min(static_cast<size_t>(std::max(firstItem, 0)), sizes.size());
    const int scroll = tops[first];

    out.reserve(sizes.size());
    for (size_t k = 0; k < sizes.size(); ++k) {
        const Sizes& s = sizes[k];
        const int top = area.top() + tops[k] + m_nTopMargin - scroll;
        OutBarItemGeometry g;
        if (small) {
            g.block = QRect(area.left() + m_nLeftMargin, top, s.block.width(), s.block.height());
            g.icon = QRect(g.block.left() + 2, top + (s.block.height() - s.icon.height()) / 2,
                           s.icon.width(), s.icon.height());
            g.label = QRect(g.icon.left() + s.icon.width() + m_nSmallLabelGap, top, s.label.width(),
                            s.label.height());
        } else {
            g.block = QRect(area.left(), top, area.width(), s.block.height());
            g.icon = QRect(area.left() + (area.width() - s.icon.width()) / 2, top, s.icon.width(),
                           s.icon.height());
            g.label =
                QRect(area.left() + (area.width() - s.label.width()) / 2,
                      top + s.icon.height() + m_nLargeLabelGap, s.label.width(), s.label.height());
        }
        out.push_back(g);
    }
    return out;
}

// Lays out the whole open folder on every call; an out-of-range index returns a default geometry.
OutBarItemGeometry COutBarCtrl::GetItemGeometry(int item) const {
    const auto items = LayoutItems(m_nSelFolder, GetInsideRect(), m_nFirstItem);
    if (item < 0 || item >= static_cast<int>(items.size())) {
        return {};
    }
    return items[static_cast<size_t>(item)];
}

// Returns m_nFirstItem-1 when even the first shown block does not fit.
int COutBarCtrl::LastVisibleIn(const std::vector<OutBarItemGeometry>& items,
                               const QRect& area) const {
    int last = m_nFirstItem - 1;
    for (int k = m_nFirstItem; k < static_cast<int>(items.size()); ++k) {
        if (Bottom(items[static_cast<size_t>(k)].block) > Bottom(area)) {
            break;
        }
        last = k;
    }
    return last;
}

void COutBarCtrl::GetVisibleRange(int& first, int& last) const {
    const QRect area = GetInsideRect();
    first = m_nFirstItem;
    last = LastVisibleIn(LayoutItems(m_nSelFolder, area, m_nFirstItem), area);
}

// The buttons are squares of the style's scroll bar extent, 5 pixels in from the right and from
// the top or bottom of the area. Down shows while the last fully visible item is not the final
// one: with 10 items and item 6 last visible, it shows.
void COutBarCtrl::UpdateScrollButtons() {
    int first = 0;
    int last = 0;
    GetVisibleRange(first, last);
    const QRect area = GetInsideRect();
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_rcUpArrow = QRect(Right(area) - 5 - side, area.top() + 5, side, side);
    m_rcDownArrow = QRect(Right(area) - 5 - side, Bottom(area) - 5 - side, side, side);
    m_bUpVisible = first > 0;
    m_bDownVisible = last < GetItemCount() - 1;
}

bool COutBarCtrl::LastItemFits() const {
    const QRect area = GetInsideRect();
    const auto items = LayoutItems(m_nSelFolder, area, m_nFirstItem);
    // An empty folder counts as fitting.
    return items.empty() || Bottom(items.back().block) <= Bottom(area);
}

bool COutBarCtrl::IsBelowLastItem(QPoint point) const {
    const QRect area = GetInsideRect();
    if (!area.contains(point)) {
        return false;
    }
    const auto items = LayoutItems(m_nSelFolder, area, m_nFirstItem);
    // In an empty folder, any point inside the area counts as below the last item.
    return items.empty() || point.y() >= Bottom(items.back().block);
}

// Scroll buttons are tested first because they overlap the item area, then headers, then items.
// index stays -1 except for a folder or item hit. Large view hits only the icon or label
// rectangle, so blank space beside a centred icon is a miss.
int COutBarCtrl::HitTest(QPoint point, int& index) const {
    index = -1;
    if (m_bUpVisible && m_rcUpArrow.contains(point)) {
        return htUpScroll;
    }
    if (m_bDownVisible && m_rcDownArrow.contains(point)) {
        return htDownScroll;
    }
    for (int f = 0; f < GetFolderCount(); ++f) {
        if (GetFolderRect(f).contains(point)) {
            index = f;
            return htFolder;
        }
    }
    const QRect area = GetInsideRect();
    if (!area.contains(point)) {
        return htNothing;
    }
    const auto items = LayoutItems(m_nSelFolder, area, m_nFirstItem);
    for (int k = m_nFirstItem; k < static_cast<int>(items.size()); ++k) {
        const OutBarItemGeometry& g = items[static_cast<size_t>(k)];
        if (g.block.top() > area.bottom()) {
            break;
        }
        const bool hit = IsSmallIconView() ? g.block.contains(point)
                                           : g.icon.contains(point) || g.label.contains(point);
        if (hit) {
            index = k;
            return htItem;
        }
    }
    return htNothing;
}

}  // namespace controls
