#include "platform/PointsExport.h"

#include "platform/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>

#include <sys/mman.h>

#include "platform/Background.h"
#include "platform/Chart.h"
#include "platform/TwoBuffers.h"
#include "numerics/Parallel.h"

namespace {

QByteArray Cell(const QString& name, char delimiter) {
    QByteArray text = name.toUtf8();
    if (!text.contains(delimiter) && !text.contains('"') && !text.contains('\n') && !text.contains('\r')) return text;
    text.replace("\"", "\"\"");
    return '"' + text + '"';
}

// Rows a fork formats; a block below kParallelRows is not worth one.
constexpr size_t kBlockRows = 65536;
constexpr size_t kParallelRows = 4096;

// The rows either piece of a block of up to `count` rows holds.
size_t PieceRows(size_t count) { return std::max(std::min(count, kParallelRows), count - count / 2); }

// Rows [first, first + count) in two pieces: the first half from out[0],
// the rest from out[1], each with room for PieceRows(count) rows; their
// ends go to end[]. Two threads where the block is long.
void FormatHalves(const TextTable& table, size_t first, size_t count, char* const out[2], char* end[2]) {
    if (count < kParallelRows) {
        end[0] = table.Format(first, count, out[0]);
        end[1] = out[1];
        return;
    }
    const size_t half = count / 2;
    RunOnTwoThreads([&](int part) {
        end[part] = part == 0 ? table.Format(first, half, out[0]) : table.Format(first + half, count - half, out[1]);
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
    : columns_(std::move(columns)), delimiter_(delimiter), decimal_(decimal) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) header_ += delimiter;
        header_ += Cell(names[i], delimiter);
    }
    header_ += '\n';
}

char* TextTable::Format(size_t first, size_t count, char* out) const {
    const size_t end = first + count;
    const PointsColumn* const columns = columns_.data();
    const size_t n = columns_.size();
    const QCPGraphData* const x = columns[0].points;
    for (size_t i = first; i < end; ++i) {
        out = PutShortest(out, x[i].key, decimal_);
        for (size_t k = 0; k < n; ++k) {
            *out++ = delimiter_;
            if (i < columns[k].count) out = PutShortest(out, columns[k].points[i].value, decimal_);
        }
        *out++ = '\n';
    }
    return out;
}

QByteArray TableText(BackgroundWork& work, const TextTable& table) {
    const size_t rows = table.Rows(), rowChars = table.MaxRowChars();
    QByteArray text;
    // Room for the longest rows; the pages not written are never touched,
    // and what is left over goes back without a copy.
    text.resize(qsizetype(size_t(table.Header().size()) + (rows + 2) * rowChars));
    char* const begin = text.data();
    AskForLargePages(begin, size_t(text.size()));
    char* const start = std::copy(table.Header().cbegin(), table.Header().cend(), begin);
    char* const end = work.Run([&] {
        char* out = start;
        for (size_t first = 0; first < rows; first += kBlockRows) {
            const size_t count = std::min(kBlockRows, rows - first);
            // The second half formed further on, then moved up.
            char* const to[2] = {out, out + PieceRows(count) * rowChars};
            char* ends[2];
            FormatHalves(table, first, count, to, ends);
            out = ends[0];
            std::memmove(out, to[1], size_t(ends[1] - to[1]));
            out += ends[1] - to[1];
            ReportProgress(first + count);
        }
        return out;
    });
    text.truncate(end - begin);
    text.squeeze();
    return text;
}

void WriteWholeFile(const QString& path, const FileTexts& texts, const std::function<void(const PutBytes& put)>& body) {
    WholeFile file(path, texts);  // given up unless committed
    QIODevice* device = file.Device();
    const PutBytes put = [&](const char* data, size_t size) {
        while (size > 0) {
            const qint64 written = device->write(data, qint64(size));
            if (written <= 0) file.Fail(texts.writeError);
            data += written;
            size -= size_t(written);
        }
    };
    body(put);
    file.Commit();
}

void SaveTable(BackgroundWork& work, const TextTable& table, const QString& path, const FileTexts& texts) {
    const size_t rows = table.Rows();
    // Two chunks: the worker formats one while the window's thread writes
    // the other.
    struct Chunk {
        std::vector<char> half[2];
        char* end[2] = {nullptr, nullptr};
        size_t count = 0;
    };
    Chunk buffers[2];
    const size_t pieceChars = PieceRows(std::min(rows, kBlockRows)) * table.MaxRowChars();
    for (Chunk& c : buffers)
        for (auto& h : c.half) h.resize(pieceChars);
    WriteWholeFile(path, texts, [&](const PutBytes& put) {
        put(table.Header().constData(), size_t(table.Header().size()));
        if (rows == 0) return;
        TwoBuffers<Chunk> chunks(work, buffers);
        work.Start([&] {
            for (size_t first = 0; first < rows;) {
                Chunk* const c = chunks.ToFill();
                if (!c) return;  // the window's thread has given up
                c->count = std::min(kBlockRows, rows - first);
                char* const out[2] = {c->half[0].data(), c->half[1].data()};
                FormatHalves(table, first, c->count, out, c->end);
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
                for (int h = 0; h < 2; ++h) put(c->half[h].data(), size_t(c->end[h] - c->half[h].data()));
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
