#pragma once
// Drives the console as a user does: controls found by their ids, the tree's
// context menu by a right click, modal dialogs answered once they show; and
// waits for walks on the signal with which the tree's hand-off ends each.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "manager/core/thread_start.h"
#include "manager/service_calls.h"
#include "manager/tree_updates.h"
#include "platform/ui/dialog_builder.h"

namespace manager::test {

// The control with this id in `window`.
template <typename T>
T* Control(const QWidget* window, int id) {
    return window->findChild<T*>(platform::ui::ControlName(id));
}

// Handles events until `done`, or for at most `limit`; false at the limit.
inline bool ProcessEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Waits until the console's find, open or force disconnect has ended and its
// result is shown; false when it has not within the limit.
inline bool CallEnds(const QWidget* console,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto* calls = console->findChild<ServiceCalls*>();
    return ProcessEventsUntil([calls] { return !calls->Busy(); }, limit);
}

// Hands the first visible top-level widget of type T to `answer`, once, from
// the event loop: also from the loop of a modal run that shows it.
template <typename T>
class AnswerWhenShown {
public:
    explicit AnswerWhenShown(std::function<void(T*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<T*>(w); shown && shown->isVisible()) {
                    poll_.stop();
                    answered_ = true;
                    answer_(shown);
                    return;
                }
            }
        });
        poll_.start(5);
    }
    bool Answered() const { return answered_; }

private:
    std::function<void(T*)> answer_;
    QTimer poll_;
    bool answered_ = false;
};

// Where `item` shows in the tree's viewport, its branch opened first.
inline QPoint PositionOf(QTreeWidget* tree, QTreeWidgetItem* item) {
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

// Right-clicks the tree's viewport at `pos` and hands the menu that shows to
// `use`, which chooses from it or closes it. False when no menu showed.
inline bool RightClick(QTreeWidget* tree, QPoint pos, const std::function<void(QMenu*)>& use) {
    AnswerWhenShown<QMenu> menu(use);
    QContextMenuEvent click(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree->viewport(), &click);
    return menu.Answered();
}

// Chooses `action` of a menu that shows, with the keyboard.
inline void Choose(QMenu* menu, QAction* action) {
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

inline void Close(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Escape);
}

// Counts the walks of a console that have ended, with their nodes in the
// tree, and waits for more.
class WalkEnds {
public:
    explicit WalkEnds(const QWidget* console)
        : ended_(console->findChild<TreeUpdates*>(), &TreeUpdates::WalkEnded) {}

    // Waits until `count` walks more than waited for so far have ended.
    bool Wait(int count = 1) {
        waited_ += count;
        return ProcessEventsUntil([this] { return ended_.count() >= waited_; });
    }
    int Ended() const { return static_cast<int>(ended_.count()); }

private:
    QSignalSpy ended_;
    int waited_ = 0;
};

// Starts threads as the system does and keeps count of them: a walk that
// starts shows as one more, even before it queries anything.
class ThreadCount {
public:
    ThreadStart Start() {
        return [this](ThreadBody body) {
            ++started_;
            return std::jthread([this, body = std::move(body)](std::stop_token stop) {
                body(std::move(stop));
                ++ended_;
            });
        };
    }
    int Started() const { return started_; }
    int Running() const { return started_ - ended_; }

private:
    std::atomic<int> started_{0};
    std::atomic<int> ended_{0};
};

}  // namespace manager::test
