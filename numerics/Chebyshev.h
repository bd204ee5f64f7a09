#pragma once
// Chebyshev nodes: the cure for the growth of the error at high n that
// equally spaced nodes show.
#include "numerics/Polinom_Hytona.h"
#include "numerics/RealFunction.h"

// The n Chebyshev nodes of F over [A, B] and F at them, node by node, each
// step one checked extended operation in this order: k := (2i + 1) pi with
// the unit's own pi, k / (2n), t_i := its cosine, h2 := (B - A) / 2,
// c := (A + B) / 2, X[i] := h2 t_i + c; then Y[i] := F(X[i]). A fault in a
// step or in F ends it there.
void MakeChebyshevNodes(RealFunction F, Extended A, Extended B, int n, TNodeArray& X, TNodeArray& Y);

// pi as the unit loads it (fldpi): rounded to nearest under the policy.
Extended UnitPi();
// The unit's cosine (fcos) of x, |x| < 2^63; checked.
Extended UnitCos(Extended x);
