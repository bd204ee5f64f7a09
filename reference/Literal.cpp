/*
 * Drives shared step functions in plain loops: GaussIntegral hands a GaussState from one
 * GaussSubinterval call to the next, and Samples builds one SamplePlan and has AddStepByStep
 * append each sample's points to the caller's vectors.
 */
#include "reference/Literal.h"

#include "numerics/Approximation.h"
#include "numerics/Arith.h"
#include "numerics/Gauss_Krist_3.h"
#include "function/SourceFunc.h"

namespace literal {

Extended SourceFunc(Extended x) {
    return fpu::FastOrChecked([&] { return SourceFuncSteps<FastOps>(x); },
                              [&] { return SourceFuncSteps<CheckedOps>(x); }, x);
}

Extended GaussIntegral(int n, RealFunction F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    // Starts in the middle of the first subinterval: A = 0, B = 1, n = 4 give h = 0.25 and a start
    // of 0.125.
    GaussState state{fpu::Add(fpu::Div(h, 2), A), 0};
    for (int k = 0; k < n; ++k) state = GaussSubinterval(F, h, state);
    return fpu::Div(fpu::Mul(fpu::Mul(h, kGaussOuterWeight), state.S), kGaussOuterDivisor);
}

void SampleLines::AddStepByStep(const SamplePlan& plan, uint64_t s, bool error) {
    plan.StepByStep(
        s,
        [&](Point f) {
            x1.push_back(f.x);
            y1.push_back(f.y);
        },
        [&](Point p, double pointError) {
            x2.push_back(p.x);
            y2.push_back(p.y);
            if (error) e.push_back(pointError);
        });
}

void Samples(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y,
             SampleLines& out, bool error) {
    const SamplePlan plan(F, A, B, n, M, X, Y);
    // Made unsigned before the 1 is added, as int would overflow at the largest M.
    const uint32_t rounds = static_cast<uint32_t>(M) + 1;  // M = 2147483647 runs M + 1 rounds
    uint32_t s = 0;
    // Both ends count: M = 2 takes samples 0, 1 and 2.
    do out.AddStepByStep(plan, s, error);
    while (++s != rounds);
}

}  // namespace literal
