// The longest stall of KestrinManager's event loop while it waits on a key
// service, the console on the offscreen platform:
//   (c) a connect to a key service that takes the connection and never
//       answers, until its find's 2-second time-out has been reported;
//   (d) a walk of the heavy key (two shared modules, all 512 slots in use
//       with 8 processes each) from the connect to the walk's end, and a
//       refresh of it with the whole tree open.
// Printed through the same RunStallCases as Trelvik's cases (a) and (b).
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "console_walks.h"
#include "event_loop_stall.h"
#include "heavy_key_service.h"
#include "keyclient/tests/fake_service.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "platform/ui/dialog_builder.h"
#include "platform/ui/message_box.h"
#include "resources/manager/dialog_templates.h"

namespace {

using namespace std::chrono_literals;

template <typename T>
T* Control(QWidget* console, int id) {
    return console->findChild<T*>(platform::ui::ControlName(id));
}

std::unique_ptr<manager::CKestrinManagerDlg> ShownConsole(manager::KeyService& service) {
    auto console = std::make_unique<manager::CKestrinManagerDlg>(service);
    console->show();
    return console;
}

// (c) The find waits its 2 s; its failure's box is answered at once.
bool SilentConnect(EventLoopStall& stall) {
    const int listener = keyclient::test::Bound(SOCK_STREAM);
    if (listener < 0)
        return false;
    const std::uint16_t port = keyclient::test::PortOf(listener);
    std::string config = keyclient::test::ClientConfig(port, port);
    config.replace(config.find("TimeOut=1"), 9, "TimeOut=2");
    const keyclient::test::ConfigInUse inUse(config);
    manager::LibraryKeyService service;
    const auto console = ShownConsole(service);
    QString box;
    const auto previous = platform::ui::SetMessageHandler([&](const auto& request) {
        box = request.text;
        return platform::ui::MessageAnswer::kOk;
    });
    stall.Start();
    Control<QPushButton>(console.get(), manager::kConnectButton)->click();
    const bool ended = RunUntil([&] { return !box.isEmpty(); }, 15s);
    stall.Stop();
    platform::ui::SetMessageHandler(previous);
    ::close(listener);
    return ended && box.startsWith(QStringLiteral("查找锁失败"));
}

std::unique_ptr<HeavyKeyService> gHeavy;

// (d) The connect's walk of the heavy key; with `open`, then a refresh with
// every node of the tree open, measured alone.
bool HeavyWalk(EventLoopStall& stall, bool open) {
    if (!gHeavy)
        gHeavy = std::make_unique<HeavyKeyService>();
    if (!gHeavy->Ready())
        return false;
    manager::LibraryKeyService service;
    const auto console = ShownConsole(service);
    ConsoleWalks walks(*console);
    if (!open)
        stall.Start();
    if (!walks.Click(manager::kConnectButton) || !walks.ShowsHeavyKey())
        return false;
    if (!open)
        return true;
    console->findChild<QTreeWidget*>(platform::ui::ControlName(manager::kTree))->expandAll();
    stall.Start();
    return walks.Click(manager::kRefreshButton) && walks.ShowsHeavyKey();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The arguments are Google Benchmark's, which ./dev.sh bench passes to
    // every benchmark; none applies here.
    int qtArgc = 1;
    TimedApplication application(qtArgc, argv);
    (void)argc;
    const int status = RunStallCases({
        {"(c) connect to a silent key service", 2, SilentConnect},
        {"(d) heavy walk, from the connect", 3,
         [](EventLoopStall& stall) { return HeavyWalk(stall, false); }},
        {"(d) heavy walk, a refresh with the tree open", 3,
         [](EventLoopStall& stall) { return HeavyWalk(stall, true); }},
    });
    gHeavy.reset();
    return status;
}
