// The soak: one console walks the heavy key 200 times. Its resident memory
// after the 200th walk is compared with that after the 10th (target: at most
// 5 % more), and its slowest walk with the first (target: at most 1.5 times).
// Run by ./dev.sh soak; exit status 1 when a target is missed.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "heavy_key_service.h"
#include "manager/core/keyclient_service.h"
#include "manager/dialog_templates.h"
#include "manager/kestrin_manager_dlg.h"

namespace {

constexpr int kWalks = 200;
constexpr int kEarlyWalk = 10;
constexpr double kMaxGrowth = 0.05;
constexpr double kMaxSlowdown = 1.5;

// VmRSS of this process in KiB; 0 when it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

bool IsHeavyTree(const QTreeWidget* tree) {
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    return root && root->childCount() == 2 && root->child(0)->childCount() == 3 + 512 &&
           root->child(1)->childCount() == 3 + 512;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    HeavyKeyService keyService;
    if (!keyService.Ready()) {
        std::fprintf(stderr, "could not start keyservice-sim with the heavy key\n");
        return 1;
    }
    manager::KeyClientService service;
    manager::CKestrinManagerDlg dialog(service);
    dialog.show();
    qobject_cast<QPushButton*>(dialog.Control(manager::id::kConnect))->click();
    dialog.WaitForWalks();
    if (!IsHeavyTree(dialog.Tree())) {
        std::fprintf(stderr, "the console did not show the heavy key\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    double first = 0;
    double slowest = 0;
    int slowestWalk = 0;
    long early = 0;
    for (int walk = 1; walk <= kWalks; ++walk) {
        const auto start = Clock::now();
        dialog.OnRefresh();
        dialog.WaitForWalks();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!IsHeavyTree(dialog.Tree())) {
            std::fprintf(stderr, "walk %d did not show the heavy key\n", walk);
            return 1;
        }
        if (walk == 1)
            first = ms;
        if (ms > slowest) {
            slowest = ms;
            slowestWalk = walk;
        }
        if (walk == kEarlyWalk)
            early = ResidentKiB();
        if (walk % 20 == 0)
            std::printf("walk %3d: %.0f ms, resident %ld KiB\n", walk, ms, ResidentKiB());
    }
    const long late = ResidentKiB();
    const double growth = early > 0 ? static_cast<double>(late - early) / early : 1.0;
    const double slowdown = first > 0 ? slowest / first : 0.0;
    std::printf(
        "resident after walk %d: %ld KiB, after walk %d: %ld KiB, growth %+.1f %% "
        "(target <= %.0f %%)\n",
        kEarlyWalk, early, kWalks, late, growth * 100, kMaxGrowth * 100);
    std::printf("first walk %.0f ms, slowest walk %.0f ms (walk %d), ratio=%.2f (target <= %.2f)\n",
                first, slowest, slowestWalk, slowdown, kMaxSlowdown);
    return growth <= kMaxGrowth && slowdown <= kMaxSlowdown ? 0 : 1;
}
