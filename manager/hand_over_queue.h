#pragma once
// Runs work from other threads on the user-interface thread while they wait.
// The hand-over goes through our own lock and a pipe that wakes the event
// loop, so no Qt object crosses threads and a closing dialog can always tell
// a waiting thread to give up.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace manager {

class HandOverQueue : public QObject {
    Q_OBJECT

public:
    explicit HandOverQueue(QObject* parent);
    ~HandOverQueue() override;

    // From a worker thread: runs `task` on the thread that owns this queue
    // and returns true once it ran; false as soon as `stop` is set first.
    bool Run(std::function<void()> task, const std::atomic<bool>& stop);

private:
    struct Task {
        std::function<void()> work;
        bool done = false;
    };

    void Drain();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_;
    std::mutex mutex_;
    std::condition_variable ran_;
    std::deque<std::shared_ptr<Task>> tasks_;
};

}  // namespace manager
