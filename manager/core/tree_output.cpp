#include "manager/core/tree_output.h"

#include <cstdio>

namespace manager {
namespace {

void AppendText(const TreeNode& node, int level, std::string& out) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out += node.text;
    out += '\n';
    for (const TreeNode& child : node.children)
        AppendText(child, level + 1, out);
}

void AppendJsonString(const std::string& s, std::string& out) {
    out += '"';
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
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
    if (module < 0 || module >= kModuleCount)
        return false;
    moduleIndex_[module] = static_cast<int>(root_.children.size());
    root_.children.push_back(std::move(node));
    return true;
}

bool TreeCollector::AddConnection(int module, TreeNode node) {
    if (module < 0 || module >= kModuleCount)
        return false;
    const auto index = static_cast<std::size_t>(moduleIndex_[module]);
    if (index >= root_.children.size())
        return false;
    root_.children[index].children.push_back(std::move(node));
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
