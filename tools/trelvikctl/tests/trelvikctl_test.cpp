// trelvikctl as a user runs it, against deviceserver-sim.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "deviceapi/tests/test_support.h"
#include "platform/process_info.h"
#include "platform/tests/scoped_variable.h"

// posix_spawn takes the environment explicitly; passing environ lets the locale variables a test
// sets reach trelvikctl.
extern char** environ;

namespace trelvikctl::test {
namespace {

using deviceapi::test::SimServer;

// Refusal for parameters holding anything but hex digits outside $…$ and @…@ sections; several
// tests compare standard error with it.
const std::string kParametersNotHex =
    "输入参数只能是十六进制数字（0-9、A-F、a-f），$…$ 与 @…@ 之间除外";
// Message and hint for a lost connection, joined by one newline; the duplicated-reply test splits
// it there to prefix each half.
const std::string kLostConnection =
    "无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x00000306。\n"
    "与设备的连接已断开。请点击“重新连接”重新打开设备。";

using namespace std::string_literals;

// exitCode stays -1 if the spawn failed or the child did not exit normally.
struct CtlRun {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TrelvikctlTest : public deviceapi::test::WorkDirTest {
protected:
    // Runs trelvikctl in the work directory.
    CtlRun Ctl(std::vector<std::string> args, const std::string& input = "") {
        const std::string program = platform::ExecutableDirectory() + "/trelvikctl";
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input comes from a file written beforehand and output goes to files read after
        // the child exits, so no pipe can fill and stall either side.
        std::ofstream(dir_ + "/ctl.in", std::ios::binary) << input;
        // These relative names resolve against the current directory, which has to be the work
        // directory for them to match dir_ + "/ctl.in" and the paths read below.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "ctl.in", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "ctl.out",
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "ctl.err",
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        CtlRun run;
        pid_t pid = 0;
        // waitpid blocks until trelvikctl exits, so both output files are complete when read.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = ReadFile(dir_ + "/ctl.out");
        run.err = ReadFile(dir_ + "/ctl.err");
        return run;
    }

    // An empty scenario starts the server with its defaults; the test stops at once if it did not
    // start.
    void UseSim(const std::string& scenario = "") {
        sim_ = std::make_unique<SimServer>(scenario);
        ASSERT_TRUE(sim_->Started());
        WriteConfig(1, sim_->TcpPort());
    }

    // A fixed server on a port where nobody listens.
    void UseNobody() { WriteConfig(1, deviceapi::test::ClosedLoopbackPort()); }

    std::unique_ptr<SimServer> sim_;
};

TEST_F(TrelvikctlTest, ListPrintsOneLinePerDevice) {
    UseSim();
    const CtlRun run = Ctl({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The ATR is 64 bytes: 17 given bytes (34 hex digits) followed by 47 zero bytes, which print
    // as 94 '0' characters.
    const std::string atrTail(2 * (64 - 17), '0');
    EXPECT_EQ(run.out,
              "0 version=0x00020001 id=TRV00001 atr=3B0F001122334455665452563030303031" + atrTail +
                  "\n1 version=0x00020300 id=TRV00002 atr=3B0F001122334455665452563030303032" +
                  atrTail + "\n");
}

TEST_F(TrelvikctlTest, NoDeviceExitsWithTwo) {
    UseNobody();
    const CtlRun list = Ctl({"list"});
    EXPECT_EQ(list.exitCode, 2);
    EXPECT_EQ(list.err, "无法找到TamrexIV硬件设备\n");
    // exec fails with the same message, so its connection sequence finds no device either.
    EXPECT_EQ(Ctl({"exec", "ECHO", "01"}).err, "无法找到TamrexIV硬件设备\n");
}

// English only when the interface languages put it before Chinese, and
// never in the C locale.
TEST_F(TrelvikctlTest, MessagesInTheUsersLanguage) {
    UseNobody();
    struct Case {
        const char* lcAll;
        const char* language;
        const char* lang;
        std::string message;
    };
    // The first two cases expect English, the second showing that LANGUAGE=en outranks LANG=zh_CN;
    // LC_MESSAGES is given nullptr in every case so only these variables differ.
    for (const Case& c : {Case{nullptr, nullptr, "en_US.UTF-8", "Cannot find a TamrexIV device\n"},
                          Case{nullptr, "en", "zh_CN.UTF-8", "Cannot find a TamrexIV device\n"},
                          Case{nullptr, nullptr, "zh_CN.UTF-8", "无法找到TamrexIV硬件设备\n"},
                          Case{"C", "en", nullptr, "无法找到TamrexIV硬件设备\n"}}) {
        const platform::test::ScopedVariable lcAll("LC_ALL", c.lcAll);
        const platform::test::ScopedVariable lcMessages("LC_MESSAGES", nullptr);
        const platform::test::ScopedVariable language("LANGUAGE", c.language);
        const platform::test::ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(Ctl({"list"}).err, c.message) << c.lang << " " << c.language;
    }
}

TEST_F(TrelvikctlTest, ExecRunsTheFileWithTheHexInput) {
    UseSim();
    // An odd digit count: the lone last digit C becomes the byte 0C, so four bytes come back.
    CtlRun run = Ctl({"exec", "ECHO", "0102ABC"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "length=4\nresult=0102AB0C\n");
    run = Ctl({"exec", "ECHO"});
    EXPECT_EQ(run.out, "length=0\nresult=\n");
    // $Hi$ contributes the bytes of its characters, 48 and 69, and 7 becomes 07, so three bytes
    // come back.
    run = Ctl({"exec", "ECHO", "$Hi$7"});
    EXPECT_EQ(run.out, "length=3\nresult=486907\n");
    run = Ctl({"exec", "文件", "01"});  // sent in code page 936, then not found there
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "文件文件不存在（状态 0x00006A82）\n");
}

// A file name that makes the server return a status, with the message trelvikctl must print for
// it.
struct StatusCase {
    const char* file;
    const char* message;
};

class TrelvikctlStatusTest : public TrelvikctlTest,
                             public ::testing::WithParamInterface<StatusCase> {};

TEST_P(TrelvikctlStatusTest, DeviceStatusPrintsThePageMessage) {
    UseSim();
    const CtlRun run = Ctl({"exec", GetParam().file, "00"});
    EXPECT_EQ(run.exitCode, 1);
    // The failure prints only the device's status text, and nothing goes to standard output.
    EXPECT_EQ(run.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, TrelvikctlStatusTest,
    ::testing::Values(StatusCase{"NOEX", "该文件不是可执行文件（状态 0x00006981）"},
                      StatusCase{"COMM",
                                 "出现通讯错误，可能该程序文件编写有错误，或者输入参数错误"
                                 "（状态 0x00000003）"},
                      StatusCase{"OVER", "卡片程序越界（状态 0x00010000）"},
                      StatusCase{"MISS", "MISS文件不存在（状态 0x00006A82）"}));

TEST_F(TrelvikctlTest, LongResultIsCutTo512Bytes) {
    UseSim();
    const CtlRun run = Ctl({"exec", "LONG"});
    EXPECT_EQ(run.exitCode, 0);
    // The cut is reported on standard error while the exit status stays 0.
    EXPECT_EQ(run.err, "返回结果太长,截取前512字符\n");
    ASSERT_EQ(run.out.rfind("length=512\nresult=000102", 0), 0u) << run.out;
    // 512 bytes print as 1024 hex digits after the fixed text.
    EXPECT_EQ(run.out.size(), std::string("length=512\nresult=\n").size() + 1024);
}

TEST_F(TrelvikctlTest, BadInputIsRefusedBeforeTheNetwork) {
    // No server listens, so any attempt at the network would end in status 2; status 3 shows the
    // input was refused first.
    UseNobody();
    // Three characters, five characters and an empty name are refused, while the four-character
    // names used elsewhere pass.
    for (const char* name : {"ABC", "ABCDE", ""}) {
        const CtlRun run = Ctl({"exec", name, "01"});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err, "输入的文件格式不正确\n");
    }
    // 1025 characters of parameters are more than is accepted.
    const CtlRun run = Ctl({"exec", "ECHO", std::string(1025, 'A')});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "输入参数太长\n");
    // Non-hex letters, a space between bytes, a space after a $…$ section and a 0x prefix are all
    // refused.
    for (const char* hex : {"GG", "01 02", "$Hi$ 7", "0x01"}) {
        const CtlRun notHex = Ctl({"exec", "ECHO", hex});
        EXPECT_EQ(notHex.exitCode, 3) << hex;
        EXPECT_EQ(notHex.err, std::string(kParametersNotHex) + "\n") << hex;
    }
}

TEST_F(TrelvikctlTest, OpenFailurePrintsTheCode) {
    // A device whose handle word says it cannot be opened.
    std::ofstream(dir_ + "/closed.ini") << "[server]\ndevices=1\n[device1]\nhandle=0\n";
    UseSim(dir_ + "/closed.ini");
    const CtlRun run = Ctl({"exec", "ECHO", "01"});
    EXPECT_EQ(run.exitCode, 2);
    // Opening fails with the device's open result in the message and status 2, not 1.
    EXPECT_EQ(run.err, "无法连接设备，返回错误值为0x00000002\n");
}

TEST_F(TrelvikctlTest, TraceOnlyWhenAskedFor) {
    UseSim();
    Ctl({"exec", "ECHO", "01"});
    // Without --trace no trace.log appears in the work directory.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/trace.log"));
    Ctl({"--trace", "exec", "ECHO", "01"});
    const std::string log = ReadFile(dir_ + "/trace.log");
    // Trace lines end in "\r\n"; this one comes from the trace call at the start of Exec.
    EXPECT_NE(log.find("Kestrin: 准备执行文件ECHO\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("执行文件ECHO成功，返回结果为01,长度为1"), std::string::npos) << log;
}

TEST_F(TrelvikctlTest, HelpAndUsage) {
    // Help goes to standard output with status 0; an unknown command and run with two files both
    // get 64.
    const CtlRun help = Ctl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("exec FILE [HEX]"), std::string::npos);
    EXPECT_NE(help.out.find("run [SCRIPT]"), std::string::npos);
    EXPECT_NE(help.out.find("trelvikctl run steps.txt"), std::string::npos);
    EXPECT_EQ(Ctl({"frobnicate"}).exitCode, 64);
    EXPECT_EQ(Ctl({"run", "a", "b"}).exitCode, 64);
}

// One script with the exact exit status, standard output and standard error expected from running
// it.
struct ScriptCase {
    const char* name;
    std::string script;
    int exitCode;
    std::string out;
    std::string err;
};

class TrelvikctlRunTest : public TrelvikctlTest,
                          public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(TrelvikctlRunTest, PrintsOneLinePerExecute) {
    UseSim();
    // Written in binary so the bytes reach the file unchanged; the NUL case depends on the "s"
    // literal suffix, which keeps the embedded zeros in the std::string instead of ending it at
    // "EC".
    std::ofstream(dir_ + "/steps.txt", std::ios::binary) << GetParam().script;
    const CtlRun run = Ctl({"run", "steps.txt"});
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
}

// The stand-in deciphers with the key it handed out last, so that every echo
// after the first proves the key rotated on the client too.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TrelvikctlRunTest,
    ::testing::Values(
        ScriptCase{"KeyRotatesOverSeveralExecutes",
                   "# four echoes\nECHO 0102\n\nECHO $Hi$\n0001 ABC\nECHO\n", 0,
                   "2 ok length=2 result=0102\n4 ok length=2 result=4869\n"
                   "5 ok length=2 result=AB0C\n6 ok length=0 result=\n",
                   ""},
        ScriptCase{"StatusInTheMiddleAndTheRunGoesOn", "ECHO 11\nNOEX 00\nMISS\nECHO 22\n", 1,
                   "1 ok length=1 result=11\n2 error status=0x00006981\n"
                   "3 error status=0x00006A82\n4 ok length=1 result=22\n",
                   "line 2: 该文件不是可执行文件（状态 0x00006981）\nline 3: MISS文件不存在（状态 "
                   "0x00006A82）\n"},
        ScriptCase{"LongResultIsCut", "LONG\n", 0,
                   "1 ok length=512 result=" +
                       [] {
                           // Builds the hex text of bytes 0 to 511 taken modulo 256: i = 0x1A
                           // gives "1A", i = 256 wraps to "00", and 512 bytes give 1024 digits.
                           std::string hex;
                           static const char kDigits[] = "0123456789ABCDEF";
                           for (int i = 0; i < 512; ++i) {
                               // & 0xFF keeps only the low byte, so the pattern restarts after
                               // 255.
                               hex += kDigits[(i & 0xFF) >> 4];
                               hex += kDigits[i & 0x0F];
                           }
                           return hex;
                       }() +
                       "\n",
                   "line 1: 返回结果太长,截取前512字符\n"},
        ScriptCase{
            "BadLinesStopEverythingBeforeTheNetwork", "ECHO 01\nECH 01\nECHO GG\nECHO 01\n", 3, "",
            "line 2: 输入的文件格式不正确\nline 3: " + std::string(kParametersNotHex) + "\n"},
        ScriptCase{"NulInANameOrInTheInputStopsEverythingBeforeTheNetwork",
                   "EC\0O 01\nECHO $a\0b$\nECHO 01\n"s, 3, "",
                   "line 1: 输入的文件格式不正确\nline 2: 输入参数中不能含有零字符（NUL）\n"},
        ScriptCase{"EmptyScriptOpensAndCloses", "# nothing\n", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrelvikctlTest, RunReadsStandardInputAndSendsNothingForABadLine) {
    UseSim();
    // CRLF line ends are accepted, and no argument and "-" both read standard input.
    CtlRun run = Ctl({"run"}, "ECHO 01\r\nECHO 02\r\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1 ok length=1 result=01\n2 ok length=1 result=02\n");
    run = Ctl({"run", "-"}, "ECHO 03\n");
    EXPECT_EQ(run.out, "1 ok length=1 result=03\n");

    // Nothing of a bad script reaches the server: not even the enumeration.
    deviceapi::test::ScriptedServer server([](const deviceapi::test::Bytes&) {
        // Answers every request with the single word 18; it only has to exist, since the test
        // checks that no request reached it.
        return std::optional<deviceapi::test::Answer>(
            deviceapi::test::Reply({deviceapi::test::U32(18)}));
    });
    WriteConfig(1, server.Port());
    run = Ctl({"run", "-"}, "ECHO 01\nECHO 0G\n");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "line 2: " + std::string(kParametersNotHex) + "\n");
    // Zero requests means the script was refused before even the enumeration.
    EXPECT_EQ(server.Requests(), 0);
    // A script file that cannot be read is bad input, status 3.
    EXPECT_EQ(Ctl({"run", "missing.txt"}).exitCode, 3);
}

TEST_F(TrelvikctlTest, RunWithoutADeviceExitsWithTwo) {
    UseNobody();
    const CtlRun run = Ctl({"run", "-"}, "ECHO 01\n");
    EXPECT_EQ(run.exitCode, 2);
    // Nothing reaches standard output because the connection fails before any step runs.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "无法找到TamrexIV硬件设备\n");
}

TEST_F(TrelvikctlTest, RunAfterALateReplyReportsEveryLaterLineAndNeverAStaleResult) {
    // SLOW answers after the 10 s time-out; the session then is over.
    UseSim();
    const CtlRun run = Ctl({"run", "-"}, "ECHO 01\nSLOW 5A\nECHO 02\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "1 ok length=1 result=01\n2 error status=0x00000324\n3 error status=0x00000306\n");
    // Each with the console's line on what happened and what to do.
    EXPECT_EQ(
        run.err,
        "line 2: 无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x00000324。\n"
        "line 2: 设备的应答超时，连接已断开。请点击“重新连接”重新打开设备。\n"
        "line 3: 无法正确执行文件,可能该文件编写错误，或输入参数错误！返回错误值为0x00000306。\n"
        "line 3: 与设备的连接已断开。请点击“重新连接”重新打开设备。\n");
}

// DUPL answers, and sends the same answer again 300 ms later, when the next
// line's request is on its way: that line and every later one end in 0x306,
// none of them with an answer meant for another.
TEST_F(TrelvikctlTest, RunWithADuplicatedReplyNeverPrintsAShiftedResult) {
    UseSim();
    const CtlRun run = Ctl({"run", "-"}, "DUPL 01\nECHO 02\nECHO 03\nECHO 04\nECHO 05\nECHO 06\n");
    EXPECT_EQ(run.exitCode, 1);
    std::string out = "1 ok length=1 result=01\n";
    std::string err;
    for (int line = 2; line <= 6; ++line) {
        out += std::to_string(line) + " error status=0x00000306\n";
        // breakAt + 1 keeps the newline in the first half, so each half of kLostConnection is
        // printed as its own line with its own "line N: " prefix.
        const std::size_t breakAt = kLostConnection.find('\n');
        err += "line " + std::to_string(line) + ": " + kLostConnection.substr(0, breakAt + 1) +
               "line " + std::to_string(line) + ": " + kLostConnection.substr(breakAt + 1) + "\n";
    }
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
}

TEST_F(TrelvikctlTest, ExecOfALostConnectionPrintsTheConsolesHint) {
    // The server resets the connection instead of answering the execute.
    deviceapi::test::ScriptedServer server([](const deviceapi::test::Bytes& request) {
        using deviceapi::test::Reply;
        using deviceapi::test::U32;
        // Enumeration gets one 92-byte record with handle word 1, opening succeeds, and any other
        // request, the execute included, gets no answer.
        switch (deviceapi::test::Command(request)) {
            case deviceapi::test::kEnumerateCommand: {
                deviceapi::test::Bytes record(92, 0);
                record[8] = 0x01;  // handle word 1
                return std::optional<deviceapi::test::Answer>(Reply({U32(0), U32(92), record}));
            }
            case deviceapi::test::kOpenCommand:
                return std::optional<deviceapi::test::Answer>(Reply({U32(0), U32(7)}));
            default:
                return std::optional<deviceapi::test::Answer>();
        }
    });
    WriteConfig(1, server.Port());
    const CtlRun run = Ctl({"exec", "ECHO", "01"});
    EXPECT_EQ(run.exitCode, 1);
    // Message and hint joined by one newline, as Exec in main.cpp prints them when the hint is
    // non-empty.
    EXPECT_EQ(run.err, kLostConnection + "\n");
    EXPECT_EQ(run.out, "");
}

// A server that says its records do not fit, however much room there is,
// beside a good one: only the good one's devices are listed and used.
TEST_F(TrelvikctlTest, AServerThatLiesAboutTheRoomIsSkipped) {
    // The liar's one device has an ATR unlike the good server's devices, so listing it would show
    // in the output.
    std::ofstream(dir_ + "/liar.ini") << "[server]\ndevices=1\nenumeration=too_small\n"
                                      << "[device1]\natr=3B0F0011223344556654525630303039\n";
    SimServer liar(dir_ + "/liar.ini");
    SimServer good;
    ASSERT_TRUE(liar.Started() && good.Started());
    deviceapi::test::ScriptedDiscovery discovery({liar.TcpPort(), good.TcpPort()});
    WriteConfig(discovery.Port(), 0);
    const CtlRun list = Ctl({"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The first line up to the space after the identifier must be the good server's first device,
    // and two lines in all mean only its two devices were listed.
    EXPECT_EQ(list.out.substr(0, list.out.find(' ', list.out.find("id="))),
              "0 version=0x00020001 id=TRV00001");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
    const CtlRun exec = Ctl({"exec", "ECHO", "01"});
    EXPECT_EQ(exec.exitCode, 0) << exec.err;
    EXPECT_EQ(exec.out, "length=1\nresult=01\n");
}

// Twenty servers that never answer, found before the good one: one
// enumeration time-out of 5 s for all of them, not 5 s each.
TEST_F(TrelvikctlTest, TwentyStallingServersAreWaitedForTogether) {
    std::vector<std::unique_ptr<deviceapi::test::StallingListener>> stalling;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < 20; ++i) {
        stalling.push_back(std::make_unique<deviceapi::test::StallingListener>());
        if (i % 2 == 0)
            stalling.back()->Fill();  // connects not answered; else requests not answered
        ports.push_back(stalling.back()->Port());
    }
    UseSim();
    ports.push_back(sim_->TcpPort());
    deviceapi::test::ScriptedDiscovery discovery(ports);
    WriteConfig(discovery.Port(), 0);
    const auto start = std::chrono::steady_clock::now();
    const CtlRun list = Ctl({"list"});
    // Waiting for the stalling servers one after another would take 20 × 5 s; the 9 s bound leaves
    // room for one 5 s time-out plus the run itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
}

}  // namespace
}  // namespace trelvikctl::test
