#include "numerics/Gauss_Krist_3.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "numerics/Arith.h"
#include "numerics/Job.h"
#include "numerics/Pipeline.h"
#include "numerics/X87.h"

namespace {

// One subinterval as the rule takes it; checked, F's value is checked too.
template <class Ops>
GaussState Subinterval(RealFunction F, Extended h, GaussState state) {
    auto f = [F](Extended x) {
        const Extended y = F(x);
        if constexpr (std::is_same_v<Ops, CheckedOps>) fpu::Check(y);
        return y;
    };
    auto [m, S] = state;
    Extended d = Ops::Mul(Ops::Div(h, 2), kGaussNode);
    S = Ops::Add(f(Ops::Sub(m, d)), S);
    d = Ops::Mul(Ops::Div(h, 2), kGaussNode);
    S = Ops::Add(f(Ops::Add(m, d)), S);
    S = Ops::Add(Ops::Mul(f(m), kGaussMiddleWeight), S);
    m = Ops::Add(m, h);
    return {m, S};
}

// Subintervals [k, n) one by one from `state`, progress reported after each block.
GaussState Sequential(RealFunction F, Extended h, int64_t k, int64_t n, GaussState state) {
    while (k < n) {
        const int64_t end = std::min(n, (k / pipeline::kBlock + 1) * pipeline::kBlock);
        for (; k < end; ++k) state = GaussSubinterval(F, h, state);
        ReportProgress(static_cast<uint64_t>(k));
    }
    return state;
}

// The rule for F with its kernels as a pipeline's stage (Pipeline.h): the
// midpoints generated, f at the three points of each by the kernel.
class Stage {
public:
    using State = GaussState;

    Stage(const FunctionKernels& F, Extended h) : F_(F), h_(h), d_((h / 2) * kGaussNode) {}

    void Reserve(int64_t slots) {
        midpoints_.resize(std::size_t(slots * pipeline::kBlock));
        values_.resize(std::size_t(3 * slots * pipeline::kBlock));
    }

    void Generate(int64_t slot, int64_t count, State& now) {
        Extended* mid = &midpoints_[std::size_t(slot * pipeline::kBlock)];
        // In locals: through the members every step would be stored.
        Extended next = now.m;
        const Extended h = h_;
        for (int64_t k = 0; k < count; ++k) {
            mid[k] = next;
            next = next + h;
        }
        now.m = next;
    }

    void Evaluate(int64_t slot, int64_t from, int64_t count) {
        const Extended* mid = &midpoints_[std::size_t(slot * pipeline::kBlock + from)];
        Extended* y = &values_[std::size_t(3 * (slot * pipeline::kBlock + from))];
        // The midpoints are monotone: the ends bound them all.
        F_.gaussTriples(F_.context, mid, d_, y, std::size_t(count),
                        x87::Narrow(std::max(fabsl(mid[0]), fabsl(mid[count - 1])) + fabsl(d_)));
    }

    void Add(int64_t slot, int64_t count, State& now) const {
        const Extended* y = &values_[std::size_t(3 * slot * pipeline::kBlock)];
        Extended sum = now.S;
        const Extended weight = kGaussMiddleWeight;
        for (int64_t i = 0; i < 3 * count; i += 3) {
            sum = y[i] + sum;
            sum = y[i + 1] + sum;
            sum = y[i + 2] * weight + sum;
        }
        now.S = sum;
    }

    State Sequential(int64_t k, int64_t n, State state) const { return ::Sequential(F_.function, h_, k, n, state); }

private:
    const FunctionKernels& F_;
    const Extended h_, d_;
    std::vector<Extended> midpoints_, values_;
};

// The rule's ends around the subintervals that `sum` takes from the first
// midpoint's state.
template <class Sum>
Extended Integral(int n, Extended A, Extended B, const Sum& sum) {
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    GaussState state{fpu::Add(fpu::Div(h, 2), A), 0};
    if (n > 0) state = sum(h, state);
    return fpu::Div(fpu::Mul(fpu::Mul(h, kGaussOuterWeight), state.S), kGaussOuterDivisor);
}

}  // namespace

GaussState GaussSubinterval(RealFunction F, Extended h, GaussState state) {
    return fpu::FastOrChecked([&] { return Subinterval<FastOps>(F, h, state); },
                              [&] { return Subinterval<CheckedOps>(F, h, state); }, state);
}

Extended GaussIntegral(int n, RealFunction F, Extended A, Extended B) {
    return Integral(n, A, B, [&](Extended h, GaussState state) { return Sequential(F, h, 0, n, state); });
}

Extended GaussIntegral(int n, const FunctionKernels& F, Extended A, Extended B) {
    if (!F.gaussTriples) return GaussIntegral(n, F.function, A, B);
    return Integral(n, A, B,
                    [&](Extended h, GaussState state) {
                        Stage stage(F, h);
                        return pipeline::Pipeline<Stage>(stage, n).Run(state);
                    });
}
