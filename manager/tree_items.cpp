/*
 * Reads the console's QTreeWidget by position. An item's depth comes from counting parent links,
 * an ancestor is found by climbing those links, connection nodes are recognized by level and
 * marker text, and a subtree's texts are copied into a TreeNode.
 */
#include "manager/tree_items.h"

#include <QTreeWidgetItem>

#include "resources/manager/translated.h"

namespace manager {

int Level(const QTreeWidgetItem* item) {
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

const QTreeWidgetItem* Ancestor(const QTreeWidgetItem* item, int level) {
    // A level at or below the item's own depth leaves the loop unrun, so the item itself is
    // returned.
    for (int l = Level(item); l > level; --l)
        item = item->parent();
    return item;
}

bool IsConnectionNode(const QTreeWidgetItem* item) {
    return item->childCount() > 0 && Level(item) == 2 &&
           item->text(0).contains(UiText(StringId::kConnectionMarker));
}

TreeNode TextsOf(const QTreeWidgetItem* item) {
    // Every node, leaves too, gets kImageBranch; nothing is read from the item but its text.
    TreeNode node{item->text(0).toStdString(), kImageBranch, {}};
    node.children.reserve(static_cast<std::size_t>(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i)
        node.children.push_back(TextsOf(item->child(i)));
    return node;
}

}  // namespace manager
