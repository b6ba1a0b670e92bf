#pragma once
// How long a console's event loop stops answering while it works. A timer
// due every few milliseconds on the user-interface thread notes how late
// each of its ticks comes: the longest lateness is the stall the user would
// feel (no repaint, no click taken), whatever caused it, a busy machine
// included. Beside it, the application notes the user-interface thread's
// own processor time for each event it handles (the events of a nested
// loop apart): the longest is the console's own share of a stall, which a
// busy machine does not change. Each program's event-loop benchmark runs
// its cases through RunStallCases, which prints one line per case and a
// verdict against the common target, so that the figures of both consoles
// read alike.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Runs the event loop, as the program's own does, until `done` holds; false
// when it did not within `limit`.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.exit(0);
    });
    check.start(std::chrono::milliseconds(10));
    QTimer::singleShot(limit, &loop, [&] { loop.exit(1); });
    return done() || loop.exec() == 0;
}

// No stall over this while a console waits on the network.
inline constexpr double kStallTargetMs = 50.0;

// The benchmark's application object: QApplication that times the events
// of its own thread.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // The event that this one interrupts stops counting meanwhile.
        const double now = CpuMs();
        if (!open_.empty())
            open_.back().spent += now - open_.back().since;
        open_.push_back({now, 0});
        const bool result = QApplication::notify(receiver, event);
        const double end = CpuMs();
        longestEventMs_ = std::max(longestEventMs_, open_.back().spent + end - open_.back().since);
        open_.pop_back();
        if (!open_.empty())
            open_.back().since = end;
        return result;
    }

    void ResetLongestEvent() { longestEventMs_ = 0; }
    double LongestEventMs() const { return longestEventMs_; }

private:
    struct Handling {
        double since;  // processor time when it last started counting
        double spent;  // counted before that
    };

    static double CpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    std::vector<Handling> open_;
    double longestEventMs_ = 0;
};

class EventLoopStall {
public:
    explicit EventLoopStall(std::chrono::milliseconds period = std::chrono::milliseconds(5))
        : period_(period) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(period_);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }

    void Start() {
        longestMs_ = 0;
        if (auto* app = dynamic_cast<TimedApplication*>(QCoreApplication::instance()))
            app->ResetLongestEvent();
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void Stop() {
        if (!timer_.isActive())
            return;
        timer_.stop();
        if (auto* app = dynamic_cast<TimedApplication*>(QCoreApplication::instance()))
            longestEventMs_ = app->LongestEventMs();
    }

    // The longest lateness of a tick between Start and Stop, in milliseconds.
    double LongestMs() const { return longestMs_; }
    // The longest processor time of one event meanwhile, in milliseconds.
    double LongestEventMs() const { return longestEventMs_; }

private:
    void Tick() {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        longestMs_ = std::max(longestMs_, now - last_ - static_cast<double>(period_.count()));
        last_ = now;
    }

    std::chrono::milliseconds period_;
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longestMs_ = 0;
    double longestEventMs_ = 0;
};

// One thing the console does while the stall is measured: `run` starts it,
// measures with `stall` only while it waits on the network, and returns
// false when it did not go as it should (the case then counts as failed).
struct StallCase {
    std::string name;
    int rounds;
    std::function<bool(EventLoopStall& stall)> run;
};

// The event loop with nothing to do for a few seconds: what the machine
// alone delays a timer by, to read the cases' figures against.
inline bool IdleLoop(EventLoopStall& stall) {
    QEventLoop loop;
    stall.Start();
    QTimer::singleShot(std::chrono::seconds(3), &loop, &QEventLoop::quit);
    loop.exec();
    stall.Stop();
    return true;
}

// Runs an idle loop and then every case its rounds, and prints, per case,
// the longest stall of each round and the worst of them against the target,
// with the longest event's processor time. Returns the exit status: 0 when
// every case ran.
inline int RunStallCases(std::vector<StallCase> cases) {
    cases.insert(cases.begin(), {"(idle loop, for comparison)", 1, IdleLoop});
    bool allRan = true;
    bool allMet = true;
    for (const StallCase& c : cases) {
        std::string each;
        double worst = 0;
        double longestEvent = 0;
        bool ran = true;
        for (int round = 0; round < c.rounds && ran; ++round) {
            EventLoopStall stall;
            ran = c.run(stall);
            stall.Stop();
            worst = std::max(worst, stall.LongestMs());
            longestEvent = std::max(longestEvent, stall.LongestEventMs());
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", stall.LongestMs());
            each += (each.empty() ? "" : ", ") + std::string(text);
        }
        if (!ran) {
            std::printf("%-44s did not run as it should\n", c.name.c_str());
            allRan = false;
            continue;
        }
        std::printf(
            "%-44s longest stall %.1f ms (rounds: %s; target <= %.0f), longest event "
            "%.1f ms of processor time\n",
            c.name.c_str(), worst, each.c_str(), kStallTargetMs, longestEvent);
        const bool baseline = &c == &cases.front();
        allMet = allMet && (baseline || worst <= kStallTargetMs);
    }
    // The machine's load beside the figures: a busy machine delays timers too.
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        double minute = 0;
        if (std::fscanf(load, "%lf", &minute) == 1)
            std::printf("load average (1 min) %.2f\n", minute);
        std::fclose(load);
    }
    std::printf("stall target %s\n", allRan && allMet ? "met" : "NOT met");
    return allRan ? 0 : 1;
}
