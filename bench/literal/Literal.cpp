/*
 * Evaluates e^x / x^3 - sin^3 x, a three-point Gauss integral, and samples of a function beside
 * its Newton polynomial. SourceFunc and GaussIntegral run their steps on FastOps and read the
 * status word afterwards; a fault clears the flags and repeats the steps on CheckedOps. Samples
 * calls the fpu operations directly.
 */
#include "Literal.h"

#include "Arith.h"

namespace literal {

namespace {

template <class Ops>
Extended SourceFuncSteps(Extended x) {
    const Extended e = Exp(x);
    const Extended c = Ops::Mul(Ops::Mul(x, x), x);
    const Extended q = Ops::Div(e, c);
    const Extended s1 = Sin(x);
    const Extended s2 = Sin(x);
    Extended p = Ops::Mul(s2, s1);
    const Extended s3 = Sin(x);
    p = Ops::Mul(s3, p);
    return Ops::Sub(q, p);
}

// Adds f(m - d) + f(m + d) + 1.6 f(m) to S, then moves m to the next midpoint. The caller's factor
// 5h/18 turns the middle weight into 1.6 * 5/18 = 8/18.
template <class Ops, bool kCheckF>
void Subinterval(TRealFunc F, Extended h, Extended& m, Extended& S) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (kCheckF) fpu::Check(y);
        return y;
    };
    Extended d = Ops::Mul(Ops::Div(h, 2), 0.7745966692L);
    S = Ops::Add(f(Ops::Sub(m, d)), S);
    d = Ops::Mul(Ops::Div(h, 2), 0.7745966692L);
    S = Ops::Add(f(Ops::Add(m, d)), S);
    S = Ops::Add(Ops::Mul(f(m), 1.6L), S);
    m = Ops::Add(m, h);
}

}  // namespace

Extended SourceFunc(Extended x) {
    const uint16_t before = fpu::StatusBefore(x);
    const Extended r = SourceFuncSteps<FastOps>(x);
    // With a fault flag already set on entry, the fast result is returned without a repeat.
    if ((fpu::StatusAfter(r) & fpu::kFaults) && !(before & fpu::kFaults)) {
        fpu::ClearFlags();
        return SourceFuncSteps<CheckedOps>(x);
    }
    return r;
}

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A);
    Extended S = 0;
    for (int k = 0; k < n; ++k) {
        const Extended m0 = m, S0 = S;
        Subinterval<FastOps, false>(F, h, m, S);
        if (fpu::StatusAfter(S, m) & fpu::kFaults) {
            fpu::ClearFlags();
            // The fast pass has changed both m and S; without the restore this subinterval would
            // count twice.
            m = m0;
            S = S0;
            Subinterval<CheckedOps, true>(F, h, m, S);
        }
    }
    return fpu::Div(fpu::Mul(fpu::Mul(h, 5), S), 18);
}

void Samples(TRealFunc F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y,
             Points& out) {
    const uint32_t rounds = static_cast<uint32_t>(M) + 1;  // M = 2147483647 runs M + 1 rounds
    uint32_t s = 0;
    do {
        // For A = 4, B = 7, M = 3 the rounds give t = 4, 5, 6, 7.
        const Extended t = fpu::Add(fpu::Div(fpu::Mul(s, fpu::Sub(B, A)), M), A);
        const double x1 = ToDouble(t), y1 = ToDouble(F(t));
        out.x1.push_back(x1);
        out.y1.push_back(y1);
        const double x2 = ToDouble(t), y2 = ToDouble(NewtonPolynomial(X, Y, n, t));
        out.x2.push_back(x2);
        out.y2.push_back(y2);
    } while (++s != rounds);
}

}  // namespace literal
