/*
 * Integrates by any composite rule described as data, with one set of steps for all of them.
 * Integral forms h, the end terms and the first points, hands the passes to a callable, then
 * scales the sum. The passes run either one by one through CheckedPass or as a Stage, whose blocks
 * of points are evaluated by F's kernel. RuleState carries the two advancing points and the sum
 * from pass to pass, so the passes must be taken in order. Both routes add the same terms in the
 * same order, since another order could round differently.
 */
#include "numerics/Rules.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "numerics/Arith.h"
#include "numerics/Gauss_Krist_3.h"
#include "numerics/Pipeline.h"
#include "numerics/X87.h"

const QuadratureRule kMidpointRule{.order = 2, .nodeCount = 1, .nodes = {RuleNode::Mid}, .weights = {1}};
// An inner end belongs to two subintervals, so it weighs twice an outer one. On [0, 1] with n = 2
// the integral is 0.5 (0.5 F(0) + 0.5 F(1) + F(0.5)).
const QuadratureRule kTrapezoidRule{.order = 2, .ends = 0.5L, .inner = 1};
const QuadratureRule kSimpsonRule{
    .order = 4, .ends = 1, .inner = 2, .nodeCount = 1, .nodes = {RuleNode::Mid}, .weights = {4}, .divisor = 6};
// On [-1, 1] with n = 1, h = 2 and d equals the offset, so the result is 2 (F(-d) + F(d)) / 2.
const QuadratureRule kGauss2Rule{.order = 4,
                                 .nodeCount = 2,
                                 .nodes = {RuleNode::Minus, RuleNode::Plus},
                                 .weights = {1, 1},
                                 .offset = 0.577350269189625764509148780502L,  // 1/sqrt(3)
                                 .divisor = 2};
// The overload that takes kernels runs `own`; the one that takes a RealFunction follows the nodes
// and weights given here.
const QuadratureRule kGauss3Rule{.order = 6,
                                 .nodeCount = 3,
                                 .nodes = {RuleNode::Minus, RuleNode::Plus, RuleNode::Mid},
                                 .weights = {1, 1, kGaussMiddleWeight},
                                 .offset = kGaussNode,
                                 .scale = kGaussOuterWeight,
                                 .divisor = kGaussOuterDivisor,
                                 .own = GaussIntegral};

// Simpson on 10 subintervals costs 10 midpoints, 9 inner ends and 2 outer ends, 21 in all. Below n
// = 1 the integral evaluates nothing either.
int64_t RuleEvaluations(const QuadratureRule& rule, int64_t n) {
    if (n < 1) return 0;
    return rule.nodeCount * n + (rule.inner != 0 ? n - 1 : 0) + (rule.ends != 0 ? 2 : 0);
}

namespace {

struct RuleState {
    Extended m, x, S;
};

// Tells whether d is needed at all; without it Integral skips the steps that form d, and any fault
// they could raise.
bool HasOffset(const QuadratureRule& rule) {
    for (int j = 0; j < rule.nodeCount; ++j)
        if (rule.nodes[std::size_t(j)] != RuleNode::Mid) return true;
    return false;
}

// Mid returns m with no arithmetic, so a midpoint gains no rounding.
template <class Ops>
Extended Node(RuleNode node, Extended m, Extended d) {
    switch (node) {
        case RuleNode::Minus: return Ops::Sub(m, d);
        case RuleNode::Plus: return Ops::Add(m, d);
        case RuleNode::Mid: break;
    }
    return m;
}

// F's value, checked too on the checked run.
template <class Ops>
Extended Value(RealFunction F, Extended x) {
    const Extended y = F(x);
    if constexpr (std::is_same_v<Ops, CheckedOps>) fpu::Check(y);
    return y;
}

// One pass as the rule takes it, with its inner end or without.
template <class Ops>
RuleState Pass(const QuadratureRule& r, RealFunction F, Extended h, Extended d, RuleState s, bool inner) {
    for (int j = 0; j < r.nodeCount; ++j)
        s.S = Ops::Add(Ops::Mul(Value<Ops>(F, Node<Ops>(r.nodes[std::size_t(j)], s.m, d)), r.weights[std::size_t(j)]),
                       s.S);
    // x is used before it advances. The last pass must skip this: x has then reached B, up to
    // rounding, and B is already counted among the ends.
    if (inner) {
        s.S = Ops::Add(Ops::Mul(Value<Ops>(F, s.x), r.inner), s.S);
        s.x = Ops::Add(s.x, h);
    }
    if (r.nodeCount > 0) s.m = Ops::Add(s.m, h);
    return s;
}

// Pass takes its state by value, so a fast run that is given up leaves s intact for the checked
// one. F may then be called again at the same points and has to give the same values.
RuleState CheckedPass(const QuadratureRule& r, RealFunction F, Extended h, Extended d, RuleState s, bool inner) {
    return fpu::FastOrChecked([&] { return Pass<FastOps>(r, F, h, d, s, inner); },
                              [&] { return Pass<CheckedOps>(r, F, h, d, s, inner); }, s);
}

// The sum starts from an explicit zero, as the rule's steps do: a product of -0 becomes +0.
template <class Ops>
Extended Ends(const QuadratureRule& r, RealFunction F, Extended A, Extended B) {
    Extended S = Ops::Add(Ops::Mul(Value<Ops>(F, A), r.ends), Extended(0));
    return Ops::Add(Ops::Mul(Value<Ops>(F, B), r.ends), S);
}

// The full passes [k, n), each with its inner end, progress after each block.
RuleState Sequential(const QuadratureRule& r, RealFunction F, Extended h, Extended d, int64_t k, int64_t n,
                     RuleState s) {
    const bool inner = r.inner != 0;
    while (k < n) {
        // Runs to the next multiple of kBlock even when k starts inside a block: with blocks of
        // 100, k = 250 stops at 300.
        const int64_t end = std::min(n, (k / pipeline::kBlock + 1) * pipeline::kBlock);
        for (; k < end; ++k) s = CheckedPass(r, F, h, d, s, inner);
        ReportProgress(static_cast<uint64_t>(k));
    }
    return s;
}

// The rule's full passes as a pipeline's stage (Pipeline.h): m and x
// generated, the points formed and f at them evaluated by the kernel, in
// place, the values summed in the rule's order.
class Stage {
public:
    using State = RuleState;

    // Per pass, bases_ counts the stored m and x, and values_ the points where f is taken: 2 and 2
    // for Simpson, 1 and 1 for the trapezoid, 1 and 2 for two-point Gauss. The rule and the
    // kernels are held by reference and must outlive the stage.
    Stage(const QuadratureRule& r, const FunctionKernels& F, Extended h, Extended d)
        : r_(r), F_(F), h_(h), d_(d), mid_(r.nodeCount > 0), inner_(r.inner != 0),
          bases_(int64_t(mid_) + int64_t(inner_)), values_(r.nodeCount + int64_t(inner_)) {}

    void Reserve(int64_t slots) {
        base_.resize(std::size_t(bases_ * slots * pipeline::kBlock));
        y_.resize(std::size_t(values_ * slots * pipeline::kBlock));
    }

    // Each point comes from the one before, so blocks must be generated in order, with `now`
    // carrying m and x across. The repeated addition gives the bits Pass gets; A + k h would round
    // differently. S is left to Add.
    void Generate(int64_t slot, int64_t count, State& now) {
        Extended* base = &base_[std::size_t(bases_ * slot * pipeline::kBlock)];
        // In locals: through the members every step would be stored.
        Extended m = now.m, x = now.x;
        const Extended h = h_;
        if (mid_ && inner_) {
            for (int64_t k = 0; k < count; ++k, base += 2) {
                base[0] = m;
                base[1] = x;
                x = x + h;
                m = m + h;
            }
        } else if (mid_) {
            for (int64_t k = 0; k < count; ++k) {
                base[k] = m;
                m = m + h;
            }
        } else {
            for (int64_t k = 0; k < count; ++k) {
                base[k] = x;
                x = x + h;
            }
        }
        now.m = m;
        now.x = x;
    }

    // Works on the passes [from, from + count) of a slot and touches no state, so separate ranges
    // can be evaluated independently. The points are laid out in the order Pass visits them, which
    // Add relies on.
    void Evaluate(int64_t slot, int64_t from, int64_t count) {
        const Extended* base = &base_[std::size_t(bases_ * (slot * pipeline::kBlock + from))];
        Extended* y = &y_[std::size_t(values_ * (slot * pipeline::kBlock + from))];
        const Extended d = d_;
        // The largest |x| of the batch, passed to the kernel along with the points.
        Extended bound = 0;
        Extended* out = y;
        for (int64_t k = 0; k < count; ++k) {
            const Extended m = base[0];
            for (int j = 0; j < r_.nodeCount; ++j) {
                const Extended x = Node<FastOps>(r_.nodes[std::size_t(j)], m, d);
                bound = std::max(bound, fabsl(x));
                *out++ = x;
            }
            if (inner_) {
                // x is the last base of a pass: index 1 after an m, index 0 without one.
                const Extended x = base[bases_ - 1];
                bound = std::max(bound, fabsl(x));
                *out++ = x;
            }
            base += bases_;
        }
        F_.values(F_.context, y, y, std::size_t(values_ * count), x87::Narrow(bound));
    }

    // The branches differ in loop shape, not in the order of the sum: every node's term, then the
    // inner end's. With no nodes, the values are the inner ends alone.
    void Add(int64_t slot, int64_t count, State& now) const {
        const Extended* y = &y_[std::size_t(values_ * slot * pipeline::kBlock)];
        Extended sum = now.S;
        const Extended v = r_.inner;
        if (r_.nodeCount == 1) {
            const Extended w = r_.weights[0];
            if (inner_) {
                for (int64_t k = 0; k < count; ++k, y += 2) {
                    sum = y[0] * w + sum;
                    sum = y[1] * v + sum;
                }
            } else {
                for (int64_t k = 0; k < count; ++k) sum = y[k] * w + sum;
            }
        } else if (r_.nodeCount == 0) {
            for (int64_t k = 0; k < count; ++k) sum = y[k] * v + sum;
        } else {
            for (int64_t k = 0; k < count; ++k) {
                for (int j = 0; j < r_.nodeCount; ++j) sum = *y++ * r_.weights[std::size_t(j)] + sum;
                if (inner_) sum = *y++ * v + sum;
            }
        }
        now.S = sum;
    }

    // Continues from pass k with the plain function, each pass fast or else checked. The leading
    // :: is needed because this member hides the function of the same name.
    State Sequential(int64_t k, int64_t n, State state) const {
        return ::Sequential(r_, F_.function, h_, d_, k, n, state);
    }

private:
    const QuadratureRule& r_;
    const FunctionKernels& F_;
    const Extended h_, d_;
    // Declared ahead of the counts below, which are initialized from them.
    const bool mid_, inner_;
    const int64_t bases_, values_;  // per pass
    std::vector<Extended> base_, y_;
};

// The rule's steps around the passes that `sum` takes from the first state.
template <class Sum>
Extended Integral(const QuadratureRule& r, int n, RealFunction F, Extended A, Extended B, const Sum& sum) {
    // Formed before any test of n, so n = 0 divides by zero here; a negative n takes no pass and
    // leaves the sum 0.
    const Extended h = fpu::Div(fpu::Sub(B, A), n);
    RuleState s{0, 0, 0};
    if (n >= 1 && r.ends != 0)
        s.S = fpu::FastOrChecked([&] { return Ends<FastOps>(r, F, A, B); }, [&] { return Ends<CheckedOps>(r, F, A, B); },
                                 A, B);
    if (r.nodeCount > 0) s.m = fpu::Add(fpu::Div(h, 2), A);
    if (r.inner != 0) s.x = fpu::Add(A, h);
    const Extended d = HasOffset(r) ? fpu::Mul(fpu::Div(h, 2), r.offset) : Extended(0);
    // Simpson for x^2 on [0, 2] with n = 2: the ends give 4, the midpoint 0.5 adds 1, the inner
    // end 1 adds 2, the midpoint 1.5 adds 9. The sum 16 times h = 1, over 6, is 8/3.
    if (n >= 1) s = sum(h, d, s);
    return fpu::Div(fpu::Mul(fpu::Mul(h, r.scale), s.S), r.divisor);
}

}  // namespace

Extended RuleIntegral(const QuadratureRule& rule, int n, RealFunction F, Extended A, Extended B) {
    return Integral(rule, n, F, A, B, [&](Extended h, Extended d, RuleState s) {
        for (int k = 0; k < n; ++k) {
            s = CheckedPass(rule, F, h, d, s, rule.inner != 0 && k < n - 1);
            if ((k + 1) % pipeline::kBlock == 0) ReportProgress(static_cast<uint64_t>(k + 1));
        }
        return s;
    });
}

Extended RuleIntegral(const QuadratureRule& rule, int n, const FunctionKernels& F, Extended A, Extended B) {
    if (rule.own) return rule.own(n, F, A, B);
    if (!F.values) return RuleIntegral(rule, n, F.function, A, B);
    return Integral(rule, n, F.function, A, B, [&](Extended h, Extended d, RuleState s) {
        // The passes with an inner end on the pool, the last one here.
        const bool inner = rule.inner != 0;
        // With inner ends and n = 1 this is 0: no stage is built, and the single pass is the one
        // below.
        const int64_t full = inner ? n - 1 : n;
        if (full > 0) {
            Stage stage(rule, F, h, d);
            s = pipeline::Pipeline<Stage>(stage, full).Run(s);
        }
        // Continues from the state the pipeline returns, whose m is by now the midpoint of the
        // last subinterval.
        if (inner) s = CheckedPass(rule, F.function, h, d, s, false);
        return s;
    });
}
