// kestrinctl against keyservice-sim: output and exit statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
        // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable
        // array and not a string literal. If it fails, the ASSERT returns only from SetUpTestSuite
        // and leaves dir_ empty.
        char dir[] = "/tmp/kestrinctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        // The temporary stream is flushed and closed at the end of this statement. clicfg.ini is
        // therefore complete before any test runs, and it is the default --config for every
        // Kestrin call.
        std::ofstream(dir_ + "/clicfg.ini") << sim_->ClientConfig();
    }
    // rmdir removes only an empty directory. The list names the files that are not removed by the
    // tests themselves: the configs StartStandIn writes ("heavy", "big_pid_cfg", "split_cfg") and
    // the big_pid.ini scenario.
    static void TearDownTestSuite() {
        delete sim_;
        for (const char* file :
             {"clicfg.ini", "heavy.ini", "big_pid.ini", "big_pid_cfg.ini", "split_cfg.ini"})
            std::remove((dir_ + "/" + file).c_str());
        ::rmdir(dir_.c_str());
    }

    // Runs kestrinctl with `args` (and `input` on standard input, and
    // `environment`, as env(1) takes it, added to the tests'); standard
    // error joins standard output. One that hangs is ended after a minute
    // (status 124), so that a fault fails instead of holding the tests.
    static Outcome Kestrin(const std::string& args, const std::string& input = "",
                           const std::string& environment = "") {
        // The input sits inside single quotes and goes through printf '%s', so newlines and
        // percent signs reach standard input unchanged; a single quote in it would end the
        // quoting. `args` may carry a second --config, and the tests expect it to take effect over
        // clicfg.ini.
        const std::string command = "printf '%s' '" + input + "' | env " + environment +
                                    " timeout 60 " + platform::ExecutableDirectory() +
                                    "/kestrinctl --config " + dir_ + "/clicfg.ini " + args +
                                    " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        Outcome run{-1, {}};
        char buffer[4096];
        std::size_t got;
        // This reads until end of file, which comes once kestrinctl, and timeout around it, have
        // closed the pipe.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.out.append(buffer, got);
        // pclose returns the wait status of the shell, whose exit status is that of timeout, the
        // last command of the pipeline. That is kestrinctl's own status, or 124 on a hang. A death
        // by signal maps to -1.
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // A stand-in of its own serving `scenario`, with the --config option
    // that reaches it.
    struct OwnStandIn {
        // The simulator is owned here, so it lives exactly as long as the OwnStandIn that holds
        // it.
        std::unique_ptr<keyservice::SimProcess> sim;
        std::string config;
    };
    // The config is written to dir_/name.ini, and the call does not wait for the simulator.
    // Callers assert Ready() before running kestrinctl against it.
    static OwnStandIn StartStandIn(const std::string& scenario, const std::string& name) {
        OwnStandIn s;
        s.sim = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{"--scenario", scenario, "--port", "0"});
        s.config = dir_ + "/" + name + ".ini";
        std::ofstream(s.config) << s.sim->ClientConfig();
        return s;
    }

    // Both statics are shared by every test of the suite, so state a test changes in this
    // simulator, such as a deleted connection, stays for the tests that follow.
    static keyservice::SimProcess* sim_;
    static std::string dir_;
};

keyservice::SimProcess* Kestrinctl::sim_ = nullptr;
std::string Kestrinctl::dir_;

TEST_F(Kestrinctl, TreePrintsTheConsoleTextsIndented) {
    // Ready() is checked here rather than in SetUpTestSuite, so a simulator that failed to start
    // fails this test with a message.
    ASSERT_TRUE(sim_->Ready());
    const Outcome run = Kestrin("tree 00000000");
    EXPECT_EQ(run.status, 0);
    // rfind(prefix, 0) == 0 is a starts-with test: rfind from position 0 can only match at 0. The
    // output may go on past the first connection.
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
    // No vendor 99999999 is served by the demo scenario, so the find fails with exit status 1 and
    // the service's status.
    Outcome run = Kestrin("tree 99999999");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "查找锁失败\n网络锁服务返回状态 0xF0000004：该服务不提供此 VendorID\n");

    // Nothing listens on this port, so both protocols go unanswered. TimeOut=1 keeps each wait
    // short.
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
    // These variables are unset first so that ones inherited from the test's environment cannot
    // override the LANG and LANGUAGE of each case.
    const std::string clear = "-u LC_ALL -u LC_MESSAGES -u LANGUAGE ";
    const std::string chinese =
        "查找锁失败\n网络锁服务返回状态 0xF0000004：该服务不提供此 VendorID\n";
    const std::string english =
        "Key not found\nThe key service answered status "
        "0xF0000004: it does not serve this VendorID\n";
    // The order of LANGUAGE decides when it is set: "zh_CN:en" gives Chinese even with an English
    // LANG. LC_ALL=C gives Chinese even with LANGUAGE=en.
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
    const std::string fifo = dir_ + "/fifo.ini";
    // Opening a FIFO for reading blocks until a writer comes. The expected message shows it must
    // be refused as not a regular file, and timeout bounds the run if it is not.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir_ + "/large.ini";
    // The file is 1 MiB plus one byte, one byte over the limit the message names.
    std::ofstream(large) << std::string(1024 * 1024 + 1, ';');
    for (const auto& [file, why] :
         {std::pair{dir_ + "/missing.ini", std::string("No such file or directory")},
          std::pair{dir_, std::string("Is a directory")},
          std::pair{fifo, std::string("not a regular file")},
          std::pair{std::string("/dev/zero"), std::string("not a regular file")},
          std::pair{large, std::string("larger than 1 MiB")}}) {
        const Outcome run = Kestrin("--config " + file + " tree 00000000");
        EXPECT_EQ(run.status, 3) << file;
        EXPECT_EQ(run.out,
                  "kestrinctl: cannot read the configuration file " + file + ": " + why + "\n");
    }
    std::remove(fifo.c_str());
    std::remove(large.c_str());
}

// The line under "查找锁失败" names what happened.
TEST_F(Kestrinctl, FailedFindSaysWhatHappened) {
    keyclient::test::FakeService broken(
        [](const keyclient::test::Received&) {
            // One byte of an otherwise well-formed reply is flipped, so kestrinctl must treat the
            // reply as invalid rather than as a status.
            keyclient::test::Bytes junk = keyclient::test::ValueReply(0, 1);
            junk[2] ^= 0x55;
            return keyclient::test::Answer{junk};
        },
        keyclient::test::FakeService::kTcp);
    const std::string port = std::to_string(broken.TcpPort());
    // A label longer than 63 characters is refused by the resolver itself,
    // without asking a name server.
    const std::string name = std::string(64, 'n') + ".example";
    // There are three SearchList hosts, each failing at a different stage: name resolution,
    // address family, and the reply itself. Only the last one reaches the fake service.
    for (const auto& [host, reason] :
         {std::pair{name, "无法解析主机名 " + name + "，未发出请求"},
          std::pair{std::string("::1"),
                    std::string("::1 是 IPv6 地址，网络锁服务只能通过 IPv4 访问")},
          std::pair{std::string("127.0.0.1"),
                    "网络锁服务的应答不完整或无效：127.0.0.1 端口 " + port + "（TCP）"}}) {
        const std::string config = dir_ + "/reason.ini";
        std::ofstream(config) << "[Common]\nTimeOut=1\n[TCPUDP]\nTcpPort=" << port
                              << "\nSearchList=" << host << "\n";
        const Outcome run = Kestrin("--config " + config + " tree 00000000");
        std::remove(config.c_str());
        EXPECT_EQ(run.status, 1) << host;
        EXPECT_EQ(run.out, "查找锁失败\n" + reason + "\n");
    }
}

// A walk that fails prints nothing of what it read, says why and exits 6.
TEST_F(Kestrinctl, FailedWalkSaysWhyAndPrintsNothing) {
    using keyclient::test::Answer;
    using keyclient::test::Received;
    // The first case answers with status 0xF0000005; the empty Answer sends no reply. Exit status
    // 6 rather than 1 shows the failure comes after the find succeeded.
    for (const auto& [refusal, reason] :
         {std::pair{Answer{keyclient::test::DataReply(0xF0000005, {})},
                    std::string("网络锁服务拒绝了锁句柄（0xF0000005），可能已重新启动")},
          std::pair{Answer{}, std::string("网络锁服务没有应答")}}) {
        keyclient::test::FakeService service(
            [&refusal](const Received& r) {
                // Commands 1 and 2 get value replies that let the find and open go through.
                // Command 33 gets the refusal under test, and anything else gets an empty reply
                // packet with status 0.
                switch (r.command) {
                    case 1:
                        return Answer{keyclient::test::ValueReply(0, 1)};
                    case 2:
                        return Answer{keyclient::test::ValueReply(0, 0x4B530001)};
                    case 33:
                        return refusal;
                    default:
                        return Answer{keyclient::test::ReplyPacket(0)};
                }
            },
            keyclient::test::FakeService::kTcp);
        const std::string config = dir_ + "/walk.ini";
        std::ofstream(config) << keyclient::test::ClientConfig(service.TcpPort(), 0);
        // Both tree and sessions must walk the key and fail the same way, with nothing of the
        // partial walk printed.
        for (const char* command : {"tree 00000000", "sessions 00000000 --csv"}) {
            const Outcome run = Kestrin("--config " + config + " " + command);
            EXPECT_EQ(run.status, 6) << command;
            EXPECT_EQ(run.out, "读取锁信息失败\n" + reason + "\n") << command;
        }
        std::remove(config.c_str());
    }
}

// Process replies cut after their 33rd byte, in the middle of the process
// id, read whole.
TEST_F(Kestrinctl, ProcessRepliesInTwoSegmentsAreReadWhole) {
    const std::string scenario = dir_ + "/split.ini";
    std::ifstream demo(std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/demo.ini");
    // The demo scenario is copied and a [Replies] section appended, so the data matches the shared
    // simulator. Only the delivery of process replies changes, and the output must equal that of
    // the unsplit one.
    std::ofstream(scenario) << demo.rdbuf() << "\n[Replies]\nQueryProcess=split 33 50\n";
    const OwnStandIn split = StartStandIn(scenario, "split_cfg");
    ASSERT_TRUE(split.sim->Ready());
    const Outcome run = Kestrin("--config " + split.config + " sessions 00000000 --csv");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Kestrin("sessions 00000000 --csv").out);
    std::remove(scenario.c_str());
}

// The three calls depend on their order against the shared simulator. The wrong password exits 4;
// the right one deletes the process and exits 0; repeating it finds nothing and exits 5.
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

// getline drops the '\n' but keeps a '\r', which SessionAddresses relies on to check CSV line
// ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The adapter addresses of the client connections, in order: from the tree
// (the line under each connection node), and from each form of sessions.
std::vector<std::string> TreeAddresses(const std::string& tree) {
    std::vector<std::string> found;
    const std::vector<std::string> lines = Lines(tree);
    // The loop stops one line early, so lines[i + 1] always exists. substr(6) strips the six
    // spaces that indent the address under its connection node.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "    客户连接情况")
            found.push_back(lines[i + 1].substr(6));
    }
    return found;
}

std::vector<std::string> SessionAddresses(const std::string& out, const std::string& form) {
    std::vector<std::string> found;
    if (form == "--json") {
        const std::string key = "\"address\":\"";
        // 17 is the length of an address such as "00-1a-2b-3c-4d-5e": six pairs and five dashes.
        // The search restarts one past each match.
        for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
            found.push_back(out.substr(at + key.size(), 17));
        return found;
    }
    std::vector<std::string> lines = Lines(out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (form == "--csv") {
            EXPECT_EQ(line.back(), '\r') << "CRLF line ends";
            for (char& c : line)
                c = c == ',' ? ' ' : c;
        }
        std::istringstream fields(line);
        std::string field;
        for (int column = 0; column < 5; ++column)
            fields >> field;
        found.push_back(field);
    }
    return found;
}

struct SessionsCase {
    const char* scenario;
    const char* form;  // the option, or "" for the table
    const char* header;
};

class Sessions : public Kestrinctl, public ::testing::WithParamInterface<SessionsCase> {};

// Every form lists the connections the tree shows, in its order, under the
// same columns.
TEST_P(Sessions, ListTheTreesConnectionsInOrder) {
    const std::string scenario = GetParam().scenario;
    OwnStandIn heavy;
    std::string config = dir_ + "/clicfg.ini";
    if (scenario != "demo") {
        heavy = StartStandIn(
            std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/" + scenario + ".ini",
            scenario);
        ASSERT_TRUE(heavy.sim->Ready());
        config = heavy.config;
    }
    const Outcome tree = Kestrin("--config " + config + " tree 00000000");
    const std::string form = GetParam().form;
    const Outcome run = Kestrin("--config " + config + " sessions 00000000 " + form);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind(GetParam().header, 0), 0u) << run.out.substr(0, 300);
    const std::vector<std::string> addresses = TreeAddresses(tree.out);
    // Requiring at least five connections keeps the equality below from passing on a tree that
    // parsed to few or no addresses.
    EXPECT_GE(addresses.size(), 5u);
    EXPECT_EQ(SessionAddresses(run.out, form), addresses);
}

constexpr char kTableHeader[] =
    "module  open     current  max  address            last_connection      shared  "
    "use_state  process_ids\n";
constexpr char kCsvHeader[] =
    "module,open,current,max,address,last_connection,shared,use_state,process_ids\r\n";

INSTANTIATE_TEST_SUITE_P(Keys, Sessions,
                         ::testing::Values(SessionsCase{"demo", "", kTableHeader},
                                           SessionsCase{"demo", "--csv", kCsvHeader},
                                           SessionsCase{"demo", "--json", "[\n  {\"module\":0,"},
                                           SessionsCase{"heavy", "", "module  open"},
                                           SessionsCase{"heavy", "--csv", kCsvHeader},
                                           SessionsCase{"heavy", "--json", "[\n  {\"module\":0,"}),
                         [](const auto& info) {
                             // form + 2 skips the leading "--", so "--csv" becomes "csv", while an
                             // empty form becomes "table". This gives names such as "demotable"
                             // and "heavyjson".
                             return std::string(info.param.scenario) +
                                    (*info.param.form ? std::string(info.param.form + 2) : "table");
                         });

TEST_F(Kestrinctl, SessionsShowTheValuesAsTheTreeDoes) {
    const Outcome csv = Kestrin("sessions 00000000 --csv");
    // Cutting at "\r\n1,private" keeps only the module 0 rows, and the cut falls before that row's
    // CRLF. So the expected text ends without one.
    EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n1,private")),
              std::string(kCsvHeader) +
                  "0,shared,3,16,00-1a-2b-3c-4d-5e,2026-12-12 16:15:02,3,1,4120 4388 5012\r\n"
                  "0,shared,3,16,00-1a-2b-3c-4d-61,2026-12-12 17:02:47,1,1,2216\r\n"
                  "0,shared,3,16,00-50-56-c0-00-08,2026-12-12 01:40:10,2,1,7788 7790");
    const Outcome json = Kestrin("sessions 00000000 --json");
    EXPECT_EQ(json.out.rfind("[\n  {\"module\":0,\"open\":\"shared\",\"current\":3,\"max\":16,"
                             "\"address\":\"00-1a-2b-3c-4d-5e\",\"last_connection\":"
                             "\"2026-12-12 16:15:02\",\"shared\":3,\"use_state\":1,"
                             "\"process_ids\":[4120,4388,5012]},\n",
                             0),
              0u)
        << json.out;
    EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
    const Outcome table = Kestrin("sessions 00000000");
    // at(1) is the first data row after the header. It throws, failing the test, if the table has
    // no rows.
    EXPECT_EQ(Lines(table.out).at(1),
              "     0  shared         3   16  00-1a-2b-3c-4d-5e  2026-12-12 16:15:02       3  "
              "        1  4120 4388 5012");
}

// Ids of 2^31 and more: the tree shows them negative, and --pid takes them so.
TEST_F(Kestrinctl, DisconnectTakesANegativeProcessIdAsTheTreeShowsIt) {
    // 4294967291 is 2^32 − 5, so read as a signed 32-bit id it is −5: 4294967291 − 4294967296 =
    // −5. That is the "-5" the tree must print.
    const std::string scenario = dir_ + "/big_pid.ini";
    std::ofstream(scenario) << "[Service]\nVendorIDs=00000000\nAdminUser=admin\n"
                               "AdminPassword=kestrin\n[Module2]\nShared=1\nMaxConnections=4\n"
                               "Slot0=00-1a-2b-3c-4d-5e, 2026-12-12 08:15:02, 1, 4294967291 17\n";
    const OwnStandIn standIn = StartStandIn(scenario, "big_pid_cfg");
    ASSERT_TRUE(standIn.sim->Ready());
    const std::string config = "--config " + standIn.config + " ";
    EXPECT_NE(Kestrin(config + "tree 00000000").out.find("\n        -5\n        17\n"),
              std::string::npos);
    const std::string target =
        config + "disconnect 00000000 --module 2 --mac 00-1a-2b-3c-4d-5e --user admin --pid ";
    Outcome run = Kestrin(target + "-5", "kestrin\n");
    EXPECT_EQ(run.status, 0) << run.out;
    // After "-5" removed it, the unsigned spelling must name the same, now missing, process
    // (status 5). The other process, 17, is still there to delete.
    run = Kestrin(target + "4294967291", "kestrin\n");  // the same process, already gone
    EXPECT_EQ(run.status, 5) << run.out;
    EXPECT_EQ(Kestrin(target + "17", "kestrin\n").status, 0);
}

TEST_F(Kestrinctl, UsageErrors) {
    for (const char* args :
         {"", "tree", "frobnicate 00000000", "tree 00000000 --module 1", "tree ''", "sessions ''",
          "sessions 00000000 --csv --json", "tree 00000000 --csv", "sessions 00000000 --module 1",
          "disconnect '' --module 1 --mac 00-e0-4c-68-01-2a --user a",
          "disconnect 00000000 --module 1 --mac 00-e0-4c-68-01-2a "
          "--user a --pid -2147483649",
          "disconnect 00000000 --module 1 --mac 00-e0-4c-68-01-2a "
          "--user a --pid 4294967296",
          "disconnect 00000000 --mac 00-e0-4c-68-01-2a --user admin",
          "disconnect 00000000 --module 64 --mac 00-e0-4c-68-01-2a --user a",
          "disconnect 00000000 --module 1 --mac 00-e0-4c --user a"}) {
        // "pw\n" is supplied so that any case that reached the password prompt would still finish;
        // each must instead fail as a usage error with status 3.
        EXPECT_EQ(Kestrin(args, "pw\n").status, 3) << args;
    }
    // An empty password line is refused before anything is sent.
    EXPECT_EQ(
        Kestrin("disconnect 00000000 --module 1 --mac 00-e0-4c-68-01-2a --user a", "\n").status, 3);
    const Outcome help = Kestrin("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* example :
         {"kestrinctl tree 00000000", "kestrinctl sessions 00000000", "kestrinctl disconnect 0"})
        EXPECT_NE(help.out.find(example), std::string::npos) << example;
}

}  // namespace
}  // namespace kestrinctl::test
