#include "Ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// Whether a run ended with an error: the library's 1.8 renamed the member
// that tells it from error_occurred to skipped.
template <typename Run>
bool Failed(const Run& run) {
    if constexpr (requires { run.skipped; })
        return bool(run.skipped);
    else
        return run.error_occurred;
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!Failed(run) && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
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
