// kestrinctl against keyservice-sim: output and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"

namespace kestrinctl::test {
namespace {

struct Outcome {
    int status;
    std::string out;
};

class Kestrinctl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = new keyservice::SimProcess(
            {"--scenario", std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/demo.ini",
             "--port", "0"});
        char dir[] = "/tmp/kestrinctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        std::ofstream(dir_ + "/clicfg.ini") << sim_->ClientConfig();
    }
    static void TearDownTestSuite() {
        delete sim_;
        std::remove((dir_ + "/clicfg.ini").c_str());
        ::rmdir(dir_.c_str());
    }

    // Runs kestrinctl with `args` (and `input` on standard input, and
    // `environment`, as env(1) takes it, added to the tests'); standard
    // error joins standard output.
    static Outcome Kestrin(const std::string& args, const std::string& input = "",
                           const std::string& environment = "") {
        const std::string command = "printf '%s' '" + input + "' | env " + environment + " " +
                                    platform::ExecutableDirectory() + "/kestrinctl --config " +
                                    dir_ + "/clicfg.ini " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        Outcome run{-1, {}};
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.out.append(buffer, got);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    static keyservice::SimProcess* sim_;
    static std::string dir_;
};

keyservice::SimProcess* Kestrinctl::sim_ = nullptr;
std::string Kestrinctl::dir_;

TEST_F(Kestrinctl, TreePrintsTheConsoleTextsIndented) {
    ASSERT_TRUE(sim_->Ready());
    const Outcome run = Kestrin("tree 00000000");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("加密锁\n  Module0\n    共享打开\n    当前连接数:3\n    最大连接数:16\n"
                            "    客户连接情况\n      00-1a-2b-3c-4d-5e\n"
                            "      最近连接时间:2026-12-12 16:15:02\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("\n  Module1\n    私有打开\n"), std::string::npos);
}

TEST_F(Kestrinctl, TreeAsJson) {
    const Outcome run = Kestrin("tree 00000000 --json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("{\"text\":\"加密锁\",\"children\":[{\"text\":\"Module0\"", 0), 0u)
        << run.out;
}

TEST_F(Kestrinctl, FailedFindSaysWhy) {
    Outcome run = Kestrin("tree 99999999");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "查找锁失败\n网络锁服务返回状态 0xF0000004：该服务不提供此 VendorID\n");

    const std::string port = std::to_string(keyclient::test::UnusedLoopbackPort());
    const std::string config = dir_ + "/nobody.ini";
    std::ofstream(config) << "[Common]\nTimeOut=1\n[TCPUDP]\nTcpPort=" << port
                          << "\nSearchList=127.0.0.1\n";
    run = Kestrin("--config " + config + " tree 00000000");
    std::remove(config.c_str());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "查找锁失败\n没有网络锁服务应答：127.0.0.1 端口 " + port + "（TCP，然后 UDP）\n");
}

// English only when the interface languages put it before Chinese, and
// never in the C locale.
TEST_F(Kestrinctl, MessagesInTheUsersLanguage) {
    const std::string clear = "-u LC_ALL -u LC_MESSAGES -u LANGUAGE ";
    const std::string chinese =
        "查找锁失败\n网络锁服务返回状态 0xF0000004：该服务不提供此 VendorID\n";
    const std::string english =
        "Key not found\nThe key service answered status "
        "0xF0000004: it does not serve this VendorID\n";
    for (const auto& [environment, expected] :
         {std::pair{"LANG=en_US.UTF-8", english},
          std::pair{"LANGUAGE=en LANG=zh_CN.UTF-8", english},
          std::pair{"LANG=zh_CN.UTF-8", chinese},
          std::pair{"LANGUAGE=zh_CN:en LANG=en_US.UTF-8", chinese},
          std::pair{"LC_ALL=C LANGUAGE=en", chinese}}) {
        EXPECT_EQ(Kestrin("tree 99999999", "", clear + environment).out, expected) << environment;
    }
}

TEST_F(Kestrinctl, ConfigFileThatCannotBeReadIsAnError) {
    for (const std::string& file : {dir_ + "/missing.ini", dir_}) {
        const Outcome run = Kestrin("--config " + file + " tree 00000000");
        EXPECT_EQ(run.status, 3) << file;
        EXPECT_NE(run.out.find("kestrinctl: cannot read the configuration file " + file + ": "),
                  std::string::npos)
            << run.out;
    }
}

TEST_F(Kestrinctl, DisconnectStatuses) {
    const std::string target =
        "disconnect 00000000 --module 5 --mac 00-e0-4c-68-01-2a --user admin";
    Outcome run = Kestrin(target + " --pid 9144", "nope\n");
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "用户名或密码不正确\n");

    run = Kestrin(target + " --pid 9144", "kestrin\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "删除成功\n");

    run = Kestrin(target + " --pid 9144", "kestrin\n");  // already gone
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out.rfind("status 0x", 0), 0u) << run.out;
}

TEST_F(Kestrinctl, UsageErrors) {
    for (const char* args : {"", "tree", "frobnicate 00000000", "tree 00000000 --module 1",
                             "disconnect 00000000 --mac 00-e0-4c-68-01-2a --user admin",
                             "disconnect 00000000 --module 64 --mac 00-e0-4c-68-01-2a --user a",
                             "disconnect 00000000 --module 1 --mac 00-e0-4c --user a"}) {
        EXPECT_EQ(Kestrin(args, "pw\n").status, 3) << args;
    }
    // An empty password line is refused before anything is sent.
    EXPECT_EQ(
        Kestrin("disconnect 00000000 --module 1 --mac 00-e0-4c-68-01-2a --user a", "\n").status, 3);
    const Outcome help = Kestrin("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("standard input"), std::string::npos);
}

}  // namespace
}  // namespace kestrinctl::test
