#include "function/StudiedFunction.h"

#include <utility>

#include "function/BlockKernels.h"
#include "function/SourceFunc.h"

StudiedFunction::StudiedFunction(std::string text, FunctionKernels kernels, std::vector<Extended> poles,
                                 std::shared_ptr<const void> owner)
    : data_(std::make_shared<const Data>(Data{std::move(text), kernels, std::move(poles), std::move(owner)})) {}

const Extended* StudiedFunction::PoleIn(Extended A, Extended B) const {
    for (const Extended& pole : data_->poles)
        if ((A <= pole && pole <= B) || (B <= pole && pole <= A)) return &pole;
    return nullptr;
}

const StudiedFunction& ProgramFunction() {
    static const StudiedFunction f("e^x/x^3-sin^3(x)", SourceFuncKernels, {0});
    return f;
}

StudiedFunction FormulaFunction(Formula formula) {
    auto owned = std::make_shared<const Formula>(std::move(formula));
    return StudiedFunction(owned->Text(), BlockKernels(*owned), {}, owned);
}
