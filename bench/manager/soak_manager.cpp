// The soak: one console walks the heavy key 200 times. Its resident memory
// after the 200th walk is compared with that after the 10th (target: at most
// 5 % more), and its slowest walk with the first (target: at most 1.5 times).
// Run by ./dev.sh soak; exit status 1 when a target is missed. The processor
// time of each walk is shown beside its wall time: on a busy machine it tells
// a slower console from a slower machine.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "console_walks.h"
#include "heavy_key_service.h"
#include "manager/core/library_key_service.h"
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

// Processor time of this process (all its threads), in milliseconds.
double ProcessMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The index of the longest of `times`.
std::size_t Longest(const std::vector<double>& times) {
    return static_cast<std::size_t>(std::max_element(times.begin(), times.end()) - times.begin());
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
    manager::LibraryKeyService service;
    manager::CKestrinManagerDlg dialog(service);
    dialog.show();
    ConsoleWalks walks(dialog);
    if (!walks.Click(manager::kConnectButton) || !walks.ShowsHeavyKey()) {
        std::fprintf(stderr, "the console did not show the heavy key\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> wall;
    std::vector<double> cpu;
    long early = 0;
    for (int walk = 1; walk <= kWalks; ++walk) {
        const auto start = Clock::now();
        const double startCpu = ProcessMs();
        const bool ended = walks.Click(manager::kRefreshButton);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        cpu.push_back(ProcessMs() - startCpu);
        if (!ended || !walks.ShowsHeavyKey()) {
            std::fprintf(stderr, "walk %d did not show the heavy key\n", walk);
            return 1;
        }
        if (walk == kEarlyWalk)
            early = ResidentKiB();
        if (walk % 20 == 0)
            std::printf("walk %3d: %.0f ms (processor %.0f ms), resident %ld KiB\n", walk,
                        wall.back(), cpu.back(), ResidentKiB());
    }
    const long late = ResidentKiB();
    const double growth = early > 0 ? static_cast<double>(late - early) / early : 1.0;
    const std::size_t slowest = Longest(wall);
    const std::size_t busiest = Longest(cpu);
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    const double slowdown = wall[slowest] / wall[0];
    std::printf(
        "resident after walk %d: %ld KiB, after walk %d: %ld KiB, growth %+.1f %% "
        "(target <= %.0f %%)\n",
        kEarlyWalk, early, kWalks, late, growth * 100, kMaxGrowth * 100);
    std::printf("processor time: first walk %.0f ms, most %.0f ms (walk %zu), ratio %.2f\n", cpu[0],
                cpu[busiest], busiest + 1, cpu[busiest] / cpu[0]);
    std::printf(
        "wall time: first walk %.0f ms, median %.0f ms, slowest %.0f ms (walk %zu), "
        "ratio=%.2f (target <= %.2f)\n",
        wall[0], sorted[sorted.size() / 2], wall[slowest], slowest + 1, slowdown, kMaxSlowdown);
    return growth <= kMaxGrowth && slowdown <= kMaxSlowdown ? 0 : 1;
}
