// A full walk of a heavy key (two shared modules, all 512 slots in use with
// 8 processes each) in the console on the offscreen platform, against the
// same queries made through the client library alone, one query at a time on
// both sides. The console's tree is
// fully open, with a process selected and the view scrolled half way, so
// every walk puts all of that back and compares each connection with the
// walk before for the bold marks. The ratio shows what the tree, the thread
// hand-over and keeping the tree in place add to a walk.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "best_time_reporter.h"
#include "console_walks.h"
#include "heavy_key_service.h"
#include "keyclient/keyclient.h"
#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"

namespace {

constexpr double kTarget = 1.15;
constexpr int kProcessesPerSlot = 8;

std::unique_ptr<HeavyKeyService> gKeyService;
manager::LibraryKeyService gService;
std::uint32_t gHandle = 0;
std::unique_ptr<manager::CKestrinManagerDlg> gDialog;
std::unique_ptr<ConsoleWalks> gWalks;

// The walk's queries in the walk's order, through the console's seam over
// the library, without a tree.
void LibraryQueries(benchmark::State& state) {
    for (auto _ : state) {
        for (unsigned m = 0; m < keyclient::kModuleCount; ++m) {
            const auto module = static_cast<std::uint8_t>(m);
            const keyclient::ModuleRecord shown = gService.QueryModule(gHandle, module, {}).record;
            if (shown.currentConnections == 0 || shown.maxConnections == 0)
                continue;
            for (std::uint32_t slot = 0; slot < keyclient::kSlotCount; ++slot) {
                benchmark::DoNotOptimize(gService.QueryConnection(gHandle, module, slot, {}));
                for (std::uint32_t k = 0; k < kProcessesPerSlot; ++k)
                    benchmark::DoNotOptimize(gService.QueryProcessId(gHandle, module, slot, k, {}));
            }
        }
    }
}

QTreeWidget* Tree() {
    return gDialog->findChild<QTreeWidget*>(platform::ui::ControlName(manager::kTree));
}

// A process in the middle of the second module.
QTreeWidgetItem* MiddleProcess() {
    QTreeWidgetItem* module = Tree()->topLevelItem(0)->child(1);
    return module->child(3 + 256)->child(4)->child(3);
}

// Everything open, a process selected and the view half way down.
void OpenEverything() {
    Tree()->expandAll();
    Tree()->setCurrentItem(MiddleProcess());
    QApplication::processEvents();
    QScrollBar* scroll = Tree()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
}

bool StillInPlace() {
    return Tree()->currentItem() == MiddleProcess() && MiddleProcess()->parent()->isExpanded() &&
           Tree()->verticalScrollBar()->value() > 0;
}

void ConsoleWalk(benchmark::State& state) {
    for (auto _ : state) {
        if (!gWalks->Click(manager::kRefreshButton)) {
            state.SkipWithError("the walk did not end");
            return;
        }
    }
    if (!gWalks->ShowsHeavyKey())
        state.SkipWithError("the console's tree is not the heavy key's");
    else if (!StillInPlace())
        state.SkipWithError("the console's tree did not stay put");
}

bool Connect() {
    // One query at a time, as the library-alone loop asks them: the ratio is
    // what the console adds, not what queries in flight together save.
    gKeyService = std::make_unique<HeavyKeyService>(1);
    if (!gKeyService->Ready())
        return false;
    gDialog = std::make_unique<manager::CKestrinManagerDlg>(gService);
    gDialog->show();
    gWalks = std::make_unique<ConsoleWalks>(*gDialog);
    // The same key, opened again for the library-alone run.
    if (!gWalks->Click(manager::kConnectButton) || !gWalks->ShowsHeavyKey())
        return false;
    OpenEverything();
    return gService.Open(&gHandle, 1, {}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!Connect()) {
        std::fprintf(stderr, "could not open the heavy key on keyservice-sim\n");
        return 1;
    }
    // Alternated, so that both see the same state of the machine.
    for (int round = 0; round < 3; ++round) {
        benchmark::RegisterBenchmark("LibraryQueries", LibraryQueries)
            ->UseRealTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ConsoleWalk", ConsoleWalk)
            ->UseRealTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double library = reporter.BestSeconds("LibraryQueries");
    const double console = reporter.BestSeconds("ConsoleWalk");
    gWalks.reset();
    gDialog.reset();
    gKeyService.reset();
    if (library <= 0 || console <= 0) {
        std::printf("ratio unavailable: a benchmark did not run\n");
        return 1;
    }
    std::printf("console walk %.0f ms, library queries alone %.0f ms\n", console * 1000,
                library * 1000);
    std::printf("ratio=%.2f (target <= %.2f)\n", console / library, kTarget);
    return 0;
}
