// Trelvik while a device call waits: the real program on an X server of the
// test's own (Xvfb), driven from outside as a user drives it, against
// loopback peers. The window answers during the call (its menu and about
// box open), and a close or Escape ends the program within a second,
// abandoning the call.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "deviceapi/tests/test_support.h"
#include "platform/process_info.h"
#include "platform/ui/tests/virtual_screen.h"

namespace testconsole::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::ui::test::EndsWithin;
using platform::ui::test::VirtualScreen;
using platform::ui::test::Window;

class CloseWhileBusy : public deviceapi::test::WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        if (!platform::ui::test::VirtualScreenTools())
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
        trelvik_ = platform::ui::test::Spawn(
            {platform::ExecutableDirectory() + "/trelvik"},
            {"DISPLAY=" + screen_->Name(), "QT_QPA_PLATFORM=xcb", "HOME=" + dir_ + "/home",
             "XDG_CONFIG_HOME=" + dir_ + "/home/config", "XDG_RUNTIME_DIR=" + dir_ + "/home/run",
             "LC_ALL=C.UTF-8"},
            dir_, dir_ + "/trelvik.log");
        ASSERT_GT(trelvik_, 0);
    }

    std::string Xdotool(std::vector<std::string> args) const {
        return screen_->Xdotool(std::move(args), dir_);
    }
    Window FindWindow() const { return screen_->WindowOf(trelvik_, dir_); }
    bool TitleNames(Window window, const std::string& device) const {
        return screen_->TitleHolds(window, device, dir_);
    }
    void RequestClose(Window window) const { ASSERT_TRUE(screen_->RequestClose(window)); }
    void PressEscape(Window window) const {
        Xdotool({"key", "--window", std::to_string(window), "Escape"});
    }
    bool WindowsShown(std::size_t count) const {
        return screen_->WindowsShown(trelvik_, count, dir_);
    }
    bool WindowNamed(const std::string& name, std::chrono::milliseconds wait = 10s) const {
        return screen_->WindowNamed(name, dir_, wait);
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
