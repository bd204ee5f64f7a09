#pragma once
// The function the program studies, as one value: made once, handed to the
// windows and the commands, cheap to copy. A command keeps the value it ran
// with, so a line computed later comes from the same f.
#include <memory>
#include <string>
#include <vector>

#include "function/Formula.h"
#include "numerics/Kernels.h"
#include "numerics/Precise.h"

class StudiedFunction {
public:
    // `text`: the formula as the window writes it after "f(x)=".
    // `kernels.function` is the checked path; the block kernels are those it
    // has, or none. `poles`: the points where it is known to have no value.
    // `owner` keeps alive what the kernels refer to. `precise`: f in
    // kPreciseBits, which tells the true digits; none for a function without.
    StudiedFunction(std::string text, FunctionKernels kernels, std::vector<Extended> poles = {},
                    std::shared_ptr<const void> owner = {}, PreciseFunction precise = {});

    // f(x), one checked step after another: the first step that faults throws.
    Extended operator()(Extended x) const { return data_->kernels.function(x); }
    // For the rules: the checked path and the block kernels.
    const FunctionKernels& Kernels() const { return data_->kernels; }
    const std::string& Text() const { return data_->text; }
    // f in kPreciseBits (numerics/Precise.h); may be none.
    PreciseFunction PreciseEvaluation() const { return data_->precise; }
    // The first pole in [A, B] (in either order), if f is known to have one.
    const Extended* PoleIn(Extended A, Extended B) const;

    // The same value: made once, copies compare equal.
    bool operator==(const StudiedFunction& other) const { return data_ == other.data_; }

private:
    struct Data {
        std::string text;
        FunctionKernels kernels;
        std::vector<Extended> poles;
        std::shared_ptr<const void> owner;
        PreciseFunction precise;
    };
    std::shared_ptr<const Data> data_;
};

// The program's own f(x) = e^x/x^3 - sin^3(x) (SourceFunc.h), with its x87
// kernels, its pole at 0 and its precise evaluation.
const StudiedFunction& ProgramFunction();

// The function of a formula read from the user's text: the text as typed,
// kernels that evaluate blocks of points (BlockKernels.h), no poles known,
// and its precise evaluation (Formula::EvaluatePrecise).
StudiedFunction FormulaFunction(Formula formula);
