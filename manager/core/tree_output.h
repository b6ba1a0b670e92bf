#pragma once
// The tree as data: collected from a walk and printed as text or JSON
// (kestrinctl and the tests read the walk this way).
#include <string>

#include "manager/core/module_table.h"
#include "manager/core/walk.h"

namespace manager {

// Keeps the whole tree in memory.
class TreeCollector : public WalkSink {
public:
    bool Restart(TreeNode root) override;
    bool AddModule(int module, TreeNode node) override;
    bool AddConnection(SessionRow row) override;

    const TreeNode& Root() const { return root_; }

private:
    TreeNode root_;
    int moduleIndex_[kModuleCount] = {};  // child index of each module's latest node
};

// One node per line, two spaces of indent per level, the root at column 0.
std::string TreeToText(const TreeNode& root);
// {"text": ..., "children": [...]} with the same texts.
std::string TreeToJson(const TreeNode& root);

}  // namespace manager
