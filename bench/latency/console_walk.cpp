// KestrinManager's connect and first walk, timed: the console on the
// offscreen platform with the client configuration given, its connect
// button clicked, until the walk it starts has ended. Prints the seconds.
//   latency_console_walk CLICFG
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console_walks.h"
#include "keyclient/keyclient.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: latency_console_walk CLICFG\n");
        return 64;
    }
    keyclient::UseConfigFile(argv[1]);
    manager::LibraryKeyService service;
    manager::CKestrinManagerDlg console(service);
    console.show();
    ConsoleWalks walks(console);
    const auto start = std::chrono::steady_clock::now();
    if (!walks.Click(manager::kConnectButton) || !walks.ShowsHeavyKey()) {
        std::fprintf(stderr, "latency_console_walk: no walk of the heavy key ended\n");
        return 1;
    }
    std::printf("%.3f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
