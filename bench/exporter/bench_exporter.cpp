// Scrapes of the exporter over loopback, as Prometheus makes them (gzip),
// while it walks the heavy key (two shared modules, 1,024 connections of 8
// processes) back to back: the time Prometheus waits for an answer with the
// largest text the stand-ins make and a walk always in progress. Target:
// every scrape within 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "exporter/metrics_board.h"
#include "exporter/metrics_server.h"
#include "exporter/tests/scrape.h"
#include "exporter/walk_key_reader.h"
#include "exporter/walk_loop.h"
#include "heavy_key_service.h"

namespace {

constexpr double kTargetMs = 50;
const std::string kWalks = "kestrin_walks_total{vendor_id=\"00000000\"}";

std::uint16_t gPort = 0;
std::vector<double> gLatenciesMs;
double gBodyBytes = 0;

double WalksSoFar() {
    const auto samples = exporter::test::Samples(exporter::test::ScrapeMetrics(gPort).body);
    const auto found = samples.find(kWalks);
    return found == samples.end() ? 0 : found->second;
}

void ScrapeWhileWalking(benchmark::State& state) {
    const double walksBefore = WalksSoFar();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const exporter::test::Scrape scrape = exporter::test::ScrapeMetrics(gPort);
        const auto took = std::chrono::steady_clock::now() - start;
        if (scrape.status != 200) {
            state.SkipWithError(("scrape failed: " + scrape.error).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        gLatenciesMs.push_back(std::chrono::duration<double, std::milli>(took).count());
        gBodyBytes = static_cast<double>(scrape.body.size());
        // Prometheus scrapes far apart; these come often enough that many
        // land in every walk.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["walks_meanwhile"] = WalksSoFar() - walksBefore;
    state.counters["bytes"] = gBodyBytes;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    HeavyKeyService keyService;
    if (!keyService.Ready())
        return 1;
    exporter::MetricsBoard board;
    exporter::MetricsServer server(board, "127.0.0.1", 0);
    gPort = server.Port();
    exporter::WalkKeyReader reader;
    exporter::WalkLoop loop(
        reader, {"00000000"}, std::chrono::milliseconds(0), board, [](std::string_view line) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        });
    loop.Start();
    // The first walk, so that every scrape carries all connections.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (WalksSoFar() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    benchmark::RegisterBenchmark("ScrapeWhileWalking", ScrapeWhileWalking)
        ->UseManualTime()
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loop.Stop();

    if (gLatenciesMs.empty()) {
        std::printf("scrape times unavailable: no scrape answered\n");
        return 1;
    }
    std::sort(gLatenciesMs.begin(), gLatenciesMs.end());
    const auto at = [](double q) {
        return gLatenciesMs[static_cast<std::size_t>(q *
                                                     static_cast<double>(gLatenciesMs.size() - 1))];
    };
    std::printf(
        "scrape of %.0f bytes while walking: median %.1f ms, p99 %.1f ms, max %.1f ms "
        "(target: max <= %.0f ms)\n",
        gBodyBytes, at(0.5), at(0.99), gLatenciesMs.back(), kTargetMs);
    return 0;
}
