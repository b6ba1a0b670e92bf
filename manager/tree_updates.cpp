#include "manager/tree_updates.h"

#include <chrono>
#include <utility>

namespace manager {

TreeUpdates::TreeUpdates(Apply apply, QObject* parent) : QObject(parent), apply_(std::move(apply)) {
    flush_.setSingleShot(true);
    flush_.setInterval(std::chrono::milliseconds(100));
    connect(&flush_, &QTimer::timeout, this, &TreeUpdates::Flush);
    connect(
        this, &TreeUpdates::Posted, this,
        [this] {
            if (!flush_.isActive())
                flush_.start();
        },
        Qt::QueuedConnection);
}

void TreeUpdates::Post(TreeChange change) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        wake = pending_.empty();
        pending_.push_back(std::move(change));
    }
    // One wake-up per batch: the changes themselves stay in our own list.
    if (wake)
        emit Posted();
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
