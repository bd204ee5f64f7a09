#pragma once
// The composite rules a lesson compares, each a value: where it evaluates f
// on a subinterval, with which weights, and its order. On n subintervals of
// [A, B], with S the running sum, the steps are
//   h := (B - A) / n;  S := 0;
//   with ends, if n >= 1:  S := F(A) e + S;  S := F(B) e + S;
//   m := h / 2 + A (with midpoint nodes);  x := A + h (with inner ends);
//   d := (h / 2) c (with the nodes m - d and m + d);
//   n passes (none when n <= 0):
//     S := F(node) w + S for each node of the rule, in its order;
//     with inner ends, on every pass but the last:
//       S := F(x) v + S;  x := x + h;
//     m := m + h;
//   the integral: ((h p) S) / q.
// m and x advance by repeated addition, as the three-point rule's m does,
// and F(B) is taken at B itself. A weight of 1 and p = 1 change no bit and
// raise no flag.
#include <array>

#include "numerics/Extended.h"
#include "numerics/Kernels.h"

// A node of a subinterval centred on m, with the offset d.
enum class RuleNode : unsigned char { Minus, Plus, Mid };  // m - d, m + d, m

struct QuadratureRule {
    int order;                       // the error falls as h^order
    Extended ends = 0;               // e; 0: no F(A), F(B)
    Extended inner = 0;              // v; 0: no inner ends x
    int nodeCount = 0;
    std::array<RuleNode, 3> nodes{};
    std::array<Extended, 3> weights{};  // w of each node
    Extended offset = 0;             // c
    Extended scale = 1, divisor = 1;  // p and q
    // A routine of the rule's own that takes these steps (the program's
    // three-point rule, GaussIntegral), run in their place.
    Extended (*own)(int n, const FunctionKernels& F, Extended A, Extended B) = nullptr;
};

// Midpoint, trapezoid, Simpson, two-point Gauss (with 1/sqrt(3) to full
// precision) and the program's own three-point rule (Gauss_Krist_3.h),
// whose steps are these with its ten-digit node.
extern const QuadratureRule kMidpointRule, kTrapezoidRule, kSimpsonRule, kGauss2Rule, kGauss3Rule;

// F's evaluations per pass of n subintervals: what the rule costs.
int64_t RuleEvaluations(const QuadratureRule& rule, int64_t n);

// The integral of F over [A, B] by `rule` on n subintervals, the steps above
// one after another, each pass at full speed or else checked
// (fpu::FastOrChecked). The rule's own routine is not used.
Extended RuleIntegral(const QuadratureRule& rule, int n, RealFunction F, Extended A, Extended B);
// The same bits and faults, F's kernels evaluating blocks of points on the
// pool's workers (Pipeline.h); the rule's own routine where it has one.
Extended RuleIntegral(const QuadratureRule& rule, int n, const FunctionKernels& F, Extended A, Extended B);
