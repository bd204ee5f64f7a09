/*
 * Packs a function's text, kernels, poles and precise evaluation into one constant block that
 * copies share. Equality compares block addresses, so building from one text twice gives unequal
 * functions. ProgramFunction builds its block once.
 */
#include "function/StudiedFunction.h"

#include <utility>

#include "function/BlockKernels.h"
#include "function/SourceFunc.h"

StudiedFunction::StudiedFunction(std::string text, FunctionKernels kernels, std::vector<Extended> poles,
                                 std::shared_ptr<const void> owner, PreciseFunction precise)
    : data_(std::make_shared<const Data>(
          Data{std::move(text), kernels, std::move(poles), std::move(owner), precise})) {}

const Extended* StudiedFunction::PoleIn(Extended A, Extended B) const {
    // Both ends count: with a pole at 0, A = 1 and B = 0 find it. The pointer lasts while a copy
    // holds the data.
    for (const Extended& pole : data_->poles)
        if ((A <= pole && pole <= B) || (B <= pole && pole <= A)) return &pole;
    return nullptr;
}

const StudiedFunction& ProgramFunction() {
    static const StudiedFunction f(
        "e^x/x^3-sin^3(x)", SourceFuncKernels, {0}, {},
        PreciseFunction([](const void*, Precise& y, const Precise& x) { SourceFuncPrecise(y, x); }, nullptr));
    return f;
}

StudiedFunction FormulaFunction(Formula formula) {
    // On the heap before its address is taken: precise keeps a bare pointer, which owned keeps
    // valid.
    auto owned = std::make_shared<const Formula>(std::move(formula));
    const PreciseFunction precise(
        [](const void* formula, Precise& y, const Precise& x) { static_cast<const Formula*>(formula)->EvaluatePrecise(y, x); },
        owned.get());
    return StudiedFunction(owned->Text(), BlockKernels(*owned), {}, owned, precise);
}
