// The request lock: requests take their turns in the order they come, a
// thread that sends one request after another cannot keep a waiting one out,
// and a wait ends at its deadline or when it is asked to stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "keyclient/request_lock.h"

namespace keyclient::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(RequestLock, TurnsGoInTheOrderRequestsCame) {
    RequestLock lock;
    ASSERT_TRUE(lock.Acquire({}));
    std::mutex orderLock;
    std::vector<int> order;
    std::vector<std::jthread> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.emplace_back([&, i] {
            RequestTurn turn(lock, {});
            std::lock_guard guard(orderLock);
            order.push_back(i);
        });
        std::this_thread::sleep_for(20ms);  // each is waiting before the next comes
    }
    lock.Release();
    waiting.clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RequestLock, AThreadThatAsksAgainAtOnceWaitsBehindOneThatWasWaiting) {
    RequestLock lock;
    std::atomic<int> busyTurns{0};
    std::atomic<bool> otherServed{false};
    std::atomic<int> busyTurnsBeforeOther{-1};
    std::jthread busy([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            RequestTurn turn(lock, stop);
            if (!turn)
                return;
            ++busyTurns;
            std::this_thread::sleep_for(5ms);  // an exchange
        }
    });
    while (busyTurns < 3)
        std::this_thread::sleep_for(1ms);
    {
        RequestTurn turn(lock, {});
        busyTurnsBeforeOther = busyTurns.load();
        otherServed = true;
    }
    const int turnsWhenAsked = busyTurnsBeforeOther;
    busy.request_stop();
    busy.join();
    EXPECT_TRUE(otherServed);
    // At most the turn in flight when it asked, and the one it may have
    // been taking at that moment.
    EXPECT_LE(turnsWhenAsked, 3 + 2);
}

TEST(RequestLock, AWaitEndsAtItsDeadlineAndTheNextWaiterGoesOn) {
    RequestLock lock;
    ASSERT_TRUE(lock.Acquire({}));
    std::atomic<bool> secondGot{false};
    std::jthread first([&] {
        const auto start = Clock::now();
        EXPECT_FALSE(lock.Acquire({}, start + 100ms));
        EXPECT_GE(Clock::now() - start, 100ms);
    });
    std::this_thread::sleep_for(20ms);
    std::jthread second([&] {
        secondGot = lock.Acquire({});
        lock.Release();
    });
    first.join();
    lock.Release();
    second.join();
    EXPECT_TRUE(secondGot) << "the one that gave up left the queue";
}

TEST(RequestLock, AWaitEndsWhenItIsAskedToStop) {
    RequestLock lock;
    ASSERT_TRUE(lock.Acquire({}));
    std::stop_source stop;
    std::jthread waiter([&] { EXPECT_FALSE(lock.Acquire(stop.get_token())); });
    std::this_thread::sleep_for(20ms);
    const auto start = Clock::now();
    stop.request_stop();
    waiter.join();
    EXPECT_LT(Clock::now() - start, 500ms);
    lock.Release();
    EXPECT_TRUE(lock.Acquire({}, Clock::now() + 100ms));
    lock.Release();
}

}  // namespace
}  // namespace keyclient::test
