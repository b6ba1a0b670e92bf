#include "manager/service_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <system_error>

namespace manager {
namespace {

const auto kAnswered = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void ServiceCalls::Start(Job job) {
    if (stopped_)
        return;
    // The thread of the call before has handed its result back: it ends now.
    if (thread_.joinable())
        thread_.join();
    busy_ = true;
    emit BusyChanged(true);
    try {
        thread_ = std::jthread(
            [this, job = std::move(job)](std::stop_token stop) { HandBack(job(std::move(stop))); });
    } catch (const std::system_error&) {
        HandBack(job(std::stop_token()));
    }
}

void ServiceCalls::HandBack(Answer answer) {
    // Posted under the lock that customEvent takes: Qt's own locking of its
    // event queue is out of ThreadSanitizer's sight, ours is not.
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    QCoreApplication::postEvent(this, new QEvent(kAnswered));
}

void ServiceCalls::Stop() {
    stopped_ = true;
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    answer_ = nullptr;
}

void ServiceCalls::customEvent(QEvent* event) {
    Answer answer;
    {
        // Before the event is looked at: it was made under this lock (see HandBack).
        std::lock_guard lock(mutex_);
        if (event->type() != kAnswered)
            return;
        answer = std::exchange(answer_, nullptr);
    }
    if (!answer)
        return;  // stopped meanwhile
    busy_ = false;
    emit BusyChanged(false);
    answer();
}

}  // namespace manager
