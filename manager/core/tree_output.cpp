/*
 * Builds a whole tree in memory from a walk and prints it. Restart takes the new root, AddModule
 * appends a module node and remembers its child index, and AddConnection appends a connection node
 * under that module's node. Both printers recurse depth-first, so children follow their parent in
 * order.
 */
#include "manager/core/tree_output.h"

#include "manager/core/json_text.h"

namespace manager {
namespace {

void AppendText(const TreeNode& node, int level, std::string& out) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out += node.text;
    out += '\n';
    for (const TreeNode& child : node.children)
        AppendText(child, level + 1, out);
}

void AppendJson(const TreeNode& node, std::string& out) {
    out += "{\"text\":";
    AppendJsonString(node.text, out);
    out += ",\"children\":[";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i)
            out += ',';
        AppendJson(node.children[i], out);
    }
    out += "]}";
}

}  // namespace

bool TreeCollector::Restart(TreeNode root) {
    root_ = std::move(root);
    return true;
}

bool TreeCollector::AddModule(int module, TreeNode node) {
    // Returning false for an out-of-range module makes the walk stop.
    if (module < 0 || module >= kModuleCount)
        return false;
    moduleIndex_[module] = static_cast<int>(root_.children.size());
    root_.children.push_back(std::move(node));
    return true;
}

bool TreeCollector::AddConnection(SessionRow row) {
    if (row.module < 0 || row.module >= kModuleCount)
        return false;
    const auto index = static_cast<std::size_t>(moduleIndex_[row.module]);
    // Rejects an index that is not a child of the current root, such as one recorded before a
    // Restart with a larger tree.
    if (index >= root_.children.size())
        return false;
    root_.children[index].children.push_back(ConnectionNode(row));
    return true;
}

std::string TreeToText(const TreeNode& root) {
    std::string out;
    AppendText(root, 0, out);
    return out;
}

std::string TreeToJson(const TreeNode& root) {
    std::string out;
    AppendJson(root, out);
    out += '\n';
    return out;
}

}  // namespace manager
