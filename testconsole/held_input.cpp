/*
 * Flushes the events that queued during a blocking call. For that single processEvents call, a
 * filter on the whole application is installed and then removed; it drops user input but lets
 * Escape key events through. Events that are not user input, such as a request to close, still
 * reach their targets. The return value is whether the window is still visible afterwards.
 */
#include "testconsole/held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace testconsole {
namespace {

class DropUserInput : public QObject {
protected:
    // Returning true swallows the event. Key events other than Escape are swallowed, and so are
    // all mouse, wheel, touch, tablet, context-menu and shortcut events.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

bool DeliverHeldInput(QWidget* window) {
    DropUserInput filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&filter);
    // A close that went through during the flush leaves the window hidden.
    return window->isVisible();
}

}  // namespace testconsole
