// The walk runner's one-at-a-time rule and the auto-refresh thread's timing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "manager/core/auto_refresh.h"
#include "manager/core/walk_runner.h"

namespace manager::test {
namespace {

using namespace std::chrono_literals;

// WalkRunner is shown to run one walk at a time on its own thread, to fold requests made during a
// walk into one follow-up walk, and to refuse new walks after Stop. Both classes take a
// ThreadStart. RefuseFirst makes it throw as a system out of threads does, and a refused start
// must leave the class ready to try again. AutoRefresh gets the SleepLog sleep in place of a real
// one, so its timing can be read back without waiting. It polls every 20 ms while its flag is
// clear and sleeps its interval, given in seconds, after each walk. With a real sleep, Stop must
// end a long sleep at once.
TEST(WalkRunner, AsksDuringAWalkFoldIntoOneMoreWalk) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int started = 0;
    int concurrent = 0;
    int mostConcurrent = 0;
    WalkRunner runner([&](std::stop_token) {
        std::unique_lock lock(m);
        ++started;
        mostConcurrent = std::max(mostConcurrent, ++concurrent);
        cv.notify_all();
        // The walk holds here until release is set, so the three Requests below all arrive while
        // one walk is running.
        cv.wait(lock, [&] { return release; });
        --concurrent;
    });
    runner.Request();
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return started == 1; });
    }
    // Three asks made during the walk must yield one more walk, not three: started ends at 2 and
    // concurrent never passes 1.
    runner.Request();
    runner.Request();
    runner.Request();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Busy has to stay true through the folded follow-up walk, or started could still read 1
    // below.
    while (runner.Busy())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(mostConcurrent, 1);

    runner.Request();  // a later ask starts a fresh walk
    while (runner.Busy())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(started, 3);
}

TEST(WalkRunner, StopEndsTheRunningWalkAndRefusesLaterOnes) {
    std::atomic<int> started{0};
    WalkRunner runner([&](std::stop_token stop) {
        ++started;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
    });
    runner.Request();
    while (started == 0)
        std::this_thread::sleep_for(1ms);
    // This walk ends only through its stop token, so Stop must signal it. The Request after Stop
    // must not start a second walk.
    runner.Stop();
    runner.Request();
    EXPECT_EQ(started, 1);
}

// Refuses the first `refusals` threads as a system out of threads does.
ThreadStart RefuseFirst(std::atomic<int>& refusals) {
    return [&refusals](ThreadBody body) -> std::jthread {
        // fetch_sub returns the old count, so with refusals at 1 the first call throws and every
        // later call starts a real thread.
        if (refusals.fetch_sub(1) > 0)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return StartThread(std::move(body));
    };
}

TEST(WalkRunner, RefusedThreadLeavesNothingSetAndTheNextRequestTriesAgain) {
    std::atomic<int> refusals{1};
    std::atomic<int> walks{0};
    WalkRunner runner([&](std::stop_token) { ++walks; }, RefuseFirst(refusals));
    // A refused thread makes Request return false and leaves Busy false, so the next Request is
    // not folded into a walk that never started.
    EXPECT_FALSE(runner.Request());
    EXPECT_FALSE(runner.Busy());
    EXPECT_TRUE(runner.Request());
    while (runner.Busy())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(walks, 1);
}

TEST(AutoRefresh, RefusedThreadStartsOnTheNextStart) {
    std::atomic<int> refusals{1};
    std::atomic<int> walks{0};
    AutoRefresh refresh([&] { ++walks; }, {}, RefuseFirst(refusals));
    refresh.SetInterval(61);
    refresh.SetFlag(true);
    // The first Start is refused and the second runs. After its one walk the thread sleeps 61 s,
    // and Stop cuts that sleep short, so walks stays 1.
    EXPECT_FALSE(refresh.Start());
    EXPECT_TRUE(refresh.Start());
    while (walks == 0)
        std::this_thread::sleep_for(1ms);
    refresh.Stop();
    EXPECT_EQ(walks, 1);
}

// Records the sleeps the thread asks for and lets it run on at once.
struct SleepLog {
    std::mutex m;
    std::vector<std::chrono::milliseconds> sleeps;
    std::vector<std::size_t> walkPositions;  // sleeps recorded before each walk
    void Sleep(std::chrono::milliseconds d) {
        {
            std::lock_guard lock(m);
            sleeps.push_back(d);
        }
        // A short real pause stops the thread from spinning on the lock while the test reads the
        // log.
        std::this_thread::sleep_for(200us);
    }
    void Walk() {
        std::lock_guard lock(m);
        walkPositions.push_back(sleeps.size());
    }
    std::size_t Walks() {
        std::lock_guard lock(m);
        return walkPositions.size();
    }
};

TEST(AutoRefresh, PollsEvery20MsAndSleepsTheIntervalAfterEachWalk) {
    SleepLog log;
    AutoRefresh refresh([&] { log.Walk(); }, [&](auto d) { log.Sleep(d); });
    refresh.Start();
    // Three logged sleeps before the flag is set show the thread polling on its own.
    while (true) {  // polling while the flag is clear
        std::lock_guard lock(log.m);
        if (log.sleeps.size() >= 3)
            break;
    }
    refresh.SetInterval(61);
    refresh.SetFlag(true);
    while (log.Walks() < 3)
        std::this_thread::yield();
    refresh.SetFlag(false);
    refresh.Stop();

    std::lock_guard lock(log.m);
    const std::size_t firstWalk = log.walkPositions[0];
    // Every sleep before the first walk must be the 20 ms poll.
    for (std::size_t i = 0; i < firstWalk; ++i)
        EXPECT_EQ(log.sleeps[i], 20ms);
    // Each walk is followed by exactly one sleep of the interval.
    for (std::size_t w = 0; w + 1 < log.walkPositions.size(); ++w) {
        // Consecutive walks lie exactly one sleep apart, and that sleep is the interval in
        // milliseconds: 61 s gives 61000 ms.
        EXPECT_EQ(log.walkPositions[w + 1], log.walkPositions[w] + 1);
        EXPECT_EQ(log.sleeps[log.walkPositions[w]], 61000ms);
    }
}

TEST(AutoRefresh, StopWakesARealSleepAtOnce) {
    std::atomic<int> walks{0};
    AutoRefresh refresh([&] { ++walks; });
    // A sleep this long would outlast the test by far, so the timing check below passes only if
    // Stop wakes the sleeping thread.
    refresh.SetInterval(4294967);
    refresh.SetFlag(true);
    refresh.Start();
    while (walks == 0)
        std::this_thread::sleep_for(1ms);
    const auto before = std::chrono::steady_clock::now();
    refresh.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(walks, 1);
}

}  // namespace
}  // namespace manager::test
