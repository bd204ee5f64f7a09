#pragma once
// The samples of the Approximate command, from the worker to the chart.
#include <cstdint>
#include <vector>

#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "platform/Chart.h"

// The lines one plan's samples go to; a line not given is not filled. A
// plan with neither a function line nor an error line computes its
// polynomial alone.
struct PlanLines {
    const SamplePlan* plan;
    LineSeries* function;
    LineSeries* polynomial;
    LineSeries* error;
};

// The most plans that go through one command's samples together.
inline constexpr std::size_t kMaxPlans = 2;

// Adds samples 0 to count - 1 of the plans (of the same samples: the equally
// spaced nodes' and the Chebyshev nodes') to their lines, in order, where
// the `present` lines hold those samples' points already (none for a
// command's first lines), whose x column the lines share. The workers
// write the samples in place in the lines' columns chunk after chunk, and
// the window's thread draws each chunk as it is done, copying no point. A
// sample whose computation raised a fault flag in any plan is done one
// checked step after another on the window's thread, every line of it
// (SamplePlan::StepByStep), so that its fault arises where the command's
// steps put it. The sample at which the lines would grow past the memory
// budget raises EOutOfMemory, after every sample before it.
void AddSamples(BackgroundWork& work, const std::vector<PlanLines>& plans, uint64_t count,
                const std::vector<const LineSeries*>& present = {});
