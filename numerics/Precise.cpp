#include "numerics/Precise.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// MPFR keeps its constants (pi, ln 2) per thread and frees them only when
// asked: a thread that has computed in these bits frees them as it ends.
struct ThreadCaches {
    bool used = false;
    ~ThreadCaches() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};
thread_local ThreadCaches caches;

}  // namespace

Precise::Precise(Extended x) : Precise() {
    // Every computation in these bits starts from extended inputs, so this
    // thread's caches are freed as it ends.
    caches.used = true;
    // The bits as they are, with no x87 step: the 64-bit significand with
    // its explicit leading bit, the 15-bit exponent and the sign.
    uint64_t significand;
    uint16_t top;
    std::memcpy(&significand, &x, 8);
    std::memcpy(&top, reinterpret_cast<const char*>(&x) + 8, 2);
    const int exponent = top & 0x7FFF;
    const bool negative = top & 0x8000;
    if (exponent == 0x7FFF) {
        if (significand << 1)
            mpfr_set_nan(v_);
        else
            mpfr_set_inf(v_, negative ? -1 : 1);
        return;
    }
    // A subnormal has the exponent of the smallest normal.
    const long scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    static_assert(sizeof(unsigned long) == 8);
    mpfr_set_ui_2exp(v_, significand, scale, MPFR_RNDN);
    if (negative) mpfr_neg(v_, v_, MPFR_RNDN);
    if (significand == 0 && negative) mpfr_set_zero(v_, -1);
}

int AgreeingDigits(Extended value, const Precise& exact) {
    if (!exact.Finite()) return -1;
    if (!std::isfinite(value)) return 0;
    Precise error(value);
    mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
    if (mpfr_zero_p(error.get())) return kAllDigits;
    if (mpfr_zero_p(exact.get())) return 0;
    mpfr_div(error.get(), error.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(error.get(), error.get(), MPFR_RNDN);
    mpfr_log10(error.get(), error.get(), MPFR_RNDN);
    mpfr_neg(error.get(), error.get(), MPFR_RNDN);
    if (mpfr_cmp_si(error.get(), 0) <= 0) return 0;
    if (mpfr_cmp_si(error.get(), kAllDigits) >= 0) return kAllDigits;
    return int(mpfr_get_si(error.get(), MPFR_RNDD));
}
