#pragma once
// The Approximate command's nodes, and its sample points computed in bulk.
//
// Sample s is t = SamplePoint(A, B, M, s), f(t) and the Newton polynomial at
// t, each handed over as a double. The divided differences do not depend on
// t, so they are formed once here instead of once per sample; the
// polynomial's running product and sum are then the same steps as a full
// evaluation, and every value is bit for bit the one the step-by-step
// command computes.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/Arith.h"
#include "numerics/Kernels.h"
#include "numerics/Point.h"
#include "numerics/Polinom_Hytona.h"

// The nodes of F over [A, B]: h := (B - A) / (n - 1), then for i = 1, ..., n
// X[i-1] := (i - 1) h + A and Y[i-1] := F(X[i-1]), every step checked.
void MakeNodes(RealFunction F, Extended A, Extended B, int n, TNodeArray& X, TNodeArray& Y);

// The first n nodes as the chart draws them: as doubles, a node beyond a
// double's range left out rather than rounded, which would leave the
// overflow flag up.
std::vector<Point> NodePoints(const TNodeArray& X, const TNodeArray& Y, int n);

// t := (s BmA) / M + A with the arithmetic `Ops`, from BmA = B - A.
template <class Ops>
Extended SamplePointFrom(Extended A, Extended BmA, Extended M, Extended s) {
    return Ops::Add(Ops::Div(Ops::Mul(s, BmA), M), A);
}

// Sample s of M over [A, B]: t = (s (B - A)) / M + A, every step checked.
inline Extended SamplePoint(Extended A, Extended B, int M, uint64_t s) {
    return SamplePointFrom<CheckedOps>(A, fpu::Sub(B, A), M, s);
}

// |f - p| as the error line shows it: formed in extended from the values
// before either is rounded, then handed over as a double. f and p are those
// of a sample handed over without a fault, so the difference is finite.
inline double SampleError(Extended f, Extended p) { return static_cast<double>(fabsl(f - p)); }

class SamplePlan {
public:
    // Every sample step by step (StepByStep): Compute does none.
    SamplePlan(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X, const TNodeArray& Y);
    // The samples in bulk through F's kernels.
    SamplePlan(const FunctionKernels& F, Extended A, Extended B, int n, int M, const TNodeArray& X,
               const TNodeArray& Y);

    // M + 1.
    uint64_t Count() const { return count_; }
    // The samples' x descend: B < A.
    bool Descending() const { return B_ < grid_.A; }

    // Samples [first, first + count) as the points (x, f) and (x, p), and,
    // where `error` is given, (x, SampleError(f, p)) from the values before
    // they are rounded. Returns how many leading samples were computed
    // without a fault flag; the sample after them must be done step by step,
    // which reports its fault where it arises. For a plan without kernels
    // that is every sample. Without `function` nor `error`, the polynomial
    // alone: f is neither computed nor its faults seen.
    std::size_t Compute(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                        Point* error = nullptr) const;

    // The same samples written as columns: sample first + i at out.x[i],
    // out.f[i], ... (at [-i] where `reversed`), x the samples' t as a double.
    // A column not given is not written; f is computed where `f` or `e` is
    // given.
    struct Columns {
        double *x, *f, *p, *e;
        bool reversed;
    };
    std::size_t Compute(uint64_t first, std::size_t count, const Columns& out) const;

    // Sample s as the command writes it, one checked step after another: t,
    // the point (t, F(t)) to `functionPoint`, then the point (t, P(t)) and
    // SampleError(F(t), P(t)) to `polynomialPoint`, every value handed over
    // as a double. A fault leaves the points given before it.
    template <class FunctionPoint, class PolynomialPoint>
    void StepByStep(uint64_t s, const FunctionPoint& functionPoint, const PolynomialPoint& polynomialPoint) const {
        const Extended t = SamplePoint(grid_.A, B_, grid_.M, s);
        const double x = ToDouble(t);
        const Extended f = F_(t);
        functionPoint(Point{x, ToDouble(f)});
        const Extended p = NewtonPolynomial(X_, Y_, n_, t);
        polynomialPoint(Point{x, ToDouble(p)}, SampleError(f, p));
    }

private:
    SamplePlan(RealFunction F, const FunctionKernels* kernels, Extended A, Extended B, int n, int M,
               const TNodeArray& X, const TNodeArray& Y);
    std::size_t ComputeRange(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                             Point* error) const;
    template <class Block>
    std::size_t InMiniBlocks(std::size_t count, const Block& block) const;
    std::size_t Clean(uint64_t first, std::size_t count, Point* function, Point* polynomial, Point* error) const;
    void Samples(uint64_t first, std::size_t count, Point* function, Point* polynomial) const;
    void SamplesWithError(uint64_t first, std::size_t count, Point* function, Point* polynomial,
                          Point* error) const;
    Extended T(uint64_t s) const;
    Extended Polynomial(Extended t) const;
    // kExtended: the values also as they are before rounding, into `value`.
    template <bool kExtended>
    void PolynomialPair(uint64_t s, Point* polynomial, Extended* value = nullptr) const;

    RealFunction F_;
    const FunctionKernels* kernels_;  // none for a plain function
    SampleGrid grid_;
    Extended B_, M_;
    int n_;
    uint64_t count_;
    TNodeArray X_{}, Y_{}, coefficient_{};
    bool usable_ = false;  // false: every sample goes step by step
    bool narrow_ = false;  // every t within the narrow kernels' domain
};

// The largest SampleError over the M + 1 samples of the Approximate command
// with n nodes of F over [A, B] (the same nodes, plan and samples), and the
// x of the first sample that reaches it. A fault arises as in the command:
// in the nodes, or at the first sample that faults. Progress (Job.h) counts
// one per sample.
struct LargestError {
    double value, x;
};
LargestError MaxSampleError(RealFunction F, Extended A, Extended B, int n, int M);
// The same, the samples in bulk through F's kernels.
LargestError MaxSampleError(const FunctionKernels& F, Extended A, Extended B, int n, int M);

// The same over the samples of A, B and M with the first n nodes X, Y
// given (Chebyshev's, say) instead of equally spaced ones.
LargestError MaxSampleError(RealFunction F, Extended A, Extended B, int n, int M, const TNodeArray& X,
                            const TNodeArray& Y);
LargestError MaxSampleError(const FunctionKernels& F, Extended A, Extended B, int n, int M, const TNodeArray& X,
                            const TNodeArray& Y);
