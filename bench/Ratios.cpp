#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>

namespace {

// Google Benchmark 1.8 replaced the run's error_occurred with skipped, which
// also marks a skip without an error; Debian 12 has 1.7, Debian 13 1.9.
template <class Run>
bool Skipped(const Run& run) {
    if constexpr (requires { run.skipped; })
        return static_cast<bool>(run.skipped);
    else
        return run.error_occurred;
}

// A benchmark's time: the median of its repetitions where it has them, so
// that a burst of load on the machine moves a ratio less.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (Skipped(run)) continue;
            const std::string& name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || medians.count(name))) continue;
            if (median) medians.insert(name);
            seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // A time the benchmark measured beside its own, in seconds.
            for (const auto& [counter, value] : run.counters) seconds[name + ':' + counter] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};

}  // namespace

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\nRatios (same run):\n");
    for (const auto& r : ratios) {
        const auto n = recorder.seconds.find(r.numerator), d = recorder.seconds.find(r.denominator);
        if (n == recorder.seconds.end() || d == recorder.seconds.end()) continue;
        std::printf("  %-58s %8.3f\n", r.label.c_str(), n->second / (d->second * r.scale));
    }
    benchmark::Shutdown();
    return 0;
}
