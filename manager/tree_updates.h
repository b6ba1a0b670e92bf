#pragma once
// Carries walks' tree changes to the user-interface thread. A walk posts
// plain values, each marked with the generation of the connection it walks,
// and goes on at once; an event posted to this object wakes it on its own
// thread, and a timer hands what has come on as signals at most every
// 100 ms, so that a slow service never holds back nodes already known; the
// end of a walk hands everything on at once. Only changes of the generation
// accepted last are handed on: nothing of a walk of another connection ever
// reaches the tree. Changes still queued when this object goes are dropped
// with it.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <mutex>
#include <vector>

#include "manager/core/walk.h"

namespace manager {

class TreeUpdates : public QObject {
    Q_OBJECT

public:
    explicit TreeUpdates(QObject* parent);

    // One walk's changes, posted from its thread.
    class Poster : public WalkSink {
    public:
        Poster(TreeUpdates& updates, std::uint64_t generation)
            : updates_(updates), generation_(generation) {}
        bool Restart(TreeNode root) override;
        bool AddModule(int module, TreeNode node) override;
        bool AddConnection(SessionRow row) override;
        bool ModulesDone(int done) override;
        void EndWalk(const WalkOutcome& outcome);

    private:
        TreeUpdates& updates_;
        const std::uint64_t generation_;
    };

    // On this object's thread: from now on only the changes of walks of
    // `generation` are handed on; others, queued or still to come, are dropped.
    void Accept(std::uint64_t generation);

signals:
    // On this object's thread, in the order the walk posted them.
    void Restarted(const manager::TreeNode& root);
    void ModuleAdded(int module, const manager::TreeNode& node);
    // The row and the node made of it.
    void ConnectionAdded(const manager::SessionRow& row, const manager::TreeNode& node);
    void ModulesAsked(int done);
    // A walk has ended, completely or not; its nodes have all been handed on.
    void WalkEnded(const manager::WalkOutcome& outcome);

protected:
    void customEvent(QEvent* event) override;

private:
    struct Change {
        enum Kind { kRestart, kModule, kConnection, kModulesDone, kWalkEnded };
        Kind kind;
        std::uint64_t generation = 0;
        int module = 0;  // or the modules done
        TreeNode node;
        SessionRow row;
        WalkOutcome outcome;
    };

    void Post(Change change);
    void Flush();

    QTimer flush_;
    std::mutex mutex_;
    std::vector<Change> pending_;
    std::uint64_t accepted_ = 0;  // this object's thread only
};

}  // namespace manager
