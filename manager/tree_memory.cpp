/*
 * Carries the user's view of the tree across a rebuild. Before the tree is emptied, Remember
 * records which items are expanded, which one is current and which one sits at the top of a
 * scrolled view, keyed by each item's path of texts. Restore runs for each item added back and
 * reapplies the marks whose path matches. Finish settles the scroll, and Forget drops all state.
 * marks_ is the remembered tree flattened into a vector, with entry 0 as an empty root. places_
 * maps a (parent place, key) pair to a child's index. A zero-interval single-shot timer retries
 * scrolling to the anchor once the event loop runs, since a partly rebuilt tree may still be too
 * short. A user scroll-bar action or a change of current item cancels what is still pending.
 */
#include "manager/tree_memory.h"

#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "manager/tree_items.h"

namespace manager {
namespace {

QString Key(const QTreeWidgetItem* item) {
    // Connection nodes all share one text, so the address in their first child is added to tell
    // them apart.
    if (IsConnectionNode(item))
        return item->text(0) + QLatin1Char('\n') + item->child(0)->text(0);
    return item->text(0);
}

// The item and its ancestors, the top-level one first.
std::vector<const QTreeWidgetItem*> PathTo(const QTreeWidgetItem* item) {
    std::vector<const QTreeWidgetItem*> path;
    for (; item; item = item->parent())
        path.insert(path.begin(), item);
    return path;
}

}  // namespace

TreeMemory::TreeMemory(QTreeWidget* tree) : tree_(tree) {
    scroll_.setSingleShot(true);
    scroll_.setInterval(0);
    QObject::connect(&scroll_, &QTimer::timeout, [this] { ScrollToAnchor(); });
    QObject::connect(tree_->verticalScrollBar(), &QAbstractSlider::actionTriggered,
                     [this] { scrollPending_ = false; });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* current) { OnCurrentChanged(current); });
}

// Each path step either reuses a known place or adds one, and an added place flags its parent
// hasChildren so that Apply descends into it. For example, with Module0 expanded under the root,
// the root's key goes from place 0 to new place 1, Module0 from place 1 to new place 2, and
// marks_[2].expanded is set.
void TreeMemory::MarkPath(const QTreeWidgetItem* item, bool Mark::*flag) {
    int place = 0;
    for (const QTreeWidgetItem* node : PathTo(item)) {
        const std::pair<int, QString> key{place, Key(node)};
        if (const auto it = places_.constFind(key); it != places_.cend()) {
            place = it.value();
            continue;
        }
        marks_[static_cast<std::size_t>(place)].hasChildren = true;
        place = static_cast<int>(marks_.size());
        places_.insert(key, place);
        marks_.emplace_back();
    }
    marks_[static_cast<std::size_t>(place)].*flag = true;
}

void TreeMemory::Remember() {
    // Entry 0 stands for the invisible parent of the top-level items.
    marks_.assign(1, Mark{});
    places_.clear();
    anchor_ = nullptr;
    // Only items with children are visited, since only they can be expanded.
    for (QTreeWidgetItemIterator it(tree_, QTreeWidgetItemIterator::HasChildren); *it; ++it) {
        if ((*it)->isExpanded())
            MarkPath(*it, &Mark::expanded);
    }
    const QTreeWidgetItem* current = tree_->currentItem();
    selectionPending_ = current != nullptr;
    if (current)
        MarkPath(current, &Mark::selected);
    vertical_ = tree_->verticalScrollBar()->value();
    horizontal_ = tree_->horizontalScrollBar()->value();
    // An unscrolled view needs no scroll restored, so no top item is marked then.
    scrollPending_ = vertical_ > 0 || horizontal_ > 0;
    if (const QTreeWidgetItem* top = tree_->itemAt(0, 0); top && scrollPending_)
        MarkPath(top, &Mark::top);
}

void TreeMemory::Restore(QTreeWidgetItem* added) {
    // A size of 0 or 1 means nothing was remembered, or it was already forgotten.
    if (marks_.size() <= 1)
        return;
    // Each later addition re-arms the scroll, so the view can move further down as the tree grows
    // under the anchor.
    if (anchor_ && scrollPending_ && !scroll_.isActive())
        scroll_.start();
    int place = 0;
    for (const QTreeWidgetItem* node : PathTo(added)) {
        // An ancestor missing from places_ means nothing below it was marked, so there is nothing
        // to apply.
        const auto it = places_.constFind({place, Key(node)});
        if (it == places_.cend())
            return;
        place = it.value();
    }
    // Apply also descends into children the added item already has.
    Apply(added, place);
}

void TreeMemory::Apply(QTreeWidgetItem* item, int place) {
    const Mark mark = marks_[static_cast<std::size_t>(place)];
    if (mark.expanded)
        item->setExpanded(true);
    // The selection is restored only once, and not at all after the user picks an item.
    if (mark.selected && selectionPending_) {
        selectionPending_ = false;
        // Selected without scrolling to it and opening its branch, as
        // setCurrentItem would.
        const bool autoScroll = tree_->hasAutoScroll();
        tree_->setAutoScroll(false);
        restoring_ = true;
        tree_->setCurrentItem(item);
        restoring_ = false;
        tree_->setAutoScroll(autoScroll);
    }
    // The first remembered top item to reappear becomes the anchor.
    if (mark.top && scrollPending_ && !anchor_) {
        anchor_ = item;
        scroll_.start();
    }
    if (!mark.hasChildren)
        return;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const auto it = places_.constFind({place, Key(child)});
        if (it != places_.cend())
            Apply(child, it.value());
    }
}

void TreeMemory::ScrollToAnchor() {
    if (!scrollPending_ || !anchor_)
        return;
    tree_->scrollToItem(anchor_, QAbstractItemView::PositionAtTop);
    tree_->horizontalScrollBar()->setValue(horizontal_);
    // Until the tree below the anchor is tall enough, the view stops short.
    if (tree_->visualItemRect(anchor_).top() <= 0)
        scrollPending_ = false;
}

void TreeMemory::Finish() {
    if (scrollPending_) {
        if (anchor_) {
            ScrollToAnchor();
        } else {
            // With no anchor found, the raw scroll-bar values are put back instead.
            tree_->verticalScrollBar()->setValue(vertical_);
            tree_->horizontalScrollBar()->setValue(horizontal_);
        }
    }
    Forget();
}

void TreeMemory::Forget() {
    scroll_.stop();
    marks_.clear();
    places_.clear();
    anchor_ = nullptr;
    selectionPending_ = scrollPending_ = false;
}

void TreeMemory::OnCurrentChanged(QTreeWidgetItem* current) {
    // Emptying the tree makes no item current; the user makes another one.
    if (restoring_ || !current)
        return;
    // A user's choice of item wins: neither the remembered selection nor the scroll may override
    // it later.
    selectionPending_ = false;
    scrollPending_ = false;
}

}  // namespace manager
