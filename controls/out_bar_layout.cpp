// COutBarCtrl geometry: headers, the item area, item blocks, scroll buttons
// and hit testing. Item sizes are measured once per change of what they
// depend on; positions follow from them and the scroll position.
#include <QFontMetrics>
#include <QStyle>

#include "controls/out_bar_ctrl.h"

namespace controls {

namespace {

// A rectangle from its edges, right and bottom exclusive.
QRect EdgeRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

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
        r.setTop(r.top() + (m_nSelFolder + 1) * kHeaderHeight - 1);
        r.setBottom(r.bottom() - (n - m_nSelFolder - 1) * kHeaderHeight);
    }
    return r;
}

CImageList* COutBarCtrl::CurrentImageList(int folder) const {
    const OutBarFolder* f = GetFolder(folder);
    if (IsSmallIconView()) {
        return f && f->smallImages ? f->smallImages : m_pSmallImages;
    }
    return f && f->largeImages ? f->largeImages : m_pLargeImages;
}

void COutBarCtrl::InvalidateLayout() {
    metrics_.reset();
}

const COutBarCtrl::ItemMetrics& COutBarCtrl::Metrics(int folder) const {
    if (metrics_ && metrics_->folder == folder) {
        return *metrics_;
    }
    ItemMetrics& m = metrics_.emplace();
    m.folder = folder;
    m.tops.push_back(0);
    const OutBarFolder* f = GetFolder(folder);
    if (f == nullptr) {
        return m;
    }
    const QFontMetrics fm(font());
    const CImageList* images = CurrentImageList(folder);
    const bool small = IsSmallIconView();
    const int spacing = small ? m_nSmallItemSpacing : m_nLargeItemSpacing;
    const int width = GetInsideRect().width();
    m.sizes.reserve(f->items.size());
    m.tops.reserve(f->items.size() + 1);
    for (const OutBarItem& item : f->items) {
        ItemSizes s;
        if (images && item.image >= 0) {
            s.icon = images->GetImageSize();
        }
        if (!item.label.isEmpty()) {
            s.label = small ? fm.size(Qt::TextSingleLine, item.label)
                            : fm.boundingRect(QRect(0, 0, width, 0),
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
        m.sizes.push_back(s);
        m.tops.push_back(m.tops.back() + s.block.height() + spacing);
    }
    return m;
}

OutBarItemGeometry COutBarCtrl::ItemGeometryIn(const ItemMetrics& m, const QRect& area,
                                               int firstItem, int item) const {
    const ItemSizes& s = m.sizes[static_cast<size_t>(item)];
    const size_t first = std::min(static_cast<size_t>(std::max(firstItem, 0)), m.sizes.size());
    const int top = area.top() + m.tops[static_cast<size_t>(item)] + m_nTopMargin - m.tops[first];
    OutBarItemGeometry g;
    if (IsSmallIconView()) {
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
    return g;
}

OutBarItemGeometry COutBarCtrl::GetItemGeometry(int item) const {
    if (!IsValidItem(item)) {
        return {};
    }
    return ItemGeometryIn(Metrics(m_nSelFolder), GetInsideRect(), m_nFirstItem, item);
}

void COutBarCtrl::GetVisibleRange(int& first, int& last) const {
    const QRect area = GetInsideRect();
    const ItemMetrics& m = Metrics(m_nSelFolder);
    first = m_nFirstItem;
    last = m_nFirstItem - 1;
    for (int k = m_nFirstItem; k < m.Count(); ++k) {
        if (Bottom(ItemGeometryIn(m, area, m_nFirstItem, k).block) > Bottom(area)) {
            break;
        }
        last = k;
    }
}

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

int COutBarCtrl::LastItemBottom() const {
    const QRect area = GetInsideRect();
    const ItemMetrics& m = Metrics(m_nSelFolder);
    if (m.Count() == 0) {
        return area.top();
    }
    return Bottom(ItemGeometryIn(m, area, m_nFirstItem, m.Count() - 1).block);
}

bool COutBarCtrl::LastItemFits() const {
    return GetItemCount() == 0 || LastItemBottom() <= Bottom(GetInsideRect());
}

bool COutBarCtrl::IsBelowLastItem(QPoint point) const {
    return GetInsideRect().contains(point) && point.y() >= LastItemBottom();
}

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
    const ItemMetrics& m = Metrics(m_nSelFolder);
    for (int k = m_nFirstItem; k < m.Count(); ++k) {
        const OutBarItemGeometry g = ItemGeometryIn(m, area, m_nFirstItem, k);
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
