#pragma once
// The console's widgets reached as a user reaches them: a template's
// control by its id (object name "control<id>"), the parts of the main
// window by their object names, and clicks on the navigation bar's items.
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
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

// Shows the main window and lets it run its first connection sequence (the
// bar's items appear when it ends); false when it did not end in time.
bool ShowAndConnect(QWidget& mainWindow);

// Waits until the device calls the window started have ended and their
// results have been shown (the bar takes clicks again); false when they did
// not end in time.
bool WaitForDevice(QWidget& mainWindow);

// Runs `handle` once `active()` (QApplication::activeModalWidget or
// activePopupWidget) is a T: a dialog or menu that is up, from the event
// loop its exec() runs.
template <typename T>
void WhenShown(QWidget* (*active)(), std::function<void(T*)> handle) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, active, handle] {
        if (auto* shown = qobject_cast<T*>(active())) {
            timer->stop();
            timer->deleteLater();
            handle(shown);
        }
    });
    timer->start(10);
}

// The next modal dialog of type T (a file dialog, a result).
template <typename T>
void WhenModal(std::function<void(T*)> handle) {
    WhenShown<T>(&QApplication::activeModalWidget, std::move(handle));
}

// Answers the next file dialog with this file, typed as a user types it.
// The dialog ends at once: its own checks of the choice read the folder,
// which it lists on a thread of its own.
void ChooseFile(const QString& file);

// The next popup menu.
inline void WhenMenu(std::function<void(QMenu*)> handle) {
    WhenShown<QMenu>(&QApplication::activePopupWidget, std::move(handle));
}

}  // namespace testconsole::test
