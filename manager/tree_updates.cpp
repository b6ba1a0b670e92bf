#include "manager/tree_updates.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

namespace manager {

namespace {

const auto kChangesPosted = static_cast<QEvent::Type>(QEvent::registerEventType());
const auto kWalkEndPosted = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

TreeUpdates::TreeUpdates(QObject* parent) : QObject(parent) {
    flush_.setSingleShot(true);
    flush_.setInterval(std::chrono::milliseconds(100));
    connect(&flush_, &QTimer::timeout, this, &TreeUpdates::Flush);
}

void TreeUpdates::Post(Change change) {
    std::lock_guard lock(mutex_);
    // One wake-up per batch, and one for the end of a walk, whose nodes then
    // reach the tree at once: nothing more will come to batch them with. It
    // is posted under the lock that customEvent takes before it looks at the
    // event: Qt's own locking of its event queue is out of ThreadSanitizer's
    // sight, ours is not, so the hand-over of the event is as plain to it as
    // that of the changes.
    const bool walkEnds = change.kind == Change::kWalkEnded;
    if (pending_.empty() || walkEnds)
        QCoreApplication::postEvent(this, new QEvent(walkEnds ? kWalkEndPosted : kChangesPosted));
    pending_.push_back(std::move(change));
}

void TreeUpdates::customEvent(QEvent* event) {
    {
        std::lock_guard lock(mutex_);  // after the post: see Post
    }
    if (event->type() == kWalkEndPosted)
        Flush();
    else if (event->type() == kChangesPosted && !flush_.isActive())
        flush_.start();
}

bool TreeUpdates::Poster::Restart(TreeNode root) {
    updates_.Post({Change::kRestart, generation_, 0, std::move(root), {}, {}});
    return true;
}

bool TreeUpdates::Poster::AddModule(int module, TreeNode node) {
    updates_.Post({Change::kModule, generation_, module, std::move(node), {}, {}});
    return true;
}

bool TreeUpdates::Poster::AddConnection(SessionRow row) {
    // The texts are made here, on the walk's thread.
    TreeNode node = ConnectionNode(row);
    updates_.Post(
        {Change::kConnection, generation_, row.module, std::move(node), std::move(row), {}});
    return true;
}

bool TreeUpdates::Poster::ModulesDone(int done) {
    updates_.Post({Change::kModulesDone, generation_, done, {}, {}, {}});
    return true;
}

void TreeUpdates::Poster::EndWalk(const WalkOutcome& outcome) {
    updates_.Post({Change::kWalkEnded, generation_, 0, {}, {}, outcome});
}

void TreeUpdates::Accept(std::uint64_t generation) {
    accepted_ = generation;
}

void TreeUpdates::Flush() {
    flush_.stop();
    std::vector<Change> changes;
    {
        std::lock_guard lock(mutex_);
        changes.swap(pending_);
    }
    for (const Change& change : changes) {
        // Checked here, where the change lands: a walk of another connection
        // may still have been posting when this one was accepted.
        if (change.generation != accepted_)
            continue;
        switch (change.kind) {
            case Change::kRestart:
                emit Restarted(change.node);
                break;
            case Change::kModule:
                emit ModuleAdded(change.module, change.node);
                break;
            case Change::kConnection:
                emit ConnectionAdded(change.row, change.node);
                break;
            case Change::kModulesDone:
                emit ModulesAsked(change.module);
                break;
            case Change::kWalkEnded:
                emit WalkEnded(change.outcome);
                break;
        }
    }
}

}  // namespace manager
