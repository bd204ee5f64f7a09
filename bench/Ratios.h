#pragma once
// Runs the registered benchmarks and prints the ratios between them, since
// absolute times move from run to run on a shared machine.
#include <string>
#include <vector>

struct Ratio {
    std::string label;
    // Benchmark names, or NAME:COUNTER for a time in seconds a benchmark
    // reports as a counter.
    std::string numerator, denominator;
    double scale = 1;                    // applied to the denominator's time
};

int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios);
