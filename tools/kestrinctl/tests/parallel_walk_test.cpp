// kestrinctl's output with many queries in flight is that of a walk that
// asks one query after another, on every shipped scenario, with replies
// that come late or in pieces, and when the service restarts mid-walk.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"

namespace kestrinctl::test {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

std::string Read(FILE* pipe) {
    std::string out;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    return out;
}

class ParallelWalk : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kestrinctl-parallel-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        for (const std::string& file : files_)
            std::remove(file.c_str());
        ::rmdir(dir_.c_str());
    }

    // Starts a stand-in serving `scenario` with a [Replies] section of `replies`.
    void Serve(const std::string& scenario, const std::string& replies) {
        const std::string file = Keep(dir_ + "/scenario.ini");
        std::ifstream shipped(std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" +
                              scenario);
        std::ofstream(file) << shipped.rdbuf() << "\n[Replies]\n" << replies << "\n";
        sim_ = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{"--scenario", file, "--port", "0"});
        ASSERT_TRUE(sim_->Ready()) << sim_->Log();
    }

    // The --config option of a client with `inFlight` queries in flight.
    std::string Config(unsigned inFlight) {
        const std::string file = Keep(dir_ + "/clicfg" + std::to_string(inFlight) + ".ini");
        std::string text = sim_->ClientConfig();
        text.insert(text.find('\n') + 1, "MaxInFlight=" + std::to_string(inFlight) + "\n");
        std::ofstream(file) << text;
        return "--config " + file;
    }

    static FILE* Start(const std::string& args) {
        const std::string command =
            "timeout 120 " + platform::ExecutableDirectory() + "/kestrinctl " + args + " 2>&1";
        return ::popen(command.c_str(), "r");
    }
    static Outcome Finish(FILE* pipe) {
        Outcome run;
        run.out = Read(pipe);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    static Outcome Kestrin(const std::string& args) { return Finish(Start(args)); }

    std::string Keep(const std::string& file) {
        files_.push_back(file);
        return file;
    }

    std::string dir_;
    std::vector<std::string> files_;
    std::unique_ptr<keyservice::SimProcess> sim_;
};

struct Case {
    const char* name;
    const char* scenario;
    const char* replies;
};

class Identical : public ParallelWalk, public ::testing::WithParamInterface<Case> {};

TEST_P(Identical, TreeAndSessionListsAreByteForByteThoseOfOneQueryAtATime) {
    Serve(GetParam().scenario, GetParam().replies);
    const std::string one = Config(1);
    for (const char* command : {"tree 00000000", "tree 00000000 --json", "sessions 00000000",
                                "sessions 00000000 --csv", "sessions 00000000 --json"}) {
        const Outcome sequential = Kestrin(one + " " + command);
        ASSERT_EQ(sequential.status, 0) << command << "\n" << sequential.out;
        for (unsigned inFlight : {16u, 64u}) {
            const Outcome parallel = Kestrin(Config(inFlight) + " " + command);
            EXPECT_EQ(parallel.status, 0) << command << " with " << inFlight;
            EXPECT_TRUE(parallel.out == sequential.out) << command << " with " << inFlight;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Identical,
    ::testing::Values(Case{"Demo", "demo.ini", ""}, Case{"Heavy", "heavy.ini", ""},
                      Case{"DemoLateReplies", "demo.ini",
                           "QueryModule=late 20\nQueryConnection=late 2\nQueryProcess=late 5"},
                      Case{"DemoSplitReplies", "demo.ini",
                           "QueryConnection=split 30 3\nQueryProcess=split 33 3"},
                      Case{"HeavySplitProcessReplies", "heavy.ini", "QueryProcess=split 33 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A restart of the service in the middle of the heavy key's walk: the walk
// fails with the refusal of the handle, whatever the order in which the
// queries in flight come back.
TEST_F(ParallelWalk, ARestartMidWalkFailsTheWalkAsOneQueryAtATimeDoes) {
    Serve("heavy.ini", "QueryConnection=late 3");
    for (unsigned inFlight : {1u, 16u}) {
        FILE* walk = Start(Config(inFlight) + " tree 00000000");
        // Well inside the walk: even 16 in flight take a few hundred
        // milliseconds for the 1,024 late connection replies.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(sim_->Restart());
        const Outcome run = Finish(walk);
        EXPECT_EQ(run.status, 6) << inFlight << "\n" << run.out;
        EXPECT_EQ(run.out.rfind("读取锁信息失败\n网络锁服务拒绝了锁句柄（0x", 0), 0u)
            << inFlight << "\n"
            << run.out;
    }
}

}  // namespace
}  // namespace kestrinctl::test
