#include "platform/PointsExport.h"

#include "platform/TextRows.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <sys/mman.h>

#include "platform/Background.h"
#include "numerics/Job.h"
#include "numerics/Parallel.h"

namespace {

// Rows a piece holds: the table is formatted in pieces taken in turn by
// whichever thread is free, so that one the system holds up delays its
// piece only; and pieces of a ring, so that what is formatted ahead of the
// writes stays small.
constexpr size_t kPieceRows = 2048;
constexpr size_t kRingPerThread = 4;

// Fresh memory costs a page fault per page on first touch, a good part of
// the formatting's own time on a virtual machine; large pages take one per
// 2 MB. Only a hint.
void AskForLargePages(char* data, size_t size) {
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    const uintptr_t from = (uintptr_t(data) + kLarge - 1) & ~(kLarge - 1), to = (uintptr_t(data) + size) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// The table's rows, formatted in one fork of all the workers for the whole
// table and handed to `put` in order on the window's thread, which formats a
// piece itself when the next one to hand over is not ready. `put` may
// throw; the formatting then stops and the exception goes on.
void FormatInOrder(BackgroundWork& work, const TextTable& table, const std::function<void(const char*, size_t)>& put) {
    const size_t rows = table.Rows(), rowChars = table.MaxRowChars();
    const size_t pieces = (rows + kPieceRows - 1) / kPieceRows;
    if (pieces == 0) return;
    struct Slot {
        std::atomic<size_t> ready{SIZE_MAX};  // the piece formatted in it
        char* end = nullptr;
        // Threads that wait for the slot to be written, and their wake-up:
        // the writer wakes only those, and only where there are any.
        std::atomic<int> waiting{0};
        Signal freed{false};
    };
    // A ring of pieces for each thread, or as many as memory allows.
    size_t ring = std::min(pieces, kRingPerThread * size_t(WorkerCount() + 1));
    const size_t pieceChars = kPieceRows * rowChars;
    std::unique_ptr<char[]> room(new (std::nothrow) char[ring * pieceChars]);
    while (!room && ring > 1) room.reset(new (std::nothrow) char[(ring /= 2) * pieceChars]);
    if (!room) throw std::bad_alloc();
    // Not cleared: fresh pages are touched first by the threads that
    // format into them.
    AskForLargePages(room.get(), ring * pieceChars);
    std::vector<Slot> ringSlot(ring);
    std::atomic<size_t> next{0}, written{0};
    std::atomic<bool> stop{false};
    auto wake = [](Slot& slot) {
        if (slot.waiting.load() > 0) slot.freed.Raise();
    };
    auto format = [&](size_t j) {
        Slot& s = ringSlot[j % ring];
        char* const text = room.get() + (j % ring) * pieceChars;
        const size_t first = j * kPieceRows;
        s.end = table.Format(first, std::min(kPieceRows, rows - first), text);
        s.ready.store(j, std::memory_order_release);
    };
    work.Start([&] {
        Job* const job = CurrentJob();
        // The window's thread writes and formats too: a worker more than
        // the CPUs would only take turns with it.
        const int idle = WorkerCount() > 2 ? 0 : -1;
        RunOnWorkers([&](int part) {
            if (part == idle) return;
            for (size_t j; !stop.load() && (j = next.fetch_add(1)) < pieces;) {
                // The piece's slot, once the one before in it is written.
                if (!(j < written.load() + ring)) {
                    Slot& slot = ringSlot[j % ring];
                    ++slot.waiting;
                    slot.freed.Wait([&] { return j < written.load() + ring || stop.load(); });
                    --slot.waiting;
                }
                if (stop.load() || (job && job->cancel.load())) {
                    stop = true;
                    break;
                }
                format(j);
                work.Wake();
            }
        });
    });
    // The slots are used by the work until it has ended: a failure to
    // write ends it first.
    std::exception_ptr failure;
    try {
        for (size_t w = 0; w < pieces && !work.Cancelled();) {
            Slot& s = ringSlot[w % ring];
            if (s.ready.load(std::memory_order_acquire) == w) {
                const char* const text = room.get() + (w % ring) * pieceChars;
                put(text, size_t(s.end - text));
                written.store(++w);
                wake(s);
                // Now and then: let the box paint and take a Cancel.
                if (w % 32 == 0 || w == pieces) work.SetDone(std::min(rows, w * kPieceRows));
                continue;
            }
            // Not ready: a piece of its own, where its slot is free.
            size_t j = next.load();
            if (j < pieces && j < w + ring && next.compare_exchange_strong(j, j + 1)) {
                format(j);
                continue;
            }
            work.WaitUntil([&] { return s.ready.load(std::memory_order_acquire) == w; });
            if (s.ready.load(std::memory_order_acquire) != w) break;  // the work ended early; Finish tells why
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever ended the writes ends the formatting.
    stop = true;
    for (Slot& slot : ringSlot) slot.freed.Raise();
    if (!failure) {
        work.Finish();
        return;
    }
    try {
        work.Finish();
    } catch (...) {
        // The failure to write is what the user is told.
    }
    std::rethrow_exception(failure);
}

}  // namespace

TextTable::TextTable(std::vector<PointsColumn> columns, const QStringList& names, char delimiter, char decimal)
    : columns_(std::move(columns)), header_(RowsText({names}, delimiter)), delimiter_(delimiter), decimal_(decimal) {}

char* TextTable::Format(size_t first, size_t count, char* out) const {
    const size_t end = first + count;
    const PointsColumn* const columns = columns_.data();
    const size_t n = columns_.size();
    const double* const x = columns[0].x;
    for (size_t i = first; i < end; ++i) {
        out = PutShortest(out, x[i], decimal_);
        for (size_t k = 0; k < n; ++k) {
            *out++ = delimiter_;
            if (i < columns[k].count) out = PutShortest(out, columns[k].y[i], decimal_);
        }
        *out++ = '\n';
    }
    return out;
}

QByteArray TableText(BackgroundWork& work, const TextTable& table) {
    const size_t rows = table.Rows(), rowChars = table.MaxRowChars();
    QByteArray text;
    // Space for the longest rows; the pages not written are never touched,
    // and what is left over goes back without a copy.
    text.resize(qsizetype(size_t(table.Header().size()) + (rows + 1) * rowChars));
    char* const begin = text.data();
    AskForLargePages(begin, size_t(text.size()));
    char* out = std::copy(table.Header().cbegin(), table.Header().cend(), begin);
    FormatInOrder(work, table, [&out](const char* data, size_t size) { out = std::copy(data, data + size, out); });
    text.truncate(out - begin);
    text.squeeze();
    return text;
}

void SaveTable(BackgroundWork& work, const TextTable& table, const QString& path, const FileTexts& texts) {
    WriteWholeFile(path, texts, [&](const PutBytes& put) {
        put(table.Header().constData(), size_t(table.Header().size()));
        FormatInOrder(work, table, put);
    });
}
