#pragma once
// The procedures as written, one step after another on one thread: the
// baseline the benchmarks measure against and the reference the tests
// compare the program's fast paths with.
#include <cstdint>
#include <vector>

#include "numerics/Approximation.h"

namespace literal {

// f's steps as written, the sine taken three times, through the fault
// protocol.
Extended SourceFunc(Extended x);

// The Gauss rule one subinterval at a time on one thread, F called through
// the pointer.
Extended GaussIntegral(int n, RealFunction F, Extended A, Extended B);

// The Approximate command's samples one by one (SamplePlan::StepByStep): t
// from s, the function point, then the polynomial (a full NewtonPolynomial
// call) point. Points go to the vectors as the chart would get them; a fault
// leaves what was added. With `error`, each sample's |f - P| formed in
// extended goes to `e`.
struct SampleLines {
    std::vector<double> x1, y1, x2, y2, e;

    // Sample s of `plan` so.
    void AddStepByStep(const SamplePlan& plan, uint64_t s, bool error);
};
void Samples(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y,
             SampleLines& out, bool error = false);

}  // namespace literal
