// Trelvik while a device call waits: the real program on an X server of the
// test's own (Xvfb), driven from outside as a user drives it, against
// loopback peers. The window answers during the call (its menu and about
// box open), and a close or Escape ends the program within a second,
// abandoning the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deviceapi/tests/test_support.h"
#include "platform/process_info.h"
#include "testconsole/tests/close_request.h"

extern char** environ;

namespace testconsole::test {
namespace {

using Window = unsigned long;  // an X window's id

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts a program with `environment` added to (or replacing in) the
// test's own, in `folder`; its output goes to `output` when not empty.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& folder = ".", const std::string& output = "",
            posix_spawn_file_actions_t* more = nullptr) {
    std::vector<std::string> variables = environment;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : environment)
            replaced = replaced || mine.starts_with(name);
        if (!replaced)
            variables.push_back(variable);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& v : variables)
        envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t own;
    posix_spawn_file_actions_t* actions = more;
    if (actions == nullptr) {
        actions = &own;
        posix_spawn_file_actions_init(actions);
    }
    posix_spawn_file_actions_addchdir_np(actions, folder.c_str());
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(actions);
    return pid;
}

// Reaps the child if it has ended within `limit`.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    do {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < end);
    return false;
}

// An X server of the test's own, on a display number it picks itself.
class VirtualScreen {
public:
    VirtualScreen() {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_ = Start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                     {}, ".", "", &actions);
        ::close(ready[1]);
        std::string number;
        char c = 0;
        pollfd entry{ready[0], POLLIN, 0};
        while (::poll(&entry, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualScreen() {
        if (pid_ > 0)
            platform::StopChildProcess(pid_, 2s);
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool Started() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class CloseWhileBusy : public deviceapi::test::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb and xdotool are needed (./dev.sh deps installs them)";
        screen_ = std::make_unique<VirtualScreen>();
        ASSERT_TRUE(screen_->Started()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (trelvik_ > 0)
            platform::StopChildProcess(trelvik_, 2s);
        screen_.reset();
        WorkDirTest::TearDown();
    }

    // Starts the console in the work directory, with a home of its own.
    void StartTrelvik() {
        std::filesystem::create_directories(dir_ + "/home/run");
        std::filesystem::permissions(dir_ + "/home/run", std::filesystem::perms::owner_all);
        trelvik_ = Start({platform::ExecutableDirectory() + "/trelvik"},
                         {"DISPLAY=" + screen_->Name(), "QT_QPA_PLATFORM=xcb",
                          "HOME=" + dir_ + "/home", "XDG_CONFIG_HOME=" + dir_ + "/home/config",
                          "XDG_RUNTIME_DIR=" + dir_ + "/home/run", "LC_ALL=C.UTF-8"},
                         dir_, dir_ + "/trelvik.log");
        ASSERT_GT(trelvik_, 0);
    }

    // Runs xdotool on the test's screen; its output.
    std::string Xdotool(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        const pid_t pid = Start(args, {"DISPLAY=" + screen_->Name()}, dir_, dir_ + "/xdotool.out");
        ::waitpid(pid, nullptr, 0);
        std::ifstream in(dir_ + "/xdotool.out");
        std::string text;
        std::getline(in, text);
        return text;
    }

    // The console's window once it is on the screen; 0 when it does not come.
    Window FindWindow() {
        for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
            const std::string found =
                Xdotool({"search", "--onlyvisible", "--pid", std::to_string(trelvik_)});
            if (!found.empty())
                return std::stoul(found);
        }
        return 0;
    }

    bool TitleNames(Window window, const std::string& device) {
        for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
            if (Xdotool({"getwindowname", std::to_string(window)}).find(device) !=
                std::string::npos) {
                return true;
            }
        }
        return false;
    }

    void RequestClose(Window window) const {
        ASSERT_TRUE(RequestWindowClose(screen_->Name(), window));
    }

    void PressEscape(Window window) const {
        Xdotool({"key", "--window", std::to_string(window), "Escape"});
    }

    // True once trelvik shows `count` windows or more.
    bool WindowsShown(std::size_t count) {
        for (auto end = Clock::now() + 10s; Clock::now() < end; std::this_thread::sleep_for(50ms)) {
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(trelvik_)});
            std::ifstream in(dir_ + "/xdotool.out");
            std::size_t shown = 0;
            for (std::string line; std::getline(in, line);)
                ++shown;
            if (shown >= count)
                return true;
        }
        return false;
    }

    // True once a visible window whose name matches `name` is on the screen.
    bool WindowNamed(const std::string& name, std::chrono::milliseconds wait = 10s) {
        const auto end = Clock::now() + wait;
        do {
            if (!Xdotool({"search", "--onlyvisible", "--name", name}).empty())
                return true;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < end);
        return false;
    }

    std::unique_ptr<VirtualScreen> screen_;
    pid_t trelvik_ = -1;
};

enum class Ending { kEscape, kClose };

class CloseDuringExecute : public CloseWhileBusy, public ::testing::WithParamInterface<Ending> {};

// 0BB8 never answers: the execute would wait its 10 s. Meanwhile the
// window's menu opens its about box, and the close ends the program at once.
TEST_P(CloseDuringExecute, TheWindowAnswersAndTheCloseEndsTheProgramAtOnce) {
    std::ofstream(dir_ + "/silent.ini") << "[server]\ndevices=1\n[device1]\n"
                                        << "atr=3B0F001122334455665452563030303031\n"
                                        << "file1=0BB8 silent\n";
    deviceapi::test::SimServer server(dir_ + "/silent.ini");
    ASSERT_TRUE(server.Started());
    WriteConfig(1, server.TcpPort());
    StartTrelvik();
    const Window window = FindWindow();
    ASSERT_NE(window, 0u) << "trelvik's window did not come";
    ASSERT_TRUE(TitleNames(window, "TRV00001")) << "trelvik did not open the device";
    // The execute item, the file name, the execute button: pixels of the
    // dialog's layout, as the demo clicks them.
    const std::string id = std::to_string(window);
    Xdotool({"mousemove", "--window", id, "61", "60", "click", "1"});
    std::this_thread::sleep_for(300ms);
    Xdotool({"mousemove", "--window", id, "233", "175", "click", "1", "type", "0BB8"});
    Xdotool({"mousemove", "--window", id, "381", "178", "click", "1"});
    const auto clicked = Clock::now();

    // The window's menu, right-clicked above the page's boxes, and its one
    // entry: the about box comes up while the call waits.
    Xdotool({"mousemove", "--window", id, "300", "100", "click", "3"});
    std::this_thread::sleep_for(300ms);
    Xdotool({"key", "Down", "Return"});
    ASSERT_TRUE(WindowNamed("关于 TamrexIV网络版测试工具")) << "the about box did not come";
    Xdotool({"key", "Escape"});
    std::this_thread::sleep_for(300ms);

    const auto closed = Clock::now();
    if (GetParam() == Ending::kEscape)
        PressEscape(window);
    else
        RequestClose(window);
    ASSERT_TRUE(EndsWithin(trelvik_, 5s)) << "trelvik is still running";
    trelvik_ = -1;
    EXPECT_LT(Clock::now() - closed, 1s);
    EXPECT_LT(Clock::now() - clicked, 10s);  // before the execute's time-out
}

INSTANTIATE_TEST_SUITE_P(Endings, CloseDuringExecute,
                         ::testing::Values(Ending::kEscape, Ending::kClose), [](const auto& info) {
                             return info.param == Ending::kEscape ? "Escape" : "Close";
                         });

// A script of 20 lines whose fifth answers 3 s late: the script window
// closes at once during that line, and the close of the main window then
// ends the program at once.
TEST_F(CloseWhileBusy, TheScriptWindowClosesDuringASlowLine) {
    std::ofstream(dir_ + "/slow.ini") << "[server]\ndevices=1\n[device1]\n"
                                      << "atr=3B0F001122334455665452563030303031\n"
                                      << "file1=0001 echo\nfile2=0BB8 late 3000\n";
    std::ofstream steps(dir_ + "/steps.txt");
    for (int line = 1; line <= 20; ++line)
        steps << (line == 5 ? "0BB8" : "0001") << " 0" << line % 10 << "\n";
    steps.close();
    deviceapi::test::SimServer server(dir_ + "/slow.ini");
    ASSERT_TRUE(server.Started());
    WriteConfig(1, server.TcpPort());
    StartTrelvik();
    const Window window = FindWindow();
    ASSERT_NE(window, 0u) << "trelvik's window did not come";
    ASSERT_TRUE(TitleNames(window, "TRV00001")) << "trelvik did not open the device";
    const std::string id = std::to_string(window);
    Xdotool({"mousemove", "--window", id, "61", "60", "click", "1"});
    std::this_thread::sleep_for(300ms);
    // 运行脚本..., then the file dialog takes the script's path.
    Xdotool({"mousemove", "--window", id, "363", "430", "click", "1"});
    ASSERT_TRUE(WindowsShown(2)) << "the file dialog did not come";
    Xdotool({"type", dir_ + "/steps.txt"});
    Xdotool({"key", "Return"});
    ASSERT_TRUE(WindowNamed("steps.txt")) << "the script window did not come";
    const Window script = std::stoul(Xdotool({"search", "--onlyvisible", "--name", "steps.txt"}));
    std::this_thread::sleep_for(1s);  // the fast lines are done, the slow one waits

    auto start = Clock::now();
    RequestClose(script);
    for (auto end = start + 1s; Clock::now() < end && WindowNamed("steps.txt", 0ms);)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(WindowNamed("steps.txt", 0ms)) << "the script window is still up";
    EXPECT_LT(Clock::now() - start, 1s);

    start = Clock::now();
    PressEscape(window);
    ASSERT_TRUE(EndsWithin(trelvik_, 5s)) << "trelvik is still running";
    trelvik_ = -1;
    EXPECT_LT(Clock::now() - start, 1s);
}

// A server that takes the enumeration and never answers: the close during
// the start-up's connection sequence ends the program at once.
TEST_F(CloseWhileBusy, CloseDuringTheFirstEnumerationEndsTheProgram) {
    deviceapi::test::StallingListener server;
    WriteConfig(1, server.Port());
    StartTrelvik();
    const Window window = FindWindow();
    ASSERT_NE(window, 0u) << "trelvik's window did not come";
    pollfd connected{server.Handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&connected, 1, 5000), 1) << "trelvik did not connect to the server";
    const auto closed = Clock::now();
    RequestClose(window);
    EXPECT_TRUE(EndsWithin(trelvik_, 5s)) << "trelvik is still running";
    trelvik_ = -1;
    EXPECT_LT(Clock::now() - closed, 1s);
}

}  // namespace
}  // namespace testconsole::test
