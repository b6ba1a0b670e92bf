/*
 * Checks the platform layer's system queries against the running process: the tick counter against
 * a real sleep, the process id against getpid, and the adapter lookup, which either succeeds with
 * a nonzero address or reports why it failed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/adapter_address.h"
#include "platform/process_info.h"
#include "platform/tick.h"

TEST(Tick, AdvancesInMilliseconds) {
    std::uint32_t a = platform::TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::uint32_t elapsed = platform::TickCount() - a;  // unsigned difference survives a wrap
    // The lower bound leaves a millisecond of slack below the 30 slept, and the upper bound only
    // catches a wrong scale.
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(ProcessInfo, IdAndExecutableDirectory) {
    EXPECT_EQ(platform::ProcessId(), static_cast<std::uint32_t>(getpid()));
    std::string dir = platform::ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    // The directory must be the one holding the platform_tests binary, executable by this process.
    EXPECT_EQ(access((dir + "/platform_tests").c_str(), X_OK), 0) << dir;
}

TEST(AdapterAddress, FindsANonLoopbackAdapterOrSaysWhy) {
    platform::HardwareAddress mac{};
    std::string error;
    if (platform::FirstAdapterAddress(&mac, &error)) {
        EXPECT_TRUE(error.empty());
        bool allZero = true;
        for (auto b : mac)
            allZero = allZero && b == 0;
        EXPECT_FALSE(allZero);
    } else {
        EXPECT_FALSE(error.empty());
    }
}
