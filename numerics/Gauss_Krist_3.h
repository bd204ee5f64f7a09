#pragma once
// The composite three-point Gauss rule. On each of n subintervals of width
// h = (B - A) / n, centred on m (from m = h / 2 + A on, m := m + h):
//   d := (h / 2) * 0.7745966692;  S := F(m - d) + S;  S := F(m + d) + S;
//   S := F(m) * 1.6 + S;
// and the integral is ((h * 5) * S) / 18. The outer nodes lie at sqrt(3/5)
// of the half-width, taken to ten places; the middle weight is 8/9 : 5/9 =
// 1.6; the outer weight 5/9 times the half-width h / 2 gives 5 h / 18.
#include "numerics/Extended.h"
#include "numerics/Kernels.h"

// The rule's constants as written above.
constexpr Extended kGaussNode = 0.7745966692L;
constexpr Extended kGaussMiddleWeight = 1.6L;
constexpr Extended kGaussOuterWeight = 5;
constexpr Extended kGaussOuterDivisor = 18;

// Integral of F over [A, B] by the rule on n equal subintervals. A > B
// gives minus the integral over [B, A]; n <= 0 gives 0 after h = (B - A) / n,
// so n = 0 is a division fault.
Extended GaussIntegral(int n, RealFunction F, Extended A, Extended B);
// The same, F's kernels evaluating the points block by block on the pool's
// workers (Parallel.h);
// the same bits and the same fault as F called one point after another.
Extended GaussIntegral(int n, const FunctionKernels& F, Extended A, Extended B);

// The rule's running midpoint and sum.
struct GaussState {
    Extended m, S;
};

// One subinterval from `state`, F called at m - d, m + d and m in this
// order, at full speed or else checked (fpu::FastOrChecked).
GaussState GaussSubinterval(RealFunction F, Extended h, GaussState state);
