#pragma once
// Arithmetic policies for the routines written once and run both ways of
// fpu::FastOrChecked: at full speed, or one checked step at a time.
#include "numerics/Extended.h"

struct FastOps {
    static Extended Add(Extended a, Extended b) { return a + b; }
    static Extended Sub(Extended a, Extended b) { return a - b; }
    static Extended Mul(Extended a, Extended b) { return a * b; }
    static Extended Div(Extended a, Extended b) { return a / b; }
    static Extended Exp(Extended x) { return FastExp(x); }
};

struct CheckedOps {
    static Extended Add(Extended a, Extended b) { return fpu::Add(a, b); }
    static Extended Sub(Extended a, Extended b) { return fpu::Sub(a, b); }
    static Extended Mul(Extended a, Extended b) { return fpu::Mul(a, b); }
    static Extended Div(Extended a, Extended b) { return fpu::Div(a, b); }
    static Extended Exp(Extended x) { return ::Exp(x); }
};
