#pragma once
// Runs the console's find, open and force disconnect beside the window: one
// call at a time on a thread of its own, its result handed back to this
// object's thread through an event posted to it, so that the window paints
// and answers while the key service is slow or silent. Stop (and the
// console's end) asks the call in flight to stop, which ends its exchange at
// once, and waits for its thread; a result not yet handed back is dropped.
#include <QObject>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace manager {

class ServiceCalls : public QObject {
    Q_OBJECT

public:
    explicit ServiceCalls(QObject* parent) : QObject(parent) {}
    ~ServiceCalls() override { Stop(); }
    ServiceCalls(const ServiceCalls&) = delete;
    ServiceCalls& operator=(const ServiceCalls&) = delete;

    // Runs `call(stop)` on a thread of its own and then `done(result)` on
    // this object's thread. Without a thread from the system the call runs
    // here, as it would have before there were threads for it. The caller
    // asks for no call while Busy().
    template <typename Call, typename Done>
    void Run(Call call, Done done) {
        Start([call = std::move(call), done = std::move(done)](std::stop_token stop) mutable {
            return Answer([done = std::move(done), result = call(std::move(stop))]() mutable {
                done(std::move(result));
            });
        });
    }

    // From Run until its result has been handed back.
    bool Busy() const { return busy_; }
    // Ends the call in flight at once and drops its result; later calls are
    // not run.
    void Stop();

signals:
    // Busy() changed.
    void BusyChanged(bool busy);

protected:
    void customEvent(QEvent* event) override;

private:
    using Answer = std::function<void()>;
    using Job = std::function<Answer(std::stop_token)>;

    void Start(Job job);
    void HandBack(Answer answer);

    bool busy_ = false;  // this object's thread only
    bool stopped_ = false;
    std::mutex mutex_;
    Answer answer_;  // handed back, not yet taken
    std::jthread thread_;
};

}  // namespace manager
