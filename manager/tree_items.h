#pragma once
// How the console reads its tree's items: their level, their ancestors, the
// client connection nodes, and a subtree's texts.
#include "manager/core/walk.h"

class QTreeWidgetItem;

namespace manager {

// The number of ancestors: the root 0, a module 1, a connection 2, ...
int Level(const QTreeWidgetItem* item);
// The ancestor at `level` (the item itself at its own level).
const QTreeWidgetItem* Ancestor(const QTreeWidgetItem* item, int level);
// A "客户连接情况" node: on level 2, with children (its first is the
// address), its text holding the connection marker.
bool IsConnectionNode(const QTreeWidgetItem* item);
// The texts of `item` and everything under it.
TreeNode TextsOf(const QTreeWidgetItem* item);

}  // namespace manager
