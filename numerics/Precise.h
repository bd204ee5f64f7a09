#pragma once
// Numbers of many more bits than the 80 of the number model, on MPFR: the
// second computation that tells which of the model's digits are true. Every
// operation is correctly rounded to kPreciseBits; a value that has none (a
// pole, the logarithm of a negative number) is NaN and stays NaN.
#include <mpfr.h>

#include "numerics/Extended.h"

// Some 77 decimal digits: far past the 19 of an extended, so that what the
// two computations disagree in is the model's rounding.
inline constexpr mpfr_prec_t kPreciseBits = 256;

class Precise {
public:
    Precise() { mpfr_init2(v_, kPreciseBits); }  // NaN
    // Exactly: every extended is a number of kPreciseBits.
    explicit Precise(Extended x);
    Precise(const Precise& other) : Precise() { mpfr_set(v_, other.v_, MPFR_RNDN); }
    Precise(Precise&& other) noexcept : Precise() { mpfr_swap(v_, other.v_); }
    Precise& operator=(const Precise& other) {
        mpfr_set(v_, other.v_, MPFR_RNDN);
        return *this;
    }
    ~Precise() { mpfr_clear(v_); }

    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }
    // Neither NaN nor infinite.
    bool Finite() const { return mpfr_number_p(v_) != 0; }
    // Rounded to nearest; a value beyond a double's range is infinite.
    double ToDouble() const { return mpfr_get_d(v_, MPFR_RNDN); }

private:
    mpfr_t v_;
};

// f in kPreciseBits, held by reference as RealFunction holds f: y := f(x),
// NaN where f has no value at x. Callable from several threads at once.
class PreciseFunction {
public:
    PreciseFunction() = default;
    PreciseFunction(void (*call)(const void* context, Precise& y, const Precise& x), const void* context)
        : call_(call), context_(context) {}
    explicit operator bool() const { return call_ != nullptr; }
    void operator()(Precise& y, const Precise& x) const { call_(context_, y, x); }

private:
    void (*call_)(const void*, Precise&, const Precise&) = nullptr;
    const void* context_ = nullptr;
};

// How many significant digits of `value` agree with `exact`: the whole
// part of -lg |value - exact| / |exact|, at least 0; kAllDigits where they
// are equal. None (-1) where `exact` has no value.
inline constexpr int kAllDigits = 100;
int AgreeingDigits(Extended value, const Precise& exact);
