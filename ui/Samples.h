#pragma once
// The samples of the Approximate command, from the worker to the chart.
#include <cstdint>
#include <functional>

#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "platform/Chart.h"

// Adds sample 0 to M of `plan` to the two series, and to `error`, where
// given, its error point, in order. The worker computes them chunk after
// chunk, and the window's thread hands each chunk to the chart while the
// next is computed. A sample whose computation raised a fault flag is done
// by `stepByStep` on the window's thread, so that its fault arises where the
// command's steps put it. The sample at which the series would grow past the
// memory budget raises EOutOfMemory, after every sample before it.
void AddSamples(BackgroundWork& work, const SamplePlan& plan, LineSeries* function, LineSeries* polynomial,
                LineSeries* error, const std::function<void(uint32_t s)>& stepByStep);

// Adds the error points of samples 0 to count - 1 of `plan` to `error`
// alone, in the same way, where the other series hold their points already.
void AddErrorSamples(BackgroundWork& work, const SamplePlan& plan, uint64_t count, LineSeries* error,
                     const std::function<void(uint32_t s)>& stepByStep);
