// The navigation bar under a moving mouse on the offscreen platform: each
// move goes from one item's icon to the next, so that the hot item changes
// and the bar repaints. A bar of 3,000 items against one of 30: the ratio
// shows whether a move costs more as the folder grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "best_time_reporter.h"
#include "controls/image_list.h"
#include "controls/out_bar_ctrl.h"
#include "controls/window_style.h"

namespace {

constexpr double kTarget = 1.5;
constexpr int kMovesPerIteration = 100;

// Counts the bar's paints, to be sure that every move was drawn.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

struct Bar {
    explicit Bar(int items) {
        QPixmap square(32, 32);
        square.fill(Qt::darkCyan);
        images.Add(square);
        bar.Create(controls::ws::kVisible, QRect(0, 0, 140, 600), &host, 1, 0);
        bar.SetImageList(&images, controls::COutBarCtrl::kLargeImages);
        const int folder = bar.AddFolder(QStringLiteral("Folder"), 0);
        for (int k = 0; k < items; ++k) {
            bar.InsertItem(folder, -1, QStringLiteral("Item with a longer label %1").arg(k), 0, 0);
        }
        host.resize(160, 620);
        host.show();
        QApplication::processEvents();  // exposed: repaint() paints from now on
        bar.installEventFilter(&paints);
        bar.repaint();
        for (int k = 0; k < 2; ++k) {
            icons[k] = bar.GetItemGeometry(k).icon.center();
        }
    }
    QWidget host;
    controls::CImageList images{QSize(32, 32)};
    controls::COutBarCtrl bar;
    QPoint icons[2];
    PaintCounter paints;
};

std::unique_ptr<Bar> gSmall;
std::unique_ptr<Bar> gLarge;

void Moves(benchmark::State& state, Bar& b) {
    const int paintsBefore = b.paints.count;
    int k = 0;
    for (auto _ : state) {
        for (int m = 0; m < kMovesPerIteration; ++m, k ^= 1) {
            QMouseEvent move(QEvent::MouseMove, b.icons[k], b.bar.mapToGlobal(b.icons[k]),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&b.bar, &move);
            b.bar.repaint();
        }
    }
    const auto moves = static_cast<int>(state.iterations()) * kMovesPerIteration;
    if (b.bar.GetHotItem() < 0 || b.paints.count - paintsBefore < moves) {
        state.SkipWithError("the moves did not reach the items or were not painted");
    }
}

void MovesOver30Items(benchmark::State& state) {
    Moves(state, *gSmall);
}

void MovesOver3000Items(benchmark::State& state) {
    Moves(state, *gLarge);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    gSmall = std::make_unique<Bar>(30);
    gLarge = std::make_unique<Bar>(3000);
    // Alternated, so that both see the same state of the machine.
    for (int round = 0; round < 3; ++round) {
        benchmark::RegisterBenchmark("MovesOver30Items", MovesOver30Items)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MovesOver3000Items", MovesOver3000Items)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double few = reporter.BestSeconds("MovesOver30Items");
    const double many = reporter.BestSeconds("MovesOver3000Items");
    gLarge.reset();
    gSmall.reset();
    if (few <= 0 || many <= 0) {
        std::printf("ratio unavailable: a benchmark did not run\n");
        return 1;
    }
    std::printf("one mouse move with its repaint: %.1f us at 3,000 items, %.1f us at 30 items\n",
                many / kMovesPerIteration * 1e6, few / kMovesPerIteration * 1e6);
    std::printf("ratio=%.2f (target <= %.2f)\n", many / few, kTarget);
    return 0;
}
