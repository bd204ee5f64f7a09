#pragma once
#include "numerics/Extended.h"
#include "numerics/Kernels.h"
#include "numerics/Precise.h"

// f(x) = e^x / x^3 - sin^3(x), the function the program studies.
// x = 0 (or a cube that underflows to 0) is a division-by-zero fault; an
// e^x or x^3 beyond the extended range is an overflow fault.
Extended SourceFunc(Extended x);

// f's steps as written, each with the arithmetic `Ops` (Arith.h: FastOps or
// CheckedOps), the sine taken three times.
template <class Ops>
Extended SourceFuncSteps(Extended x);

// f in kPreciseBits, as the formula reads: y := e^x / x^3 - sin^3 x,
// NaN at 0.
void SourceFuncPrecise(Precise& y, const Precise& x);

// SourceFunc with its kernels, for the Gauss rule and the Approximate
// command's samples (SourceFuncKernels.cpp).
extern const FunctionKernels SourceFuncKernels;
