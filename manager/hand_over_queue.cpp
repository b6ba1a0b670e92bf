/*
 * Lets worker threads run a function on the thread that owns the queue and wait for it to finish.
 * Run queues a shared Task under the mutex and writes one byte to a pipe. The notifier on the
 * pipe's read end calls Drain in that thread's event loop, and Drain empties the pipe and runs
 * each queued task in turn. Each finished task is marked done under the mutex, and ran_ wakes the
 * waiting threads.
 */
#include "manager/hand_over_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <chrono>

namespace manager {

HandOverQueue::HandOverQueue(QObject* parent) : QObject(parent) {
    // Non-blocking ends keep a full pipe from blocking Run's write and let Drain's read loop end
    // once the pipe is empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        pipe_[0] = pipe_[1] = -1;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HandOverQueue::Drain);
}

HandOverQueue::~HandOverQueue() {
    delete notifier_;
    for (int fd : pipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool HandOverQueue::Run(std::function<void()> work, const std::atomic<bool>& stop) {
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    std::unique_lock lock(mutex_);
    tasks_.push_back(task);
    const char wake = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(pipe_[1], &wake, 1);
    // The wait wakes every 10 ms to check `stop`, which nothing signals through ran_. A task that
    // is given up on stays queued and still runs later.
    while (!task->done) {
        if (stop)
            return false;
        ran_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

void HandOverQueue::Drain() {
    char sink[256];
    while (::read(pipe_[0], sink, sizeof sink) > 0) {
    }
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs without the mutex, so other threads can queue tasks meanwhile; this same loop takes
        // them.
        task->work();
        {
            std::lock_guard lock(mutex_);
            // Clearing work here releases its captures on this thread.
            task->work = nullptr;
            task->done = true;
        }
        ran_.notify_all();
    }
}

}  // namespace manager
