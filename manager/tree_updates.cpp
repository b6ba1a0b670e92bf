#include "manager/tree_updates.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <utility>

namespace manager {

namespace {

const auto kChangesPosted = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

TreeUpdates::TreeUpdates(Apply apply, QObject* parent) : QObject(parent), apply_(std::move(apply)) {
    flush_.setSingleShot(true);
    flush_.setInterval(std::chrono::milliseconds(100));
    connect(&flush_, &QTimer::timeout, this, &TreeUpdates::Flush);
}

void TreeUpdates::Post(TreeChange change) {
    std::lock_guard lock(mutex_);
    // One wake-up per batch. It is posted under the lock that customEvent
    // takes before it looks at the event: Qt's own locking of its event
    // queue is out of ThreadSanitizer's sight, ours is not, so the hand-over
    // of the event is as plain to it as that of the changes.
    if (pending_.empty())
        QCoreApplication::postEvent(this, new QEvent(kChangesPosted));
    pending_.push_back(std::move(change));
}

void TreeUpdates::customEvent(QEvent* event) {
    {
        std::lock_guard lock(mutex_);  // after the post: see Post
    }
    if (event->type() == kChangesPosted && !flush_.isActive())
        flush_.start();
}

bool TreeUpdates::Restart(TreeNode root) {
    Post({TreeChange::kRestart, 0, std::move(root)});
    return true;
}

bool TreeUpdates::AddModule(int module, TreeNode node) {
    Post({TreeChange::kModule, module, std::move(node)});
    return true;
}

bool TreeUpdates::AddConnection(int module, TreeNode node) {
    Post({TreeChange::kConnection, module, std::move(node)});
    return true;
}

void TreeUpdates::WalkEnded() {
    Post({TreeChange::kWalkEnded, 0, {}});
}

void TreeUpdates::Flush() {
    flush_.stop();
    std::vector<TreeChange> changes;
    {
        std::lock_guard lock(mutex_);
        changes.swap(pending_);
    }
    if (!changes.empty())
        apply_(changes);
}

}  // namespace manager
