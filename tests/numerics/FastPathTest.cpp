// The program's fast paths against the procedures done step by step: the
// same bits, the same fault at the same place, whatever the number of
// threads they run on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/Approximation.h"
#include "Faults.h"
#include "numerics/Gauss_Krist_3.h"
#include "numerics/Parallel.h"
#include "reference/Literal.h"
#include "function/BlockKernels.h"
#include "function/SourceFunc.h"

namespace {

// f's steps in plain C++ over blocks, as a typed formula is evaluated: the
// kernels made for such a function must form the points as f's own do.
struct StepsInBlocks {
    void Evaluate(const Extended* x, Extended* y, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) y[i] = SourceFuncSteps<FastOps>(x[i]);
    }
    Extended operator()(Extended x) const { return SourceFunc(x); }
};
const StepsInBlocks kStepsInBlocks;

struct KernelsCase {
    const char* name;
    FunctionKernels kernels;
};
const KernelsCase kKernels[] = {{"f's x87 kernels", SourceFuncKernels},
                                {"kernels of f's steps in blocks", BlockKernels(kStepsInBlocks)}};

// The pool's sizes the fast paths are run with; one, two and more than two
// workers fork in different ways.
constexpr int kThreadCounts[] = {1, 2, 3, 4, 8};

// The pool as it was made, once a test that resizes it has ended.
class WorkersKept {
public:
    ~WorkersKept() { SetWorkerCount(count_); }

private:
    const int count_ = WorkerCount();
};

struct GaussCase {
    const char* name;
    int n;
    Extended A, B;
    Fault fault = Fault::None;
};

// 2^-13 wide subintervals over 16 units with A chosen so that the midpoint of
// subinterval k is exactly 0.
constexpr Extended kStep = 0x1p-13L;
constexpr Extended ZeroAt(int k) { return -(k + 0.5L) * kStep; }

const GaussCase kGaussCases[] = {
    {"defaults", 100, 4, 7},
    {"many blocks", 100000, 4, 7},
    {"across 0", 7001, -1, 2.5L},
    {"reversed", 50001, 7, 4},
    {"empty interval", 10, 3, 3},
    {"tiny values", 5000, 1e-30L, 2e-30L},
    {"huge negative values", 40000, -1e30L, -1e29L},
    {"negative values across 2^62", 100000, -0x1p64L, -0x1p60L},
    {"small count", 2, 0.5L, 0.75L},
    {"midpoint on 0 in the first block", 131072, ZeroAt(1000), ZeroAt(1000) + 16, Fault::ZeroDivide},
    {"midpoint on 0 in a middle block", 131072, ZeroAt(40000), ZeroAt(40000) + 16, Fault::ZeroDivide},
    {"midpoint on 0 in the last subinterval", 131072, ZeroAt(131071), ZeroAt(131071) + 16, Fault::ZeroDivide},
    {"first midpoint on 0", 2, -1, 3, Fault::ZeroDivide},
    {"e^x overflows late", 100000, 11000, 11400, Fault::Overflow},
    // f near 1/x^3 grows towards B: only the second block's sum overflows,
    // so the fault is found from the first block not yet summed.
    {"sum beyond range in the last block", 2 * 16384, 10e-1643L, 1e-1643L, Fault::Overflow},
    {"no subintervals", 0, 4, 7, Fault::ZeroDivide},
    {"negative count", -5, 4, 7},
};

// The rule with f's kernels on each number of threads, and with f as a
// plain function, against the rule done one subinterval at a time.
TEST(FastGauss, EqualsTheRuleDoneStepByStep) {
    const WorkersKept kept;
    for (const auto& c : kGaussCases) {
        SCOPED_TRACE(c.name);
        Extended plain = 0, slow = 0;
        const Fault plainFault = FaultOf([&] { plain = GaussIntegral(c.n, SourceFunc, c.A, c.B); });
        const Fault slowFault = FaultOf([&] { slow = literal::GaussIntegral(c.n, literal::SourceFunc, c.A, c.B); });
        EXPECT_EQ(FaultName(plainFault), std::string(FaultName(slowFault)));
        EXPECT_EQ(FaultName(slowFault), std::string(FaultName(c.fault)));
        EXPECT_TRUE(SameBits(plain, slow)) << static_cast<double>(plain) << " vs " << static_cast<double>(slow);
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            SetWorkerCount(threads);
            for (const KernelsCase& k : kKernels) {
                SCOPED_TRACE(k.name);
                Extended fast = 0;
                const Fault fastFault = FaultOf([&] { fast = GaussIntegral(c.n, k.kernels, c.A, c.B); });
                EXPECT_EQ(FaultName(fastFault), std::string(FaultName(slowFault)));
                EXPECT_TRUE(SameBits(fast, slow)) << static_cast<double>(fast) << " vs " << static_cast<double>(slow);
            }
        }
    }
}

struct Nodes {
    TNodeArray X{}, Y{};
};

Nodes NodesOf(Extended A, Extended B, int n) {
    Nodes t;
    MakeNodes(SourceFunc, A, B, n, t.X, t.Y);
    return t;
}

// The fast plan in chunks, a faulting sample done step by step, as the
// Approximate command runs it.
// With `error`, each sample's error point too.
void FastSamples(const FunctionKernels& kernels, Extended A, Extended B, int n, int M, const Nodes& nodes,
                 literal::SampleLines& out, bool error) {
    const SamplePlan plan(kernels, A, B, n, M, nodes.X, nodes.Y);
    constexpr std::size_t kChunk = 3000;
    std::vector<Point> f(kChunk), p(kChunk), e(kChunk);
    for (uint64_t s = 0; s < plan.Count();) {
        const std::size_t count = std::min<uint64_t>(kChunk, plan.Count() - s);
        const std::size_t done = plan.Compute(s, count, f.data(), p.data(), error ? e.data() : nullptr);
        for (std::size_t i = 0; i < done; ++i) {
            out.x1.push_back(f[i].x);
            out.y1.push_back(f[i].y);
            out.x2.push_back(p[i].x);
            out.y2.push_back(p[i].y);
            if (error) {
                EXPECT_EQ(e[i].x, f[i].x);
                out.e.push_back(e[i].y);
            }
        }
        s += done;
        if (done < count) out.AddStepByStep(plan, s++, error);
    }
}

struct SampleCase {
    const char* name;
    Extended A, B;
    int n, M;
    Extended nodeA, nodeB;  // interval the nodes are built on, when it is not [A, B]
    Fault fault;
    std::size_t functionPoints, polynomialPoints;  // added before the fault
};

const SampleCase kSampleCases[] = {
    {"defaults", 4, 7, 6, 100, 0, 0, Fault::None, 0, 0},
    {"reversed", 7, 4, 6, 100, 0, 0, Fault::None, 0, 0},
    {"fifty nodes, many samples", 4, 7, 50, 100000, 0, 0, Fault::None, 0, 0},
    {"M = 2", -3, 5, 5, 2, 0, 0, Fault::None, 0, 0},
    {"sample on 0 after 50 points", -1, 1, 2, 100, 0, 0, Fault::ZeroDivide, 50, 50},
    {"sample on 0 in a later chunk", -1, 1, 2, 20000, 0, 0, Fault::ZeroDivide, 10000, 10000},
    {"sample on 0 first", 0, 1, 3, 20000, 1, 2, Fault::ZeroDivide, 0, 0},
    {"sample on 0 last", -1, 0, 3, 20000, -2, -1, Fault::ZeroDivide, 20000, 20000},
    {"empty interval: 0/0 in the polynomial", 5, 5, 4, 10, 0, 0, Fault::InvalidOp, 1, 0},
    {"f at tiny t beyond the double range", 1e-200L, 2e-200L, 3, 10, 1, 2, Fault::Overflow, 0, 0},
    {"e^t beyond range", 1e60L, 2e60L, 3, 5000, 1, 2, Fault::Overflow, 0, 0},
    {"polynomial beyond the double range midway", -1e150L, -1e155L, 3, 50000, 1, 2, Fault::Overflow, 3721, 3720},
    {"t beyond the double range", -1e400L, -2e400L, 3, 5, 1, 2, Fault::Overflow, 0, 0},
    // From -2^64 to -2^62: the sine counts as 0 below -2^63, fsin gives it above.
    {"t across -2^63", -0x1p64L, -0x1p62L, 3, 1000, 1, 2, Fault::None, 0, 0},
};

TEST(FastSamples, EqualTheSamplesDoneStepByStep) {
    const WorkersKept kept;
    for (const bool error : {false, true})
    for (const auto& c : kSampleCases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(error ? "with the error" : "without the error");
        const Nodes nodes = c.nodeA == c.nodeB ? NodesOf(c.A, c.B, c.n) : NodesOf(c.nodeA, c.nodeB, c.n);
        literal::SampleLines slow;
        const Fault slowFault =
            FaultOf([&] { literal::Samples(SourceFunc, c.A, c.B, c.n, c.M, nodes.X, nodes.Y, slow, error); });
        EXPECT_EQ(FaultName(slowFault), std::string(FaultName(c.fault)));
        if (c.fault != Fault::None) {
            EXPECT_EQ(slow.x1.size(), c.functionPoints);
            EXPECT_EQ(slow.x2.size(), c.polynomialPoints);
        }
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            SetWorkerCount(threads);
            for (const KernelsCase& k : kKernels) {
                SCOPED_TRACE(k.name);
                literal::SampleLines fast;
                const Fault fastFault =
                    FaultOf([&] { FastSamples(k.kernels, c.A, c.B, c.n, c.M, nodes, fast, error); });
                EXPECT_EQ(FaultName(fastFault), std::string(FaultName(slowFault)));
                EXPECT_TRUE(fast.x1 == slow.x1 && fast.y1 == slow.y1 && fast.x2 == slow.x2 && fast.y2 == slow.y2);
                EXPECT_EQ(fast.e.size(), error ? slow.x2.size() : 0);
                EXPECT_TRUE(fast.e == slow.e);
            }
        }
    }
}

// The largest error over the samples, from the kernels on each number of
// threads, against the samples done step by step: the same value at the
// same x, or the same fault.
TEST(FastSamples, LargestErrorEqualsTheOneOfTheSamplesDoneStepByStep) {
    const WorkersKept kept;
    for (const auto& c : kSampleCases) {
        if (c.nodeA != c.nodeB) continue;  // the nodes are those of [A, B] here
        SCOPED_TRACE(c.name);
        LargestError slow{-1, 0};
        const Fault slowFault = FaultOf([&] {
            const Nodes nodes = NodesOf(c.A, c.B, c.n);
            literal::SampleLines points;
            try {
                literal::Samples(SourceFunc, c.A, c.B, c.n, c.M, nodes.X, nodes.Y, points, true);
            } catch (...) {
                // The samples before the fault count.
                for (std::size_t i = 0; i < points.e.size(); ++i)
                    if (points.e[i] > slow.value) slow = {points.e[i], points.x2[i]};
                throw;
            }
            for (std::size_t i = 0; i < points.e.size(); ++i)
                if (points.e[i] > slow.value) slow = {points.e[i], points.x2[i]};
        });
        for (const int threads : kThreadCounts) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            SetWorkerCount(threads);
            LargestError fast{-1, 0};
            const Fault fastFault = FaultOf([&] { fast = MaxSampleError(SourceFuncKernels, c.A, c.B, c.n, c.M); });
            EXPECT_EQ(FaultName(fastFault), std::string(FaultName(slowFault)));
            if (slowFault == Fault::None) {
                EXPECT_EQ(fast.value, slow.value);
                EXPECT_EQ(fast.x, slow.x);
            }
        }
    }
}

}  // namespace
