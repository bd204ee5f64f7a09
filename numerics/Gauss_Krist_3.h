#pragma once
#include "Extended.h"

// Integral of F over [A, B] by the three-point Gauss rule on n equal
// subintervals. A > B gives minus the integral over [B, A]; n <= 0 gives 0
// after h = (B - A) / n, so n = 0 is a division fault.
Extended GaussIntegral(int n, TRealFunc F, Extended A, Extended B);
