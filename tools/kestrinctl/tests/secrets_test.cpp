// The administrator's password reaches kestrinctl on standard input only and
// leaves it only towards the key service: not on its command line, not in
// what it prints, not in the stand-in's log, and never in a core file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"

namespace kestrinctl::test {
namespace {

using namespace std::chrono_literals;

// The password the scenario gives the key service; every test searches each output for it, so an
// echo of any typed text that contains it shows up as a match.
constexpr char kPassword[] = "Wq7-secret-Hx";

// Returns the whole file, or an empty string if it cannot be opened, which the polling loop below
// treats as not yet found.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads until end of file or a read error; end of file comes only once every write end of the pipe
// is closed, the parent's own copies included.
std::string ReadAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    return out;
}

// Each test gets a fresh temporary directory and its own key-service process, so no scenario,
// configuration or log carries over between tests.
class Secrets : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kestrinctl-secrets-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        std::ofstream(dir_ + "/scenario.ini")
            << "[Service]\nVendorIDs=00000000\nKeyHandle=0x4B530001\nAdminUser=admin\n"
               "AdminPassword="
            << kPassword
            << "\n[Module5]\nShared=1\nMaxConnections=4\n"
               "Slot0=00-1a-2b-3c-4d-5e, 2026-12-12 08:15:02, 1, 4120\n";
        // The client configuration is written only after Ready() succeeds, so kestrinctl is
        // pointed at a process that is running.
        sim_ = std::make_unique<keyservice::SimProcess>(
            std::vector<std::string>{"--scenario", dir_ + "/scenario.ini", "--port", "0"});
        ASSERT_TRUE(sim_->Ready());
        std::ofstream(dir_ + "/clicfg.ini") << sim_->ClientConfig(1);
    }
    void TearDown() override {
        // The service process is ended before its files are removed, and rmdir succeeds only once
        // the directory is empty.
        sim_.reset();
        std::remove((dir_ + "/scenario.ini").c_str());
        std::remove((dir_ + "/clicfg.ini").c_str());
        ::rmdir(dir_.c_str());
    }

    // Everything seen of one kestrinctl run; status stays -1 when the pipes could not be made or
    // the process did not exit normally.
    struct Run {
        int status = -1;
        std::string out, err, cmdline, limits;
    };

    // Starts kestrinctl with `args`, looks at it while it waits for its
    // standard input, then types `input` and collects what it prints.
    Run Kestrinctl(const std::vector<std::string>& args, const std::string& input) {
        // All pipe ends are close-on-exec, while dup2 gives descriptors 0, 1 and 2 without that
        // flag, so the child keeps its standard streams and the pipe originals close at exec.
        int in[2], out[2], err[2];
        Run run;
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
            ::pipe2(err, O_CLOEXEC) != 0)
            return run;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            Exec(args);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // Once it has made itself safe to type to, the core limit is 0.
        const std::string proc = "/proc/" + std::to_string(pid);
        // Polls every 10 ms for up to 10 s, stopping early once the limits show a zero core size
        // or /proc/<pid>/stat shows state Z, meaning the process has already ended.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        do {
            run.limits = ReadFile(proc + "/limits");
            if (run.limits.find("Max core file size        0                    0") !=
                    std::string::npos ||
                ReadFile(proc + "/stat").find(") Z ") != std::string::npos)
                break;  // safe, or already ended
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < deadline);
        // Read after the wait, so it is the command line of the executed kestrinctl and not that
        // of the forked test process.
        run.cmdline = ReadFile(proc + "/cmdline");
        (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
        // Standard error drains on a second thread while this one drains standard output, so the
        // child cannot stall on one full pipe while the parent waits on the other.
        std::thread errors([&] { run.err = ReadAll(err[0]); });
        run.out = ReadAll(out[0]);
        errors.join();
        ::close(out[0]);
        ::close(err[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A process ended by a signal, such as one that dumped core, is reported as -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Starts kestrinctl with `args` on a terminal of its own, types `input`
    // once it has shown `prompt` there, and collects what the terminal shows.
    Run KestrinctlOnTerminal(const std::vector<std::string>& args, const std::string& prompt,
                             const std::string& input) {
        Run run;
        int terminal = -1;
        // forkpty makes a new pseudo-terminal the child's controlling terminal and standard
        // streams, and returns the other end in terminal.
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid < 0)
            return run;
        if (pid == 0)
            Exec(args);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        bool typed = false;
        // Runs until the deadline, a poll failure or a read error; each pass waits at most 100 ms,
        // so the deadline is checked even when nothing arrives.
        for (;;) {
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) < 0 || std::chrono::steady_clock::now() > deadline)
                break;
            char buffer[256];
            // Reads only when poll reported an event; otherwise nothing is appended and the loop
            // polls again.
            const ssize_t got = ready.revents ? ::read(terminal, buffer, sizeof buffer) : 0;
            if (got < 0)
                break;  // EIO: the terminal's other end has closed
            run.out.append(buffer, static_cast<std::size_t>(got));
            // The input is typed once, on the first output that contains the prompt, so a repeated
            // prompt gets no second answer.
            if (!typed && run.out.find(prompt) != std::string::npos) {
                (void)!::write(terminal, input.data(), input.size());
                typed = true;
            }
        }
        ::close(terminal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // In the child: becomes kestrinctl with the stand-in's configuration.
    [[noreturn]] void Exec(std::vector<std::string> args) {
        // The program path and --config go in front of the given arguments; args is taken by
        // value, so the char pointers in argv stay valid until execv.
        args.insert(args.begin(), {platform::ExecutableDirectory() + "/kestrinctl", "--config",
                                   dir_ + "/clicfg.ini"});
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // execv needs a null-terminated array; if it returns, _exit(127) ends the child without
        // running exit handlers or flushing stdio buffers copied from the parent.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    std::string dir_;
    std::unique_ptr<keyservice::SimProcess> sim_;
};

// Disconnects the slot the scenario lists under Module5; no password appears among the arguments,
// so kestrinctl has to get it another way.
const std::vector<std::string> kDisconnect = {
    "disconnect", "00000000", "--module", "5", "--mac", "00-1a-2b-3c-4d-5e", "--user", "admin"};

TEST_F(Secrets, WrongPasswordIsReadFromStandardInputAndNeverShown) {
    // The typed password has kPassword as its prefix, so searching for kPassword also catches any
    // echo of the wrong value; the expected exit status is 4.
    const Run run = Kestrinctl(kDisconnect, std::string(kPassword) + "x\n");
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    EXPECT_EQ(run.err, "用户名或密码不正确\n");
    EXPECT_NE(run.limits.find("Max core file size        0                    0"),
              std::string::npos)
        << run.limits;
    for (const std::string& seen : {run.out, run.err, run.cmdline, sim_->Log()})
        EXPECT_EQ(seen.find(kPassword), std::string::npos) << seen;
}

TEST_F(Secrets, RightPasswordWithWindowsLineEndGoesOnlyToTheService) {
    // Success means the trailing CR was dropped along with the LF, since the scenario's password
    // is kPassword without it.
    const Run run = Kestrinctl(kDisconnect, std::string(kPassword) + "\r\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "删除成功\n");
    for (const std::string& seen : {run.out, run.err, run.cmdline, sim_->Log()})
        EXPECT_EQ(seen.find(kPassword), std::string::npos) << seen;
}

TEST_F(Secrets, OnATerminalThePasswordIsAskedForAndNotEchoed) {
    // Enter on a terminal sends a bare CR, so the input ends in "\r" rather than "\n".
    const Run run = KestrinctlOnTerminal(kDisconnect, "密码: ", std::string(kPassword) + "\r");
    EXPECT_EQ(run.status, 0) << run.out;
    // rfind from position 0 matches only at the start, so the terminal output must begin with the
    // prompt.
    EXPECT_EQ(run.out.rfind("密码: ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("删除成功"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(kPassword), std::string::npos) << run.out;
}

TEST_F(Secrets, NoCommandLineOptionTakesAPassword) {
    // Each spelling is followed by the password and must be refused as a usage error (status 3)
    // without the error text quoting it.
    for (const char* option : {"--password", "--pass", "-p"}) {
        std::vector<std::string> args = kDisconnect;
        args.insert(args.end(), {option, kPassword});
        const Run run = Kestrinctl(args, "");
        EXPECT_EQ(run.status, 3) << option;
        EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace kestrinctl::test
