#include "ui/Samples.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "platform/Memory.h"
#include "platform/BufferRing.h"
#include "ui/Texts.h"

namespace {

constexpr size_t kChunk = 262144;

// One plan's points of a chunk.
struct PlanPoints {
    std::vector<Point> f, p, e;
};

struct Chunk {
    PlanPoints plans[kMaxPlans];
    uint64_t first = 0;
    size_t count = 0, done = 0;
};

// Kept from one command to the next: fresh memory costs a page fault per
// page on first touch. Only one command runs at a time, and it waits for
// its work to end before it returns.
Chunk g_chunks[2];

// The bytes the chunks hold from the commands before.
uint64_t ChunkBytes() {
    uint64_t points = 0;
    for (const Chunk& c : g_chunks)
        for (const PlanPoints& k : c.plans) points += k.f.capacity() + k.p.capacity() + k.e.capacity();
    return points * sizeof(Point);
}

uint64_t LineCount(const std::vector<PlanLines>& plans) {
    uint64_t lines = 0;
    for (const PlanLines& k : plans) lines += (k.function != nullptr) + (k.polynomial != nullptr) + (k.error != nullptr);
    return lines;
}

// The points a plan computes: f where its function or error line is
// given (the error is formed from f), the polynomial always.
bool WantsF(const PlanLines& k) { return k.function || k.error; }

// The chunks' room for `size` samples of `plans`. The room of a plan not
// among them stays for the next command that has it, as the error's does:
// the budget counts it as the command's own.
void MakeRoom(const std::vector<PlanLines>& plans, size_t size) {
    for (Chunk& c : g_chunks)
        for (size_t k = 0; k < plans.size(); ++k) {
            PlanPoints& points = c.plans[k];
            points.p.resize(size);
            if (WantsF(plans[k])) points.f.resize(size);
            if (plans[k].error) points.e.resize(size);
        }
}

// Sample s of every plan one checked step after another, to its lines, as
// the command's steps go: f, P and its error, then the next plan's.
void StepByStep(const std::vector<PlanLines>& plans, uint32_t s) {
    for (const PlanLines& k : plans)
        k.plan->StepByStep(
            s, [&k](Point f) { if (k.function) k.function->AddXY(f.x, f.y); },
            [&k](Point p, double error) {
                if (k.polynomial) k.polynomial->AddXY(p.x, p.y);
                if (k.error) k.error->AddXY(p.x, error);
            });
}

// Samples [0, count) of the plans, to the lines given.
void Stream(BackgroundWork& work, const std::vector<PlanLines>& plans, uint64_t count) {
    const size_t size = size_t(std::min<uint64_t>(count, kChunk));
    MakeRoom(plans, size);
    BufferRing<Chunk> chunks(work, g_chunks);
    // On the worker: from `first` to `count`, or to the first chunk with a
    // fault flag. A plan after the first computes the samples the first
    // computed without one.
    auto produce = [&plans, &chunks, size, count](uint64_t first) {
        while (first < count) {
            Chunk& c = *chunks.ToFill();
            c.first = first;
            c.count = size_t(std::min<uint64_t>(count - first, size));
            c.done = c.count;
            for (size_t k = 0; k < plans.size() && c.done > 0; ++k) {
                PlanPoints& points = c.plans[k];
                c.done = plans[k].plan->Compute(c.first, c.done, WantsF(plans[k]) ? points.f.data() : nullptr,
                                                points.p.data(), plans[k].error ? points.e.data() : nullptr);
            }
            chunks.Filled();
            if (c.done < c.count) return;
            first += c.count;
        }
    };
    // The worker reads the plans and the chunks, which go with this call: a
    // fault on this thread ends its work first.
    try {
        for (uint64_t first = 0;;) {
            work.Start([produce, first] { produce(first); });
            for (;;) {
                const Chunk* const taken = chunks.ToEmpty();
                if (!taken) {
                    work.Finish();  // rethrows what ended the work
                    return;
                }
                const Chunk& c = *taken;
                // Waking this thread may have taken the core from the worker just
                // before it starts the next chunk; let it start first.
                std::this_thread::yield();
                for (size_t k = 0; k < plans.size(); ++k) {
                    const PlanPoints& points = c.plans[k];
                    if (plans[k].function) plans[k].function->AddPoints(points.f.data(), c.done);
                    if (plans[k].polynomial) plans[k].polynomial->AddPoints(points.p.data(), c.done);
                    if (plans[k].error) plans[k].error->AddPoints(points.e.data(), c.done);
                }
                uint64_t s = c.first + c.done;
                const bool clean = c.done == c.count;
                chunks.Emptied();
                if (!clean) {
                    work.Finish();  // the worker stopped at this chunk
                    StepByStep(plans, uint32_t(s));
                    ++s;
                }
                work.SetDone(s);
                if (s >= count) {
                    if (clean) work.Finish();
                    return;
                }
                if (!clean) {
                    first = s;  // on after the sample done step by step
                    break;
                }
            }
        }
    } catch (...) {
        work.Stop();
        throw;
    }
}

// "Остановится на N точках: не хватит памяти".
QString StopsShort(uint64_t count) {
    return QStringLiteral("Остановится на %1 %2: не хватит памяти")
        .arg(CountText(count))
        .arg(Plural(count, QStringLiteral("точке"), QStringLiteral("точках"), QStringLiteral("точках")));
}

}  // namespace

void AddSamples(BackgroundWork& work, const std::vector<PlanLines>& plans, uint64_t count, uint64_t present) {
    // Each sample adds a point to each line; the chart counts its points as
    // an int. The storage the lines and the chunks hold from before is theirs
    // to use, so a command after a large one gets as far as it did; the
    // lines there already keep theirs.
    uint64_t held = ChunkBytes();
    for (const PlanLines& k : plans)
        for (const LineSeries* line : {k.function, k.polynomial, k.error})
            if (line) held += uint64_t(line->Capacity()) * sizeof(QCPGraphData);
    const uint64_t budget = MemoryBudget(held) / sizeof(QCPGraphData);
    const uint64_t there = present * count;
    const uint64_t fit = std::min<uint64_t>(budget > there ? (budget - there) / LineCount(plans) : 0, INT_MAX);
    const uint64_t some = std::min(count, fit);
    if (some < count) work.LimitTotal(some, StopsShort(some));
    for (const PlanLines& k : plans)
        for (LineSeries* line : {k.function, k.polynomial, k.error})
            if (line) line->Reserve(some);
    // Memory that runs short before the budget is reported as the budget's
    // shortage is (Application.cpp); the points so far stay.
    Stream(work, plans, some);
    if (some < count) throw EOutOfMemory();
}
