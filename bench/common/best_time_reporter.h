#pragma once
// Console reporter that also keeps, per benchmark, the best (lowest) wall time
// of one iteration over all its registrations. Benchmarks registered
// alternately several times then compare their least disturbed runs.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, fresh] = best_.emplace(run.run_name.function_name, seconds);
            if (!fresh && seconds < it->second)
                it->second = seconds;
        }
    }

    // Seconds per iteration; 0 when the benchmark did not run.
    double BestSeconds(const std::string& name) const {
        const auto it = best_.find(name);
        return it == best_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> best_;
};
