#pragma once
// What accessibility tools see of a COutBarCtrl: the bar (a page tab list),
// its folders (page tabs, the open one selected) and each folder's items
// (list items), with their names, places, states and a press action.
#include <QAccessibleWidget>
#include <map>
#include <utility>

namespace controls {

class COutBarCtrl;

// Lets accessibility tools ask for the bar's interface; once per program.
void InstallOutBarAccessibility();

// Tells accessibility tools where the focus mark is, while the bar has the focus.
void NotifyAccessibleFocus(COutBarCtrl* bar);

class OutBarAccessible : public QAccessibleWidget {
public:
    explicit OutBarAccessible(COutBarCtrl* bar);
    ~OutBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of a folder (item -1) or of one of its items, made once
    // and kept for the bar's life.
    QAccessibleInterface* Part(int folder, int item) const;

private:
    COutBarCtrl* Bar() const;

    mutable std::map<std::pair<int, int>, QAccessible::Id> parts_;
};

}  // namespace controls
