#pragma once
// What the user has made of the tree, carried over the walks that rebuild
// it: the nodes opened, the node selected and the scroll position. A node is
// known by the path of texts from the root to it; a client connection's
// node, whose text all its siblings share, by its address as well. As a
// walk puts nodes back, those that were open open again and the selected one
// is selected again; the view returns to the node that was at its top once
// the tree below it has grown far enough. What the user does meanwhile
// (selects, scrolls) wins over what is still to be put back.
#include <QHash>
#include <QString>
#include <QTimer>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TreeMemory {
public:
    explicit TreeMemory(QTreeWidget* tree);

    // Before a walk empties the tree.
    void Remember();
    // A node (with its subtree) that the walk has just put into the tree.
    void Restore(QTreeWidgetItem* added);
    // The walk has ended: the scroll position as far as the tree allows;
    // what was not found again is let go.
    void Finish();
    // Lets everything go: the tree is emptied for another key.
    void Forget();

private:
    struct Mark {
        bool expanded = false;
        bool selected = false;
        bool top = false;
        bool hasChildren = false;
    };

    void MarkPath(const QTreeWidgetItem* item, bool Mark::*flag);
    void Apply(QTreeWidgetItem* item, int place);
    void ScrollToAnchor();
    void OnCurrentChanged(QTreeWidgetItem* current);

    QTreeWidget* tree_;
    // Place 0 stands above the top-level nodes; a node's place is found by
    // its parent's place and its key.
    std::vector<Mark> marks_;
    QHash<std::pair<int, QString>, int> places_;
    bool selectionPending_ = false;
    bool scrollPending_ = false;
    int vertical_ = 0;
    int horizontal_ = 0;
    QTreeWidgetItem* anchor_ = nullptr;  // the old top node, once it is back
    bool restoring_ = false;             // the current item changes by our hand
    QTimer scroll_;  // scrolls once the nodes handed on together are in the tree
};

}  // namespace manager
