#pragma once
// The console's widgets reached as a user reaches them: a template's
// control by its id (object name "control<id>"), the parts of the main
// window by their object names, and clicks on the navigation bar's items.
#include <QString>
#include <QWidget>
#include <vector>

#include "controls/out_bar_ctrl.h"

namespace testconsole::test {

// The control with this id among the direct children of `parent` (a page's
// controls are not the main dialog's).
template <typename T = QWidget>
T* Control(const QWidget* parent, int id) {
    return parent->findChild<T*>(QStringLiteral("control%1").arg(id), Qt::FindDirectChildrenOnly);
}

// A named part of the main window: "outBar", "captionBar", "executePage",
// "reconnectPage".
template <typename T = QWidget>
T* Part(const QWidget& window, const char* name) {
    return window.findChild<T*>(name);
}

std::vector<QString> ItemTexts(const controls::COutBarCtrl& bar);

// Moves the mouse onto the item's icon, presses and releases the left button.
void ClickItem(controls::COutBarCtrl& bar, int index);

}  // namespace testconsole::test
