#include "reference/Literal.h"

#include "numerics/Approximation.h"
#include "numerics/Arith.h"
#include "numerics/Gauss_Krist_3.h"
#include "ui/SourceFunc.h"

namespace literal {

Extended SourceFunc(Extended x) {
    return fpu::FastOrChecked([&] { return SourceFuncSteps<FastOps>(x); },
                              [&] { return SourceFuncSteps<CheckedOps>(x); }, x);
}

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    GaussState state{fpu::Add(fpu::Div(h, 2), A), 0};
    for (int k = 0; k < n; ++k) state = GaussSubinterval(F, h, state);
    return fpu::Div(fpu::Mul(fpu::Mul(h, kGaussOuterWeight), state.S), kGaussOuterDivisor);
}

void Samples(TRealFunc F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y,
             Points& out, bool error) {
    const uint32_t rounds = static_cast<uint32_t>(M) + 1;  // M = 2147483647 runs M + 1 rounds
    uint32_t s = 0;
    do {
        const Extended t = fpu::Add(fpu::Div(fpu::Mul(s, fpu::Sub(B, A)), M), A);
        const double x1 = ToDouble(t);
        const Extended f = F(t);
        const double y1 = ToDouble(f);
        out.x1.push_back(x1);
        out.y1.push_back(y1);
        const double x2 = ToDouble(t);
        const Extended p = NewtonPolynomial(X, Y, n, t);
        const double y2 = ToDouble(p);
        out.x2.push_back(x2);
        out.y2.push_back(y2);
        if (error) out.e.push_back(SampleError(f, p));
    } while (++s != rounds);
}

}  // namespace literal
