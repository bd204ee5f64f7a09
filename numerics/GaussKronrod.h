#pragma once
// An independent reference value of an integral: adaptive Gauss-Kronrod
// quadrature in extended arithmetic, with nothing of the three-point rule.
//
// On [a, b], with centre c = (a + b) / 2 and half-width r = (b - a) / 2, the
// 15-point Kronrod rule K = r * sum wk_i f(c + r xk_i) is exact for
// polynomials up to degree 22; its nodes include those of the 7-point Gauss
// rule G = r * sum wg_j f(c + r xg_j) (the odd-numbered xk), exact to
// degree 13. |K - G| bounds the error of G and so, generously, that of K.
// The interval with the largest estimate is halved until the estimates add
// up to at most `tolerance` times |sum of K|, or until `maxIntervals`.
// An interval's estimate is never taken below what rounding sets: that of
// its own sum, and that of its nodes, which far from 0 lie up to |x| times
// the epsilon off. Once every interval is at that floor, halving cannot
// help and it ends. The default cap keeps the work near a second and the
// memory near 20 MB. Far from 0, f's sine needs about 1.4 intervals per
// unit of length: [-10^5, -1] converges, [-10^6, -1] does not.
#include "numerics/Extended.h"
#include "numerics/RealFunction.h"

struct KronrodResult {
    Extended value = 0;  // the sum of K over the intervals
    Extended error = 0;  // the sum of the intervals' estimates
    int intervals = 0;
    bool converged = false;  // the tolerance, or the rounding floor, was reached
};

// F over [a, b] (a > b gives minus the integral over [b, a]). A fault in F
// or in the sums ends the call; a cancel of the current job (Job.h) too.
KronrodResult GaussKronrod(RealFunction F, Extended a, Extended b, Extended tolerance = 1e-17L,
                           int maxIntervals = 200000);

// The 7-15 pair on [-1, 1]: the Kronrod nodes xk[0..7] from the outside in
// (xk[7] = 0), their weights wk, and the Gauss weights wg of xk[1], xk[3],
// xk[5], xk[7].
extern const Extended kKronrodNodes[8];
extern const Extended kKronrodWeights[8];
extern const Extended kKronrodGaussWeights[4];
