#include "Samples.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>
#include <thread>
#include <vector>

#include "Memory.h"

namespace {

constexpr size_t kChunk = 262144;

struct Chunk {
    std::vector<Point> f, p;
    uint64_t first = 0;
    size_t count = 0, done = 0;
    std::atomic<bool> full{false};  // computed and not yet taken
};

// Kept from one command to the next: fresh memory costs a page fault per
// page on first touch. Only one command runs at a time, and it waits for
// its work to end before it returns.
Chunk g_chunks[2];

// Samples [0, count) of `plan`.
void Stream(BackgroundWork& work, const SamplePlan& plan, uint64_t count, LineSeries* function,
            LineSeries* polynomial, const std::function<void(uint32_t)>& stepByStep) {
    const size_t size = size_t(std::min<uint64_t>(count, kChunk));
    for (Chunk& c : g_chunks) {
        c.f.resize(size);
        c.p.resize(size);
        c.full = false;
    }
    // On the worker: from `first` to `count`, or to the first chunk with a
    // fault flag. A buffer is filled again once the window's thread has
    // taken it, so the worker does not wait for the window between chunks.
    auto produce = [&plan, &work, size, count](uint64_t first) {
        for (int k = 0; first < count; k = 1 - k) {
            Chunk& c = g_chunks[k];
            work.WaitOnWorker([&c] { return !c.full.load(); });
            c.first = first;
            c.count = size_t(std::min<uint64_t>(count - first, size));
            c.done = plan.Compute(c.first, c.count, c.f.data(), c.p.data());
            c.full = true;
            work.Wake();
            if (c.done < c.count) return;
            first += c.count;
        }
    };
    for (uint64_t first = 0;;) {
        work.Start([produce, first] { produce(first); });
        for (int k = 0;; k = 1 - k) {
            Chunk& c = g_chunks[k];
            work.WaitUntil([&c] { return c.full.load(); });
            if (!c.full.load()) {
                work.Finish();  // rethrows what ended the work
                return;
            }
            // Waking this thread may have taken the core from the worker just
            // before it starts the next chunk; let it start first.
            std::this_thread::yield();
            function->AddPoints(c.f.data(), c.done);
            polynomial->AddPoints(c.p.data(), c.done);
            uint64_t s = c.first + c.done;
            const bool clean = c.done == c.count;
            c.full = false;
            work.WakeWorker();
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
}

// "Остановится на N точках: не хватит памяти", N in its Russian case.
QString StopsShort(uint64_t count) {
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral("Остановится на %1 %2: не хватит памяти").arg(count).arg(one ? QStringLiteral("точке") : QStringLiteral("точках"));
}

}  // namespace

void AddSamples(BackgroundWork& work, const SamplePlan& plan, LineSeries* function, LineSeries* polynomial,
                const std::function<void(uint32_t)>& stepByStep) {
    // Each sample adds a point to each series; the chart counts its points
    // as an int. The room the series hold from before is theirs to use.
    const uint64_t held = uint64_t(function->Capacity() + polynomial->Capacity()) * sizeof(QCPGraphData);
    const uint64_t fit = std::min<uint64_t>(MemoryBudget(held) / (2 * sizeof(QCPGraphData)), INT_MAX);
    const uint64_t count = std::min(plan.Count(), fit);
    if (count < plan.Count()) work.LimitTotal(count, StopsShort(count));
    try {
        function->Reserve(count);
        polynomial->Reserve(count);
        Stream(work, plan, count, function, polynomial, stepByStep);
    } catch (const std::bad_alloc&) {
        // Memory ran short before the budget: the points so far stay.
        work.Stop();
        throw EOutOfMemory();
    } catch (...) {
        work.Stop();  // the worker reads `plan`, which goes with this call
        throw;
    }
    if (count < plan.Count()) throw EOutOfMemory();
}
