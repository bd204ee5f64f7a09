#include "ui/Samples.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

#include "platform/Memory.h"
#include "platform/TwoBuffers.h"
#include "ui/Texts.h"

namespace {

constexpr size_t kChunk = 262144;

struct Chunk {
    std::vector<Point> f, p, e;
    uint64_t first = 0;
    size_t count = 0, done = 0;
};

// Kept from one command to the next: fresh memory costs a page fault per
// page on first touch. Only one command runs at a time, and it waits for
// its work to end before it returns.
Chunk g_chunks[2];

// Samples [0, count) of `plan`, to the series given.
void Stream(BackgroundWork& work, const SamplePlan& plan, uint64_t count, LineSeries* function,
            LineSeries* polynomial, LineSeries* error, const std::function<void(uint32_t)>& stepByStep) {
    const size_t size = size_t(std::min<uint64_t>(count, kChunk));
    for (Chunk& c : g_chunks) {
        c.f.resize(size);
        c.p.resize(size);
        if (error) c.e.resize(size);
    }
    TwoBuffers<Chunk> chunks(work, g_chunks);
    const bool withError = error != nullptr;
    // On the worker: from `first` to `count`, or to the first chunk with a
    // fault flag.
    auto produce = [&plan, &chunks, size, count, withError](uint64_t first) {
        while (first < count) {
            Chunk& c = *chunks.ToFill();
            c.first = first;
            c.count = size_t(std::min<uint64_t>(count - first, size));
            c.done = plan.Compute(c.first, c.count, c.f.data(), c.p.data(), withError ? c.e.data() : nullptr);
            chunks.Filled();
            if (c.done < c.count) return;
            first += c.count;
        }
    };
    // The worker reads `plan` and the chunks, which go with this call: a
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
                if (function) function->AddPoints(c.f.data(), c.done);
                if (polynomial) polynomial->AddPoints(c.p.data(), c.done);
                if (error) error->AddPoints(c.e.data(), c.done);
                uint64_t s = c.first + c.done;
                const bool clean = c.done == c.count;
                chunks.Emptied();
                if (!clean) {
                    work.Finish();  // the worker stopped at this chunk
                    stepByStep(uint32_t(s));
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
        .arg(count)
        .arg(Plural(count, QStringLiteral("точке"), QStringLiteral("точках"), QStringLiteral("точках")));
}

}  // namespace

void AddSamples(BackgroundWork& work, const SamplePlan& plan, LineSeries* function, LineSeries* polynomial,
                LineSeries* error, const std::function<void(uint32_t)>& stepByStep) {
    // Each sample adds a point to each series; the chart counts its points
    // as an int. The room the series hold from before is theirs to use.
    const uint64_t lines = error ? 3 : 2;
    const uint64_t held =
        uint64_t(function->Capacity() + polynomial->Capacity() + (error ? error->Capacity() : 0)) * sizeof(QCPGraphData);
    const uint64_t fit = std::min<uint64_t>(MemoryBudget(held) / (lines * sizeof(QCPGraphData)), INT_MAX);
    const uint64_t count = std::min(plan.Count(), fit);
    if (count < plan.Count()) work.LimitTotal(count, StopsShort(count));
    function->Reserve(count);
    polynomial->Reserve(count);
    if (error) error->Reserve(count);
    // Memory that runs short before the budget is told as the budget's
    // shortage is (Application.cpp); the points so far stay.
    Stream(work, plan, count, function, polynomial, error, stepByStep);
    if (count < plan.Count()) throw EOutOfMemory();
}

void AddErrorSamples(BackgroundWork& work, const SamplePlan& plan, uint64_t count, LineSeries* error,
                     const std::function<void(uint32_t)>& stepByStep) {
    // The budget holds the two lines there already.
    const uint64_t budget = MemoryBudget() / sizeof(QCPGraphData);
    const uint64_t fit = budget > 2 * count ? budget - 2 * count : 0;
    const uint64_t some = std::min(count, fit);
    error->Reserve(some);
    Stream(work, plan, some, nullptr, nullptr, error, stepByStep);
    if (some < count) throw EOutOfMemory();
}
