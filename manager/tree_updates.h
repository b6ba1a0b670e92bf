#pragma once
// Carries a walk's tree changes to the user-interface thread. The walk
// posts plain values and goes on at once; an event posted to this object
// wakes it on its own thread, and a timer hands what has come to the tree at
// most every 100 ms, so that a slow service never holds back nodes already
// known. Changes still queued when this object goes are dropped with it.
#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>
#include <vector>

#include "manager/core/walk.h"

namespace manager {

struct TreeChange {
    enum Kind { kRestart, kModule, kConnection, kWalkEnded };
    Kind kind;
    int module = 0;
    TreeNode node;
};

class TreeUpdates : public QObject, public WalkSink {
    Q_OBJECT

public:
    // `apply` runs on this object's thread with the changes in the order
    // they were posted.
    using Apply = std::function<void(const std::vector<TreeChange>&)>;
    TreeUpdates(Apply apply, QObject* parent);

    // From any thread.
    bool Restart(TreeNode root) override;
    bool AddModule(int module, TreeNode node) override;
    bool AddConnection(int module, TreeNode node) override;
    void WalkEnded();

    // Hands over what has come, now.
    void Flush();

protected:
    void customEvent(QEvent* event) override;

private:
    void Post(TreeChange change);

    Apply apply_;
    QTimer flush_;
    std::mutex mutex_;
    std::vector<TreeChange> pending_;
};

}  // namespace manager
