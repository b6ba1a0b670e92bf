#include "testconsole/device_worker.h"

#include <QCoreApplication>
#include <QEvent>

namespace testconsole {
namespace {

const auto kAnswered = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

DeviceWorker::DeviceWorker(QObject* parent, deviceapi::DeviceApi& api)
    : QObject(parent),
      connection_(std::make_unique<DeviceConnection>(api)),
      thread_([this](std::stop_token stop) { Loop(std::move(stop)); }) {}

DeviceWorker::~DeviceWorker() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        callStop_.request_stop();
    }
    thread_.request_stop();
    thread_.join();
    // Here, not on the worker: a session whose exchange was abandoned is
    // already gone, and an idle one says goodbye to its server.
    connection_.reset();
}

void DeviceWorker::Post(const QString& what, QObject* receiver, Job job) {
    const bool wasBusy = Busy();
    unanswered_.push_back({what, receiver});
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), {}});
    }
    wake_.notify_one();
    if (!wasBusy)
        emit Changed();
}

void DeviceWorker::AbandonCall() {
    // The call asked for may not have reached the worker yet: then it starts
    // stopped.
    std::lock_guard lock(mutex_);
    if (running_) {
        callStop_.request_stop();
    } else if (!jobs_.empty()) {
        jobs_.front().stop.request_stop();
    }
}

QString DeviceWorker::Doing() const {
    return unanswered_.empty() ? QString() : unanswered_.front().what;
}

void DeviceWorker::Loop(std::stop_token stop) {
    for (;;) {
        Job job;
        std::stop_token callStop;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); }))
                return;
            job = std::move(jobs_.front().job);
            callStop_ = jobs_.front().stop;
            jobs_.pop_front();
            callStop = callStop_.get_token();
            running_ = true;
        }
        Answer answer = job(*connection_, std::move(callStop));
        std::lock_guard lock(mutex_);
        running_ = false;
        answers_.push_back({std::move(answer), connection_->MustReconnect()});
        // Posted under the lock that customEvent takes first: Qt's own
        // locking of its event queue is out of ThreadSanitizer's sight, ours
        // is not, so the hand-over of the event is as plain to it as that of
        // the result.
        QCoreApplication::postEvent(this, new QEvent(kAnswered));
    }
}

void DeviceWorker::customEvent(QEvent* event) {
    Answered answered;
    {
        // Before the event is looked at: it was made under this lock (see Loop).
        std::lock_guard lock(mutex_);
        if (event->type() != kAnswered || answers_.empty())
            return;
        answered = std::move(answers_.front());
        answers_.pop_front();
    }
    // Results come in the order of the calls; the state of the connection
    // is known whether or not anyone still waits for the result.
    const Unanswered call = unanswered_.front();
    unanswered_.pop_front();
    mustReconnect_ = answered.mustReconnect;
    emit Changed();
    if (call.receiver)
        answered.answer();
}

}  // namespace testconsole
