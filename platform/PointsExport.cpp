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
#include "platform/BufferRing.h"
#include "numerics/Parallel.h"

namespace {

// Rows a fork formats; a block below kParallelRows is not worth one.
constexpr size_t kBlockRows = 65536;
constexpr size_t kParallelRows = 4096;
// Rows a piece holds: a block has several pieces a worker, taken in turn by
// whichever worker is free, so that one the system holds up delays its
// piece only.
constexpr size_t kPieceRows = 2048;
constexpr size_t kMostPieces = (kBlockRows + kPieceRows - 1) / kPieceRows;

// A block of `count` rows in pieces of about kPieceRows, each with room for
// Rows(count) rows; a short block in one. The pieces share out the block, so
// their room is the block's and a few rows more, whatever the number of
// workers.
struct Pieces {
    size_t Count(size_t rows) const { return rows < kParallelRows ? 1 : (rows + kPieceRows - 1) / kPieceRows; }
    size_t Rows(size_t rows) const { return (rows + Count(rows) - 1) / Count(rows); }
    // Room for the pieces of a block of up to `rows` rows.
    size_t Room(size_t rows) const { return rows + kMostPieces; }
};

// Rows [first, first + count) in pieces, piece j from out + j Rows(count)
// rowChars; their ends go to end[j]. On all the workers where the block is
// long, or all but one where `writer`: the window's thread writes the block
// before meanwhile, and a worker more than the CPUs would only take turns
// with it.
void FormatPieces(const TextTable& table, const Pieces& pieces, size_t first, size_t count, char* out,
                  size_t rowChars, std::vector<char*>& end, bool writer = false) {
    const size_t parts = pieces.Count(count), rows = pieces.Rows(count);
    end.resize(parts);
    auto piece = [&](size_t j) {
        const size_t from = std::min(count, j * rows), to = std::min(count, from + rows);
        end[j] = table.Format(first + from, to - from, out + j * rows * rowChars);
    };
    if (parts == 1) {
        piece(0);
        return;
    }
    std::atomic<size_t> next{0};
    const int idle = writer && WorkerCount() > 2 ? 0 : -1;
    RunOnWorkers([&](int part) {
        if (part == idle) return;
        for (size_t j; (j = next.fetch_add(1, std::memory_order_relaxed)) < parts;) piece(j);
    });
}

// Fresh memory costs a page fault per page on first touch, a good part of
// the formatting's own time on a virtual machine; large pages take one per
// 2 MB. Only a hint.
void AskForLargePages(char* data, size_t size) {
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    const uintptr_t from = (uintptr_t(data) + kLarge - 1) & ~(kLarge - 1), to = (uintptr_t(data) + size) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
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
    const Pieces pieces;
    text.resize(qsizetype(size_t(table.Header().size()) + (pieces.Room(rows) + 2) * rowChars));
    char* const begin = text.data();
    AskForLargePages(begin, size_t(text.size()));
    char* const start = std::copy(table.Header().cbegin(), table.Header().cend(), begin);
    char* const end = work.Run([&] {
        char* out = start;
        std::vector<char*> ends;
        for (size_t first = 0; first < rows; first += kBlockRows) {
            const size_t count = std::min(kBlockRows, rows - first);
            // The pieces after the first formed further on, then moved up.
            FormatPieces(table, pieces, first, count, out, rowChars, ends);
            char* moved = ends[0];
            for (size_t j = 1; j < ends.size(); ++j) {
                char* const from = out + j * pieces.Rows(count) * rowChars;
                std::memmove(moved, from, size_t(ends[j] - from));
                moved += ends[j] - from;
            }
            out = moved;
            ReportProgress(first + count);
        }
        return out;
    });
    text.truncate(end - begin);
    text.squeeze();
    return text;
}

void SaveTable(BackgroundWork& work, const TextTable& table, const QString& path, const FileTexts& texts) {
    const size_t rows = table.Rows();
    // The workers format the chunks ahead while the window's thread writes
    // one: a write can take the time of two chunks' formatting now and then.
    struct Chunk {
        char* text = nullptr;
        std::vector<char*> end;  // where each piece ends
        size_t count = 0;
    };
    const Pieces pieces;
    const size_t rowChars = table.MaxRowChars(), chunkChars = pieces.Room(std::min(rows, kBlockRows)) * rowChars;
    // Four chunks where there is room for them, else two, which is all the
    // save needs: it still works when a command has just run out of memory.
    // Not cleared: fresh pages are touched first by the workers that format
    // into them, not all by this thread beforehand.
    size_t count = 4;
    std::unique_ptr<char[]> room(new (std::nothrow) char[count * chunkChars]);
    if (!room) room.reset(new char[(count = 2) * chunkChars]);
    AskForLargePages(room.get(), count * chunkChars);
    std::vector<Chunk> buffers(count);
    for (size_t i = 0; i < count; ++i) buffers[i].text = room.get() + i * chunkChars;
    WriteWholeFile(path, texts, [&](const PutBytes& put) {
        put(table.Header().constData(), size_t(table.Header().size()));
        if (rows == 0) return;
        BufferRing<Chunk> chunks(work, buffers);
        work.Start([&] {
            for (size_t first = 0; first < rows;) {
                Chunk* const c = chunks.ToFill();
                if (!c) return;  // the window's thread has given up
                c->count = std::min(kBlockRows, rows - first);
                FormatPieces(table, pieces, first, c->count, c->text, rowChars, c->end, true);
                chunks.Filled();
                first += c->count;
            }
        });
        // The chunks are used by the work until it has ended: a failure to
        // write ends it first.
        std::exception_ptr failure;
        try {
            for (size_t written = 0; written < rows;) {
                const Chunk* const c = chunks.ToEmpty();
                if (!c) break;  // the work ended early; Finish tells why
                for (size_t j = 0; j < c->end.size(); ++j) {
                    const char* const from = c->text + j * pieces.Rows(c->count) * rowChars;
                    put(from, size_t(c->end[j] - from));
                }
                written += c->count;
                chunks.Emptied();
                work.SetDone(written);
            }
        } catch (...) {
            failure = std::current_exception();
            chunks.Stop();
        }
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
    });
}
