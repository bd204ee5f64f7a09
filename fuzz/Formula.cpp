// Properties of the formula reader and its two evaluations for every input:
// reading never crashes, hangs or leaves a fault flag up; a rejected text
// names a position inside it; and for a formula read, the fast program and
// the checked steps agree at a set of points: the same bits, or the checked
// steps throw one of the three faults exactly where the fast program raised
// a fault flag; the evaluation in 256 bits runs at every point without
// touching the flags. The first byte of an input picks the decimal separator.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "function/Formula.h"

namespace {

[[noreturn]] void Fail(const std::string& text, const std::string& what) {
    std::fprintf(stderr, "property broken for \"%s\": %s\n", text.substr(0, 200).c_str(), what.c_str());
    std::abort();
}

uint16_t Status() {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw)::"memory");
    return sw;
}

uint16_t Control() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw)::"memory");
    return cw;
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

std::string Show(Extended x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", x);
    return buf;
}

const Extended kPoints[] = {0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 2.0L, 3.7L, -2.5L, 1e-300L,
                            1e300L, 1e4000L, -0x1p63L, 710.0L, 12000.0L, 4.2L, -7.9L};
constexpr size_t kCount = sizeof kPoints / sizeof kPoints[0];

void CheckPoints(const Formula& f, const std::string& text) {
    Extended block[kCount];
    fpu::ClearFlags();
    f.Evaluate(kPoints, block, kCount);
    const bool blockRose = Status() & fpu::kFaults;
    for (size_t i = 0; i < kCount; ++i) {
        Extended x = kPoints[i];
        Extended fast;
        fpu::ClearFlags();
        const uint16_t before = fpu::StatusBefore(x);
        f.Evaluate(&x, &fast, 1);
        const bool rose = fpu::FaultRose(before, fpu::StatusAfter(fast));
        fpu::ClearFlags();
        if (!blockRose && rose) Fail(text, "a point raised a flag that its block did not, x = " + Show(x));
        if (!blockRose && !SameBits(block[i], fast)) Fail(text, "the block and the point differ, x = " + Show(x));
        try {
            const Extended checked = f(x);
            if (rose) Fail(text, "the fast program raised a fault flag, the checked steps did not fault, x = " + Show(x));
            if (!SameBits(checked, fast))
                Fail(text, "fast " + Show(fast) + " but checked " + Show(checked) + ", x = " + Show(x));
            if (Status() & fpu::kFaults) Fail(text, "the checked steps left a fault flag up, x = " + Show(x));
        } catch (const EMathError& e) {
            if (!rose) Fail(text, std::string("the checked steps threw ") + e.what() + " where no flag rose, x = " + Show(x));
            if ((Status() & fpu::kFaults) || (Control() & 0x0F3F) != 0x033F)
                Fail(text, "a fault left the unit otherwise than fpu::Raise does");
        }
        fpu::ClearFlags();
        Precise y;
        f.EvaluatePrecise(y, Precise(x));
        if (Status() & fpu::kFaults) Fail(text, "the evaluation in 256 bits raised a fault flag, x = " + Show(x));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetFloatingPointPolicy();
    const bool decimalComma = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto result = Formula::Parse(text, decimalComma);
    if (Status() & fpu::kFaults) Fail(text, "reading left a fault flag up");
    if (auto* e = std::get_if<FormulaError>(&result)) {
        // A position inside the text or just past its end; a character is
        // a byte at least.
        if (e->position < 1 || (e->kind != FormulaError::Kind::TooLong && size_t(e->position) > text.size() + 1))
            Fail(text, "error position " + std::to_string(e->position) + " outside the text");
        return 0;
    }
    const Formula& f = std::get<Formula>(result);
    if (f.Text() != text) Fail(text, "the text was not kept as typed");
    CheckPoints(f, text);
    fpu::ClearFlags();
    return 0;
}
