#include "platform/SeriesGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "numerics/Parallel.h"
#include "platform/Series.h"

void SeriesGraph::Reduce(const double* x, const double* y, size_t from, size_t to, const Columns& column,
                         std::vector<size_t>& out) {
    // A column ends where the next one starts. Rounding may end it a point
    // early or late; any run of points drawn by its first, lowest, highest
    // and last point draws the same line.
    for (size_t i = from; i < to;) {
        const double next = column.NextStart(column(x[i]));
        size_t low = i, high = i, j = i + 1;
        double lowValue = y[i], highValue = lowValue;
        bool gap = std::isnan(lowValue);
        for (; j < to && x[j] < next; ++j) {
            const double v = y[j];
            if (v < lowValue) lowValue = v, low = j;
            if (v > highValue) highValue = v, high = j;
            gap |= std::isnan(v);
        }
        if (j - i <= 4 || gap) {
            // Few points, or a gap the line must show: all of them.
            for (size_t k = i; k < j; ++k) out.push_back(k);
        } else {
            const size_t a = std::min(low, high), b = std::max(low, high);
            out.push_back(i);
            if (a != i && a != j - 1) out.push_back(a);
            if (b != a && b != j - 1) out.push_back(b);
            out.push_back(j - 1);
        }
        i = j;
    }
}

// The same reduction through the line's block summaries: a pixel column's
// lowest and highest point from the largest blocks wholly in it and the
// points beside them, so that the work goes with the pixel columns and not
// with the points.
void SeriesGraph::ReduceBySummaries(size_t from, size_t to, const Columns& column, std::vector<size_t>& out) const {
    out.clear();
    const size_t first = series_->First();
    const double* x = series_->XColumnData();
    const double* y = series_->YColumnData();
    const BlockSummary* blocks[kBlockLevels];
    for (size_t level = 0; level < kBlockLevels; ++level) blocks[level] = series_->Blocks(level);
    const size_t start = first + from, end = first + to;
    // Where the next column starts, guessed from the points' mean spacing
    // and then found from the guess in steps that double.
    const double spacing = end - start > 1 ? (x[end - 1] - x[start]) / double(end - 1 - start) : 0;
    auto columnEnd = [&](size_t i, double next) {
        if (!(next < HUGE_VAL)) return end;
        auto below = [&](size_t k) { return x[k] < next; };
        const double ahead = spacing > 0 ? (next - x[i]) / spacing : 1;
        size_t guess = i + 1 + size_t(std::clamp(ahead, 0.0, double(end - i - 1)));
        size_t lo = i + 1, hi = end;  // the end is in [lo, hi]
        if (guess < end && below(guess)) {
            for (size_t step = 1; guess < end && below(guess); step *= 2)
                lo = guess + 1, guess = std::min(end, guess + step);
            hi = guess;
        } else {
            hi = guess;
            for (size_t step = 1; guess > lo && !below(guess - 1); step *= 2)
                hi = guess - 1, guess -= std::min(step, guess - lo);
            lo = guess;
        }
        return size_t(std::partition_point(x + lo, x + hi, [&](double k) { return k < next; }) - x);
    };
    for (size_t i = start; i < end;) {
        const size_t j = columnEnd(i, column.NextStart(column(x[i])));
        size_t low = i, high = i;
        double lowY = y[i], highY = lowY;
        bool gap = std::isnan(lowY);
        auto point = [&](size_t k) {
            gap |= std::isnan(y[k]);
            if (y[k] < lowY) low = k, lowY = y[k];
            if (y[k] > highY) high = k, highY = y[k];
        };
        constexpr size_t kSmallest = kBlockSize[0];
        size_t k = i + 1;
        for (const size_t edge = std::min(j, (k + kSmallest - 1) / kSmallest * kSmallest); k < edge; ++k) point(k);
        while (k + kSmallest <= j && !gap) {
            // The largest block that starts here, lies in the column and is summed up.
            const BlockSummary* block = nullptr;
            size_t size = kSmallest;
            for (size_t level = kBlockLevels; level-- > 0;) {
                const size_t n = kBlockSize[level];
                if ((k & (n - 1)) == 0 && k + n <= j && blocks[level][k / n].low != BlockSummary::kUnset) {
                    block = &blocks[level][k / n];
                    size = n;
                    break;
                }
            }
            if (!block) {
                for (size_t e = k + kSmallest; k < e; ++k) point(k);
                continue;
            }
            if (block->low == BlockSummary::kGap) {
                gap = true;
            } else {
                if (block->lowY < lowY) low = block->low, lowY = block->lowY;
                if (block->highY > highY) high = block->high, highY = block->highY;
            }
            k += size;
        }
        for (; k < j && !gap; ++k) point(k);
        if (j - i <= 4 || gap) {
            // Few points, or a gap the line must show: all of them.
            for (size_t k = i; k < j; ++k) out.push_back(k - first);
        } else {
            const size_t a = std::min(low, high), b = std::max(low, high);
            out.push_back(i - first);
            if (a != i && a != j - 1) out.push_back(a - first);
            if (b != a && b != j - 1) out.push_back(b - first);
            out.push_back(j - 1 - first);
        }
        i = j;
    }
}

// The points of [from, to) the line is drawn through: all of them, or a
// reduced set where they are denser than the pixels.
void SeriesGraph::Indices(size_t from, size_t to, std::vector<size_t>& out) const {
    const QCPAxis* key = keyAxis();
    const size_t count = to - from;
    const double width = key->axisRect()->width();
    const QCPRange range = key->range();
    if (!adaptiveSampling() || key->orientation() != Qt::Horizontal || key->scaleType() != QCPAxis::stLinear ||
        key->rangeReversed() || count <= 4 * size_t(width) + 8) {
        out.resize(count);
        for (size_t i = 0; i < count; ++i) out[i] = from + i;
        return;
    }
    const double* x = series_->XData();
    const double* y = series_->YData();
    const Columns column{range.lower, width / range.size(), width};
    if (series_->Blocks(0)) {
        ReduceBySummaries(from, to, column, out);
        return;
    }
    // One part for each worker, split where a pixel column starts, so that
    // no column is in two parts: the points each part keeps are those the
    // whole would keep there.
    const size_t workers = size_t(WorkerCount());
    bool parallel = workers > 1 && count >= (size_t(1) << 16) && WorkersFree();
    std::vector<std::vector<size_t>> part(parallel ? workers : 1);
    if (parallel) {
        std::vector<size_t> split(workers + 1, to);
        split[0] = from;
        for (size_t j = 1; j < workers; ++j) {
            const double first = column(x[from + count * j / workers]);
            split[j] = size_t(std::partition_point(x + from, x + to, [&](double k) { return column(k) < first; }) - x);
        }
        std::vector<char> threw(workers, 0);
        RunOnWorkers([&](int j) {
            const size_t k = size_t(j);
            try {
                part[k].reserve(2 * size_t(width / double(workers)) + 16);
                Reduce(x, y, split[k], split[k + 1], column, part[k]);
            } catch (...) {
                threw[k] = 1;
            }
        });
        parallel = std::find(threw.begin(), threw.end(), 1) == threw.end();
    }
    if (!parallel) {
        part.assign(1, {});
        Reduce(x, y, from, to, column, part[0]);
    }
    out.clear();
    for (const auto& v : part) out.insert(out.end(), v.begin(), v.end());
}

void SeriesGraph::draw(QCPPainter* painter) {
    const QCPAxis* key = keyAxis();
    const QCPAxis* value = valueAxis();
    const size_t n = series_->Count();
    if (!key || !value || n == 0 || !(key->range().size() > 0)) return;
    const double* x = series_->XData();
    const double* y = series_->YData();
    // The points in view and one beyond it at either end, as the library
    // draws a graph.
    const QCPRange range = key->range();
    size_t from = size_t(std::lower_bound(x, x + n, range.lower) - x);
    size_t to = size_t(std::upper_bound(x, x + n, range.upper) - x);
    if (from > 0) --from;
    if (to < n) ++to;
    std::vector<size_t> indices;
    Indices(from, to, indices);
    // A logarithmic axis has no place for a value that is not positive: the
    // line leaves a gap there, as it does for NaN.
    const bool logarithmic = value->scaleType() == QCPAxis::stLogarithmic;
    QVector<QPointF> lines;
    lines.reserve(qsizetype(indices.size()));
    for (const size_t i : indices) {
        const double v = logarithmic && !(y[i] > 0) ? std::numeric_limits<double>::quiet_NaN() : y[i];
        lines.append(coordsToPixels(x[i], v));
    }
    if (pen().style() != Qt::NoPen && pen().color().alpha() != 0) {
        applyDefaultAntialiasingHint(painter);
        painter->setPen(pen());
        painter->setBrush(Qt::NoBrush);
        drawPolyline(painter, lines);
    }
    // A line through one point draws nothing: mark the point.
    if (n != 1) return;
    const QPointF at = coordsToPixels(x[0], y[0]);
    if (!clipRect().contains(at.toPoint())) return;
    painter->setPen(pen());
    painter->setBrush(pen().color());
    painter->drawEllipse(at, 3.5, 3.5);
}
