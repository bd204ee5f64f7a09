/*
 * Scales cosines from [-1, 1] onto [A, B] and samples F at the resulting nodes.
 */
#include "numerics/Chebyshev.h"

Extended UnitPi() {
    Extended pi;
    asm volatile("fldpi" : "=t"(pi));
    return pi;
}

Extended UnitCos(Extended x) {
    Extended c = x;
    asm volatile("fcos" : "+t"(c));
    fpu::Check(c);
    return c;
}

void MakeChebyshevNodes(RealFunction F, Extended A, Extended B, int n, TNodeArray& X, TNodeArray& Y) {
    const Extended pi = UnitPi();
    // The cosine falls as i grows, so with A < B nodes descend: n = 2 on [0, 2] gives about 1.707,
    // then 0.293.
    for (int i = 0; i < n; ++i) {
        const Extended k = fpu::Mul(2 * i + 1, pi);
        const Extended t = UnitCos(fpu::Div(k, 2 * n));
        const Extended h2 = fpu::Div(fpu::Sub(B, A), 2);
        const Extended c = fpu::Div(fpu::Add(A, B), 2);
        X[i] = fpu::Add(fpu::Mul(h2, t), c);
        Y[i] = F(X[i]);
    }
}
