#pragma once
// Carries a walk's tree changes to the user-interface thread. The walk
// posts plain values and goes on at once; an event posted to this object
// wakes it on its own thread, and a timer hands what has come on as signals
// at most every 100 ms, so that a slow service never holds back nodes
// already known; the end of a walk hands everything on at once. Changes
// still queued when this object goes are dropped with it.
#include <QObject>
#include <QTimer>
#include <mutex>
#include <vector>

#include "manager/core/walk.h"

namespace manager {

class TreeUpdates : public QObject, public WalkSink {
    Q_OBJECT

public:
    explicit TreeUpdates(QObject* parent);

    // From any thread.
    bool Restart(TreeNode root) override;
    bool AddModule(int module, TreeNode node) override;
    bool AddConnection(SessionRow row) override;
    bool ModulesDone(int done) override;
    void EndWalk();

signals:
    // On this object's thread, in the order the walk posted them.
    void Restarted(const manager::TreeNode& root);
    void ModuleAdded(int module, const manager::TreeNode& node);
    // The row and the node made of it.
    void ConnectionAdded(const manager::SessionRow& row, const manager::TreeNode& node);
    void ModulesAsked(int done);
    // A walk has ended; its nodes have all been handed on.
    void WalkEnded();

protected:
    void customEvent(QEvent* event) override;

private:
    struct Change {
        enum Kind { kRestart, kModule, kConnection, kModulesDone, kWalkEnded };
        Kind kind;
        int module = 0;  // or the modules done
        TreeNode node;
        SessionRow row;
    };

    void Post(Change change);
    void Flush();

    QTimer flush_;
    std::mutex mutex_;
    std::vector<Change> pending_;
};

}  // namespace manager
