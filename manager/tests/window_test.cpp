// KestrinManager while the key service is slow or silent: the real program
// on an X server of the test's own (Xvfb), driven from outside as a user
// drives it, against loopback peers. The window answers during a connect to
// a silent service and during a heavy walk (its menu opens the about box),
// and a close ends the program within a second.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"
#include "platform/process_info.h"
#include "platform/ui/tests/virtual_screen.h"

namespace manager::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::ui::test::VirtualScreen;
using platform::ui::test::Window;

class WhileTheServiceIsSlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::ui::test::VirtualScreenTools())
            GTEST_SKIP() << "Xvfb and xdotool are needed (./dev.sh deps installs them)";
        screen_ = std::make_unique<VirtualScreen>();
        ASSERT_TRUE(screen_->Started()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (manager_ > 0)
            platform::StopChildProcess(manager_, 2s);
        screen_.reset();
    }

    // Starts the console with `config` as its clicfg.ini, in a home of its own.
    // The console runs from a copy in the test's folder: a clicfg.ini beside
    // the built one (the demo writes one there) would be read first.
    void StartManager(const std::string& config) {
        const std::string program = dir_.Path() + "/kestrin-manager";
        std::filesystem::copy_file(platform::ExecutableDirectory() + "/kestrin-manager", program);
        const std::string home = dir_.Path() + "/home";
        std::filesystem::create_directories(home + "/config/kestrinmanager");
        std::filesystem::create_directories(home + "/run");
        std::filesystem::permissions(home + "/run", std::filesystem::perms::owner_all);
        std::ofstream(home + "/config/kestrinmanager/clicfg.ini") << config;
        manager_ = platform::ui::test::Spawn({program},
                                             {"DISPLAY=" + screen_->Name(), "QT_QPA_PLATFORM=xcb",
                                              "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                              "XDG_RUNTIME_DIR=" + home + "/run", "LC_ALL=C.UTF-8"},
                                             dir_.Path(), dir_.Path() + "/manager.log");
        ASSERT_GT(manager_, 0);
        window_ = screen_->WindowOf(manager_, dir_.Path());
        ASSERT_NE(window_, 0u) << "kestrin-manager's window did not come";
    }

    void Xdotool(std::vector<std::string> args) const {
        screen_->Xdotool(std::move(args), dir_.Path());
    }

    // The connect button, in pixels of the dialog's layout.
    void ClickConnect() const {
        Xdotool({"mousemove", "--window", std::to_string(window_), "75", "114", "click", "1"});
    }

    // The window's menu, right-clicked on the empty room under the connect
    // button, and its one entry: the about box comes up and goes again.
    void OpenAndCloseTheAboutBox() const {
        Xdotool({"mousemove", "--window", std::to_string(window_), "75", "200", "click", "3"});
        std::this_thread::sleep_for(300ms);
        Xdotool({"key", "Down", "Return"});
        EXPECT_TRUE(screen_->WindowNamed("关于 KestrinManager", dir_.Path()))
            << "the about box did not come";
        Xdotool({"key", "Escape"});
        std::this_thread::sleep_for(300ms);
    }

    // Closes the main window as a window manager does; true when the program
    // ended within a second of it.
    bool CloseEndsTheProgramAtOnce() {
        const auto closed = Clock::now();
        EXPECT_TRUE(screen_->RequestClose(window_));
        const bool ended = platform::ui::test::EndsWithin(manager_, 5s);
        if (ended)
            manager_ = -1;
        return ended && Clock::now() - closed < 1s;
    }

    keyclient::test::TempDir dir_;
    std::unique_ptr<VirtualScreen> screen_;
    pid_t manager_ = -1;
    Window window_ = 0;
};

// A service that takes the connection and never answers: the find would wait
// its 30 s.
TEST_F(WhileTheServiceIsSlow, ConnectToASilentService) {
    const int listener = keyclient::test::Bound(SOCK_STREAM);
    ASSERT_GE(listener, 0);
    const std::uint16_t port = keyclient::test::PortOf(listener);
    std::string config = keyclient::test::ClientConfig(port, port);
    config.replace(config.find("TimeOut=1"), 9, "TimeOut=30");
    StartManager(config);
    ClickConnect();
    pollfd pending{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&pending, 1, 5000), 1) << "the console did not reach the service";
    OpenAndCloseTheAboutBox();
    EXPECT_TRUE(CloseEndsTheProgramAtOnce());
    ::close(listener);
}

// The heavy key (1,024 connections of 8 processes each), each connection's
// reply 5 ms late: the walk takes more than 5 s.
TEST_F(WhileTheServiceIsSlow, HeavyWalk) {
    std::ifstream heavy(std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/heavy.ini");
    std::stringstream scenario;
    scenario << heavy.rdbuf() << "\n[Replies]\nQueryConnection=late 5\n";
    std::ofstream(dir_.Path() + "/heavy.ini") << scenario.str();
    keyservice::SimProcess sim(
        std::vector<std::string>{"--scenario", dir_.Path() + "/heavy.ini", "--port", "0"});
    ASSERT_TRUE(sim.Ready()) << sim.Log();
    StartManager(sim.ClientConfig());
    ClickConnect();
    std::this_thread::sleep_for(1s);  // the walk is under way
    OpenAndCloseTheAboutBox();
    EXPECT_TRUE(CloseEndsTheProgramAtOnce());
}

}  // namespace
}  // namespace manager::test
