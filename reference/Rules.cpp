/*
 * Approximates the integral of F from A to B by four composite rules, each adding weighted values
 * of F over n subintervals of width h and scaling the sum at the end. Values of F pass through
 * Checked before they are weighted or added. The points advance by repeated addition of h, so
 * their rounding builds up and the order of steps affects the last bits.
 */
#include "reference/Rules.h"

namespace literal {

namespace {

Extended Checked(RealFunction F, Extended x) {
    const Extended y = F(x);
    fpu::Check(y);
    return y;
}

}  // namespace

Extended MidpointIntegral(int n, RealFunction F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A), S = 0;
    for (int k = 0; k < n; ++k) {
        S = fpu::Add(Checked(F, m), S);
        m = fpu::Add(m, h);
    }
    return fpu::Mul(h, S);
}

Extended TrapezoidIntegral(int n, RealFunction F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended S = 0;
    if (n >= 1) {
        S = fpu::Add(fpu::Mul(Checked(F, A), 0.5L), S);
        S = fpu::Add(fpu::Mul(Checked(F, B), 0.5L), S);
    }
    Extended x = fpu::Add(A, h);
    // The ends are already in S, so n = 4 adds just the three inner points.
    for (int k = 1; k < n; ++k) {
        S = fpu::Add(Checked(F, x), S);
        x = fpu::Add(x, h);
    }
    return fpu::Mul(h, S);
}

Extended SimpsonIntegral(int n, RealFunction F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended S = 0;
    if (n >= 1) {
        S = fpu::Add(Checked(F, A), S);
        S = fpu::Add(Checked(F, B), S);
    }
    Extended m = fpu::Add(fpu::Div(h, 2), A), x = fpu::Add(A, h);
    for (int k = 0; k < n; ++k) {
        S = fpu::Add(fpu::Mul(Checked(F, m), 4), S);
        // After the last midpoint x would be B, already counted; n = 2 gives the weights 1, 4, 2,
        // 4, 1.
        if (k < n - 1) {
            S = fpu::Add(fpu::Mul(Checked(F, x), 2), S);
            x = fpu::Add(x, h);
        }
        m = fpu::Add(m, h);
    }
    return fpu::Div(fpu::Mul(h, S), 6);
}

Extended Gauss2Integral(int n, RealFunction F, Extended A, Extended B) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    Extended m = fpu::Add(fpu::Div(h, 2), A), S = 0;
    // Less than half a subinterval, so both points stay inside it: h = 2 gives d of about 0.577.
    const Extended d = fpu::Mul(fpu::Div(h, 2), 0.577350269189625764509148780502L);
    for (int k = 0; k < n; ++k) {
        S = fpu::Add(Checked(F, fpu::Sub(m, d)), S);
        S = fpu::Add(Checked(F, fpu::Add(m, d)), S);
        m = fpu::Add(m, h);
    }
    return fpu::Div(fpu::Mul(h, S), 2);
}

}  // namespace literal
