#pragma once
// The console's tree as text, one node per line, two spaces per level
// (the layout kestrinctl prints).
#include <QTreeWidget>
#include <string>

namespace manager::test {

inline void AppendTreeText(const QTreeWidgetItem* item, int level, std::string& out) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out += item->text(0).toStdString() + "\n";
    for (int i = 0; i < item->childCount(); ++i)
        AppendTreeText(item->child(i), level + 1, out);
}

inline std::string TreeText(const QTreeWidget* tree) {
    std::string out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        AppendTreeText(tree->topLevelItem(i), 0, out);
    return out;
}

}  // namespace manager::test
