// The longest stall of Trelvik's event loop while it waits on a device, the
// console on the offscreen platform against deviceserver-sim:
//   (a) an execute of a program that never answers, until its 10-second
//       time-out has been reported;
//   (b) a script of 20 lines whose seventh answers 2 s late, from the script
//       window's first line to its summary.
// KestrinManager's cases (a connect to a silent key service, a heavy walk)
// are in bench_manager_event_loop, as the two consoles link nothing of each
// other, printed through the same RunStallCases.
#include <unistd.h>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "event_loop_stall.h"
#include "peers/deviceserver/sim_process.h"
#include "platform/ui/message_box.h"
#include "resources/testconsole/dialog_templates.h"
#include "testconsole/dlg_script_run.h"
#include "testconsole/tests/widgets.h"
#include "testconsole/user_test_v2_dlg.h"

namespace {

using namespace std::chrono_literals;
using testconsole::User_Test_V2Dlg;
using testconsole::test::Control;
using testconsole::test::Part;

constexpr char kScenario[] =
    "[server]\ndevices=1\n[device1]\nversion=0x00020001\nhandle=0x00000101\n"
    "atr=3B0F001122334455665452563030303031\n"
    "file1=0001 echo\nfile2=DEAD silent\nfile3=0BB8 late 2000\n";

controls::COutBarCtrl& Bar(User_Test_V2Dlg& console) {
    return *Part<controls::COutBarCtrl>(console, "outBar");
}

// The console shown, with the device open and its execute page up.
std::unique_ptr<User_Test_V2Dlg> ExecutePage() {
    auto console = std::make_unique<User_Test_V2Dlg>();
    console->show();
    if (!RunUntil([&] { return Bar(*console).GetItemCount() == 2; }, 15s))
        return nullptr;
    Bar(*console).SetAnimationDelay(-1);
    testconsole::test::ClickItem(Bar(*console), 0);
    return console;
}

bool Idle(User_Test_V2Dlg& console) {
    return Bar(console).isEnabled();
}

// (a) DEAD never answers: the call waits its 10 s, then the time-out's box
// is answered at once.
bool SilentExecute(EventLoopStall& stall) {
    const auto console = ExecutePage();
    if (!console)
        return false;
    QString box;
    const auto previous = platform::ui::SetMessageHandler([&](const auto& request) {
        box = request.text;
        return platform::ui::MessageAnswer::kOk;
    });
    QWidget* page = Part(*console, "executePage");
    Control<QLineEdit>(page, testconsole::control::kFileName)->setText("DEAD");
    stall.Start();
    Control<QPushButton>(page, testconsole::control::kExecute)->click();
    const bool ended = RunUntil([&] { return Idle(*console); }, 15s);
    stall.Stop();
    platform::ui::SetMessageHandler(previous);
    return ended && box.contains("0x00000324");
}

// (b) The script through 运行脚本..., its file chosen in the file dialog.
bool SlowScript(EventLoopStall& stall, const std::string& script) {
    const auto console = ExecutePage();
    if (!console)
        return false;
    bool ran = false;
    testconsole::test::ChooseFile(QString::fromStdString(script));
    testconsole::test::WhenModal<testconsole::Dlg_ScriptRun>([&](testconsole::Dlg_ScriptRun* run) {
        auto* status = Control<QLabel>(run, testconsole::control::kScriptStatus);
        stall.Start();
        ran = RunUntil([&] { return status->text().startsWith("已执行"); }, 15s) &&
              status->text() == "已执行 20 行，共 20 行；失败 0 行。";
        stall.Stop();
        run->accept();
    });
    QWidget* page = Part(*console, "executePage");
    Control<QPushButton>(page, testconsole::control::kRunScript)->click();
    return ran && RunUntil([&] { return Idle(*console); }, 5s);
}

}  // namespace

int main(int argc, char** argv) {
    // A folder of its own: qv7cli.ini and the console's settings live there.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench-trelvik-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::ofstream(work / "scenario.ini") << kScenario;
    std::ofstream steps(work / "steps.txt");
    for (int line = 1; line <= 20; ++line)
        steps << (line == 7 ? "0BB8" : "0001") << " 0" << line % 10 << "\n";
    steps.close();

    // The arguments are Google Benchmark's, which ./dev.sh bench passes to
    // every benchmark; none applies here.
    int qtArgc = 1;
    TimedApplication application(qtArgc, argv);
    (void)argc;
    deviceserver::SimProcess standIn;
    std::string error;
    if (!standIn.Start((work / "scenario.ini").string(), &error, true)) {
        std::fprintf(stderr, "deviceserver-sim did not start: %s\n", error.c_str());
        return 1;
    }
    std::ofstream("qv7cli.ini") << "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=" << standIn.TcpPort()
                                << "\n";

    const int status = RunStallCases({
        {"(a) execute against a silent device", 2, SilentExecute},
        {"(b) script of 20 lines with one slow line", 3,
         [&](EventLoopStall& stall) { return SlowScript(stall, (work / "steps.txt").string()); }},
    });
    standIn.Stop();
    std::filesystem::current_path(work.parent_path());
    std::filesystem::remove_all(work);
    return status;
}
