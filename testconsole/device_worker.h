#pragma once
// DeviceWorker: the console's device connection on a thread of its own. The
// calls run there one at a time, in the order they were asked for (each
// execute reply carries the key for the next), and each result comes back to
// the user-interface thread through an event posted to this object, so that
// the window paints and answers while a call waits. From the first call asked
// until the last result is handed back the worker is busy and says what
// runs. Nothing on the worker's thread touches a widget.
#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "testconsole/session/device_connection.h"

namespace testconsole {

class DeviceWorker : public QObject {
    Q_OBJECT
public:
    explicit DeviceWorker(QObject* parent = nullptr,
                          deviceapi::DeviceApi& api = deviceapi::ProcessDeviceApi());
    // Abandons the call in flight (its exchange ends at once and its
    // connection closes), drops the calls still waiting and the results not
    // yet handed back, and closes the device: all within moments.
    ~DeviceWorker() override;
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Runs `call(connection, stop)` on the worker after every call asked
    // before it, then `done(result)` on this object's thread, unless
    // `receiver` has gone by then. `what` tells the user what runs.
    template <typename Call, typename Done>
    void Run(const QString& what, QObject* receiver, Call call, Done done) {
        Post(what, receiver,
             [call = std::move(call), done = std::move(done)](
                 DeviceConnection& connection, std::stop_token stop) mutable -> Answer {
                 return [done, result = call(connection, std::move(stop))]() mutable {
                     done(std::move(result));
                 };
             });
    }

    // Abandons the call in flight, or the next to run when it has not
    // started yet: its wait ends at once, and an execute ends its session.
    // The calls asked after it still run.
    void AbandonCall();

    bool Busy() const { return !unanswered_.empty(); }
    // What the oldest call without a result does; empty when idle.
    QString Doing() const;
    // As the connection was when the last result came: a run ended the
    // device's session, and only a new connection sequence helps.
    bool MustReconnect() const { return mustReconnect_; }

signals:
    // It became busy or idle, another call's turn came, or the connection
    // changed: see Busy(), Doing(), MustReconnect().
    void Changed();

protected:
    void customEvent(QEvent* event) override;

private:
    // Hands a result over, on this object's thread.
    using Answer = std::function<void()>;
    struct Answered {
        Answer answer;
        bool mustReconnect;
    };
    using Job = std::function<Answer(DeviceConnection&, std::stop_token)>;
    struct Unanswered {
        QString what;
        QPointer<QObject> receiver;
    };

    void Post(const QString& what, QObject* receiver, Job job);
    void Loop(std::stop_token stop);

    std::unique_ptr<DeviceConnection> connection_;
    // This object's thread only.
    std::deque<Unanswered> unanswered_;
    bool mustReconnect_ = false;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    struct Queued {
        Job job;
        std::stop_source stop;
    };
    std::deque<Queued> jobs_;
    std::deque<Answered> answers_;
    std::stop_source callStop_;  // of the call in flight
    bool running_ = false;       // a call is in flight
    std::jthread thread_;
};

}  // namespace testconsole
