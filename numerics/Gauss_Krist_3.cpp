#include "Gauss_Krist_3.h"

#include "Arith.h"

namespace {

// Outer node sqrt(3/5) to ten places, middle weight 8/9 : 5/9 = 1.6.
constexpr Extended kNode = 0.7745966692L;
constexpr Extended kMiddleWeight = 1.6L;

// One subinterval centred on m: S += F(m - d) + F(m + d) + 1.6 F(m), in the
// order the rule takes them, then m advances by h.
template <class Ops, bool kCheckF>
void Subinterval(TRealFunc F, Extended h, Extended& m, Extended& S) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (kCheckF) fpu::Check(y);
        return y;
    };
    Extended d = Ops::Mul(Ops::Div(h, 2), kNode);
    S = Ops::Add(f(Ops::Sub(m, d)), S);
    d = Ops::Mul(Ops::Div(h, 2), kNode);
    S = Ops::Add(f(Ops::Add(m, d)), S);
    S = Ops::Add(Ops::Mul(f(m), kMiddleWeight), S);
    m = Ops::Add(m, h);
}

}  // namespace

Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A);
    Extended S = 0;
    for (int k = 0; k < n; ++k) {
        // Flags are tested once per subinterval; on a fault the subinterval
        // is done again step by step from where it began.
        const Extended m0 = m, S0 = S;
        Subinterval<FastOps, false>(F, h, m, S);
        if (fpu::StatusAfter(S, m) & fpu::kFaults) {
            fpu::ClearFlags();
            m = m0;
            S = S0;
            Subinterval<CheckedOps, true>(F, h, m, S);
        }
    }
    return fpu::Div(fpu::Mul(fpu::Mul(h, 5), S), 18);
}
