#pragma once
// The composite rules as written, each its own loop, one checked step after
// another on one thread, F's value checked as it comes: the reference the
// rules' fast paths (numerics/Rules.h) are compared with, and the README's
// step order.
#include "numerics/RealFunction.h"

namespace literal {

// h := (B - A) / n;  m := h / 2 + A;  S := 0;
// n times: S := F(m) + S;  m := m + h;
// h S.
Extended MidpointIntegral(int n, RealFunction F, Extended A, Extended B);

// h := (B - A) / n;  S := 0;  S := F(A) 0.5 + S;  S := F(B) 0.5 + S;
// x := A + h;
// n - 1 times: S := F(x) + S;  x := x + h;
// h S.
Extended TrapezoidIntegral(int n, RealFunction F, Extended A, Extended B);

// h := (B - A) / n;  S := 0;  S := F(A) + S;  S := F(B) + S;
// m := h / 2 + A;  x := A + h;
// n times: S := F(m) 4 + S;
//          on every pass but the last: S := F(x) 2 + S;  x := x + h;
//          m := m + h;
// (h S) / 6.
Extended SimpsonIntegral(int n, RealFunction F, Extended A, Extended B);

// h := (B - A) / n;  m := h / 2 + A;  d := (h / 2) 0.577350269189625764509...;
// S := 0;
// n times: S := F(m - d) + S;  S := F(m + d) + S;  m := m + h;
// (h S) / 2.
Extended Gauss2Integral(int n, RealFunction F, Extended A, Extended B);

}  // namespace literal
