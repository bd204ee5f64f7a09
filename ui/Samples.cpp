#include "ui/Samples.h"

#include <algorithm>
#include <climits>
#include <atomic>
#include <memory>
#include <vector>

#include "numerics/Job.h"
#include "numerics/Parallel.h"
#include "platform/Memory.h"
#include "ui/Texts.h"

namespace {

constexpr size_t kChunk = 262144;

uint64_t LineCount(const std::vector<PlanLines>& plans) {
    uint64_t lines = 0;
    for (const PlanLines& k : plans) lines += (k.function != nullptr) + (k.polynomial != nullptr) + (k.error != nullptr);
    return lines;
}

// The lines of the plans, in their order.
std::vector<LineSeries*> Lines(const std::vector<PlanLines>& plans) {
    std::vector<LineSeries*> lines;
    for (const PlanLines& k : plans)
        for (LineSeries* line : {k.function, k.polynomial, k.error})
            if (line) lines.push_back(line);
    return lines;
}

// A chunk as the worker leaves it: the samples it did without a fault flag
// of those it was to do, and each line's range of them.
struct ChunkDone {
    size_t count = 0, done = 0;
    PointRange range[3 * kMaxPlans];
};

// Sample s of every plan one checked step after another, to its lines, as
// the command's steps go: f, P and its error, then the next plan's.
void StepByStep(const std::vector<PlanLines>& plans, uint64_t s) {
    for (const PlanLines& k : plans)
        k.plan->StepByStep(
            s, [&k, s](Point f) { if (k.function) k.function->AddSample(s, f.x, f.y); },
            [&k, s](Point p, double error) {
                if (k.polynomial) k.polynomial->AddSample(s, p.x, p.y);
                if (k.error) k.error->AddSample(s, p.x, error);
            });
}

// The ranges of the lines' values at positions [from, to), and their block
// summaries, on all the workers: the order they are taken in does not
// change a range, and the parts meet at multiples of the blocks.
void SumUp(const SampleSpace& space, const std::vector<LineSeries*>& lines, size_t from, size_t to,
           PointRange* out) {
    const size_t parts = size_t(WorkerCount());
    std::vector<PointRange> part(parts * lines.size());
    auto split = [&](size_t j) {
        if (j == 0) return from;
        if (j == parts) return to;
        constexpr size_t kLargest = kBlockSize[kBlockLevels - 1];
        return std::max(from, (from + (to - from) * j / parts) / kLargest * kLargest);
    };
    RunOnWorkers([&](int j) {
        const size_t a = split(size_t(j)), b = split(size_t(j) + 1);
        for (size_t k = 0; k < lines.size(); ++k) {
            part[size_t(j) * lines.size() + k] = PointRange::Of(space.X() + a, lines[k]->SampleY() + a, b - a);
            lines[k]->SumUp(a, b);
        }
    });
    for (size_t k = 0; k < lines.size(); ++k) {
        out[k] = PointRange();
        for (size_t j = 0; j < parts; ++j) out[k].Take(part[j * lines.size() + k]);
    }
}

// Samples [0, count) of the plans, to the lines given, in `space`; x is
// written with them where `writeX`.
void Stream(BackgroundWork& work, const std::vector<PlanLines>& plans, uint64_t count, const SampleSpace& space,
            bool writeX) {
    const std::vector<LineSeries*> lines = Lines(plans);
    // On the worker: from `first` to `count`, or to the first chunk with a
    // fault flag, each chunk written in place. A plan after the first
    // computes the samples the first computed without one.
    auto produce = [&](uint64_t first, std::vector<ChunkDone>& chunks, std::atomic<size_t>& ready) {
        for (size_t c = 0; first < count; ++c) {
            ThrowIfCancelled();
            ChunkDone& r = chunks[c];
            r.count = size_t(std::min<uint64_t>(count - first, kChunk));
            r.done = r.count;
            const size_t at = space.Position(first);
            for (size_t k = 0; k < plans.size() && r.done > 0; ++k) {
                const PlanLines& lk = plans[k];
                auto y = [at](const LineSeries* line) { return line ? line->SampleY() + at : nullptr; };
                const SamplePlan::Columns out{writeX && k == 0 ? space.X() + at : nullptr, y(lk.function),
                                              y(lk.polynomial), y(lk.error), space.Descending()};
                r.done = lk.plan->Compute(first, r.done, out);
            }
            if (r.done > 0) {
                const size_t from = space.Descending() ? space.Position(first + r.done - 1) : at;
                if (space.Descending())
                    for (LineSeries* line : lines) space.KeepArrivalOrder(from, from + r.done, line->SampleY());
                SumUp(space, lines, from, from + r.done, r.range);
            }
            ready.store(c + 1, std::memory_order_release);
            work.Wake();
            if (r.done < r.count) return;
            first += r.count;
        }
    };
    // The worker writes the lines' columns and reads the plans, which go
    // with this call: a fault on this thread ends its work first.
    try {
        for (uint64_t first = 0; first < count;) {
            std::vector<ChunkDone> chunks(size_t((count - first + kChunk - 1) / kChunk));
            std::atomic<size_t> ready{0};
            work.Start([&produce, &chunks, &ready, first] { produce(first, chunks, ready); });
            uint64_t s = first;
            bool clean = true;
            for (size_t taken = 0; clean && s < count;) {
                work.WaitUntil([&] { return ready.load(std::memory_order_acquire) > taken; });
                const size_t now = ready.load(std::memory_order_acquire);
                if (now == taken) break;  // the work ended; Finish tells how
                // The chunks written are drawn from now on; no point is copied.
                for (; taken < now && clean; ++taken) {
                    const ChunkDone& r = chunks[taken];
                    for (size_t k = 0; k < lines.size(); ++k) lines[k]->Publish(r.done, r.range[k]);
                    s += r.done;
                    clean = r.done == r.count;
                }
                work.SetDone(s);
            }
            work.Finish();  // rethrows what ended the work
            if (clean) return;
            // The worker stopped at this sample.
            StepByStep(plans, s);
            work.SetDone(++s);
            first = s;  // on after the sample done step by step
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

void AddSamples(BackgroundWork& work, const std::vector<PlanLines>& plans, uint64_t count,
                const std::vector<const LineSeries*>& present) {
    const std::vector<LineSeries*> lines = Lines(plans);
    // The lines there already share their x column with these; the first
    // lines of a command make it.
    std::shared_ptr<SampleSpace> space = present.empty() ? nullptr : present[0]->Space();
    const bool newSpace = !space;
    // Each sample adds a value to each line, and x to a new space. The
    // storage the lines hold from before is theirs to use, so a command
    // after a large one gets as far as it did; the lines there already
    // keep theirs.
    std::shared_ptr<SampleSpace> old = newSpace ? lines[0]->Space() : nullptr;
    uint64_t held = old ? uint64_t(old->XCapacity()) * sizeof(double) : 0;
    for (const LineSeries* line : lines) held += uint64_t(line->Capacity()) * sizeof(double);
    const uint64_t budget = MemoryBudget(held) / sizeof(double);
    const uint64_t there = newSpace ? 0 : (present.size() + 1) * count;
    const uint64_t perSample = LineCount(plans) + (newSpace ? 1 : 0);
    // The chart counts its points as an int.
    const uint64_t fit = std::min<uint64_t>(budget > there ? (budget - there) / perSample : 0, INT_MAX);
    const uint64_t some = std::min(count, fit);
    if (some < count) work.LimitTotal(some, StopsShort(some));
    // Storage that cannot be had is memory running short, reported before
    // any point goes in, so that the lines of a command stop at the same
    // sample; it is reported as the budget's shortage is (Application.cpp).
    if (newSpace) {
        for (LineSeries* line : lines) line->LeaveSpace();
        space = SampleSpace::Make(size_t(some), plans[0].plan->Descending(), std::move(old));
    }
    std::vector<Column*> fresh{newSpace ? &space->XColumn() : nullptr};
    for (LineSeries* line : lines) {
        line->TakeSpace(space);
        fresh.push_back(&line->YColumn());
    }
    // Fresh memory costs a page fault per page on first touch: taken on all
    // the workers now rather than by the samples as they come, for the
    // samples of a large command but not for all the budget allows, which
    // a fault or a cancel may never reach; the rest the workers touch as
    // they write.
    constexpr size_t kTouchedFirst = size_t(1) << 24;
    const size_t touched = std::min(space->Total(), kTouchedFirst);
    if (space->Descending())
        Column::TouchOnWorkers(fresh, space->Total() - touched, space->Total());
    else
        Column::TouchOnWorkers(fresh, 0, touched);
    Stream(work, plans, some, *space, newSpace);
    if (some < count) throw EOutOfMemory();
}
