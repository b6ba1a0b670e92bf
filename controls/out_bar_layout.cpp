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

// Exclusive edges, unlike QRect::bottom() and right(), which are one less. For example, y 10 and
// height 5 give 15, not 14; these helpers pair with EdgeRect.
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

// Headers up to and including the open one stack down from the top, each starting one pixel higher
// so the first overlaps the client edge. Later headers stack up from the bottom. Example: with n
// 4, header 3 takes the last h pixels and header 2 the h pixels above that.
QRect COutBarCtrl::GetFolderRect(int folder) const {
    const QRect r = GetClientRect();
    const int n = GetFolderCount();
    const int h = kHeaderHeight;
    if (folder <= selFolder_) {
        return EdgeRect(r.left(), r.top() + folder * h - 1, Right(r),
                        r.top() + (folder + 1) * h - 1);
    }
    return EdgeRect(r.left(), Bottom(r) - (n - folder) * h, Right(r),
                    Bottom(r) - (n - folder - 1) * h);
}

// Starts where the open header ends (the same -1 offset) and ends above the headers that follow
// it. With no folders, the area is the whole client rectangle.
QRect COutBarCtrl::GetInsideRect() const {
    QRect r = GetClientRect();
    const int n = GetFolderCount();
    if (n > 0) {
        r.setTop(r.top() + (selFolder_ + 1) * kHeaderHeight - 1);
        r.setBottom(r.bottom() - (n - selFolder_ - 1) * kHeaderHeight);
    }
    return r;
}

// A folder's own image list for the current view overrides the bar's list.
CImageList* COutBarCtrl::CurrentImageList(int folder) const {
    const OutBarFolder* f = GetFolder(folder);
    if (IsSmallIconView()) {
        return f && f->smallImages ? f->smallImages : smallImages_;
    }
    return f && f->largeImages ? f->largeImages : largeImages_;
}

// The cache is keyed only by folder. Whenever anything else the sizes depend on changes (font,
// view, inside width, the items or their labels), this must be called.
void COutBarCtrl::InvalidateLayout() {
    metrics_.reset();
}

// tops[k] is item k's offset from the first item's top: the sum of earlier block heights plus
// spacing each. It has Count()+1 entries, starting at 0. Example: blocks 40 and 40 with spacing 4
// give tops 0, 44, 88. A missing folder leaves no sizes and tops {0}. Large labels wrap at the
// inside width; small labels stay on one line.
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
    const int spacing = small ? smallItemSpacing_ : largeItemSpacing_;
    const int width = GetInsideRect().width();
    m.sizes.reserve(f->items.size());
    m.tops.reserve(f->items.size() + 1);
    for (const OutBarItem& item : f->items) {
        ItemSizes s;
        // An icon size is used only when a list exists and the item has a non-negative image.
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
            s.block = QSize(s.label.width() + smallLabelGap_ + s.icon.width(),
                            std::max(s.label.height(), s.icon.height()));
        } else {
            // In large view, largeItemSpacing_ pads the block itself and is also added again as
            // the spacing in tops.
            s.block =
                QSize(std::max(s.label.width(), s.icon.width()),
                      largeItemSpacing_ + largeLabelGap_ + s.label.height() + s.icon.height());
        }
        m.sizes.push_back(s);
        m.tops.push_back(m.tops.back() + s.block.height() + spacing);
    }
    return m;
}

// item must be below m.Count(); there is no check. firstItem is clamped to 0..Count. The top is
// area.top + tops[item] - tops[first] + topMargin_. Example: tops 0, 44, 88, first 1, area top 100
// and margin 5 put item 2 at 149 and item 0 at 61, above the area.
OutBarItemGeometry COutBarCtrl::ItemGeometryIn(const ItemMetrics& m, const QRect& area,
                                               int firstItem, int item) const {
    const ItemSizes& s = m.sizes[static_cast<size_t>(item)];
    const size_t first = std::min(static_cast<size_t>(std::max(firstItem, 0)), m.sizes.size());
    const int top = area.top() + m.tops[static_cast<size_t>(item)] + topMargin_ - m.tops[first];
    OutBarItemGeometry g;
    if (IsSmallIconView()) {
        g.block = QRect(area.left() + leftMargin_, top, s.block.width(), s.block.height());
        g.icon = QRect(g.block.left() + 2, top + (s.block.height() - s.icon.height()) / 2,
                       s.icon.width(), s.icon.height());
        g.label = QRect(g.icon.left() + s.icon.width() + smallLabelGap_, top, s.label.width(),
                        s.label.height());
    } else {
        g.block = QRect(area.left(), top, area.width(), s.block.height());
        g.icon = QRect(area.left() + (area.width() - s.icon.width()) / 2, top, s.icon.width(),
                       s.icon.height());
        g.label = QRect(area.left() + (area.width() - s.label.width()) / 2,
                        top + s.icon.height() + largeLabelGap_, s.label.width(), s.label.height());
    }
    return g;
}

OutBarItemGeometry COutBarCtrl::GetItemGeometry(int item) const {
    if (!IsValidItem(item)) {
        return {};
    }
    return ItemGeometryIn(Metrics(selFolder_), GetInsideRect(), firstItem_, item);
}

// Only items whose whole block fits count, so a partly visible last item is left out. When none
// fits, last is first-1.
void COutBarCtrl::GetVisibleRange(int& first, int& last) const {
    const QRect area = GetInsideRect();
    const ItemMetrics& m = Metrics(selFolder_);
    first = firstItem_;
    last = firstItem_ - 1;
    for (int k = firstItem_; k < m.Count(); ++k) {
        if (Bottom(ItemGeometryIn(m, area, firstItem_, k).block) > Bottom(area)) {
            break;
        }
        last = k;
    }
}

// Each arrow is a square the size of the style's scroll bar width, 5 pixels in from a corner of
// the item area. The down arrow shows while any item lies after the last fully visible one.
void COutBarCtrl::UpdateScrollButtons() {
    int first = 0;
    int last = 0;
    GetVisibleRange(first, last);
    const QRect area = GetInsideRect();
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    upArrow_ = QRect(Right(area) - 5 - side, area.top() + 5, side, side);
    downArrow_ = QRect(Right(area) - 5 - side, Bottom(area) - 5 - side, side, side);
    upVisible_ = first > 0;
    downVisible_ = last < GetItemCount() - 1;
}

// The exclusive bottom of the last item at the current scroll; the area's top when the folder is
// empty.
int COutBarCtrl::LastItemBottom() const {
    const QRect area = GetInsideRect();
    const ItemMetrics& m = Metrics(selFolder_);
    if (m.Count() == 0) {
        return area.top();
    }
    return Bottom(ItemGeometryIn(m, area, firstItem_, m.Count() - 1).block);
}

bool COutBarCtrl::LastItemFits() const {
    return GetItemCount() == 0 || LastItemBottom() <= Bottom(GetInsideRect());
}

bool COutBarCtrl::IsBelowLastItem(QPoint point) const {
    return GetInsideRect().contains(point) && point.y() >= LastItemBottom();
}

// The arrows are tested first because they lie over the item area, then the headers, then the
// items from firstItem_ until a block starts below the area. A partly visible item can therefore
// be hit. In large view only the icon or label hits, not the empty sides of the block. index stays
// -1 unless a folder or item is hit.
int COutBarCtrl::HitTest(QPoint point, int& index) const {
    index = -1;
    if (upVisible_ && upArrow_.contains(point)) {
        return kHitUpScroll;
    }
    if (downVisible_ && downArrow_.contains(point)) {
        return kHitDownScroll;
    }
    for (int f = 0; f < GetFolderCount(); ++f) {
        if (GetFolderRect(f).contains(point)) {
            index = f;
            return kHitFolder;
        }
    }
    const QRect area = GetInsideRect();
    if (!area.contains(point)) {
        return kHitNothing;
    }
    const ItemMetrics& m = Metrics(selFolder_);
    for (int k = firstItem_; k < m.Count(); ++k) {
        const OutBarItemGeometry g = ItemGeometryIn(m, area, firstItem_, k);
        if (g.block.top() > area.bottom()) {
            break;
        }
        const bool hit = IsSmallIconView() ? g.block.contains(point)
                                           : g.icon.contains(point) || g.label.contains(point);
        if (hit) {
            index = k;
            return kHitItem;
        }
    }
    return kHitNothing;
}

}  // namespace controls
