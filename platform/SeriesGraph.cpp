#include "platform/SeriesGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "numerics/Parallel.h"

// A logarithmic axis has no place for a value that is not positive: the
// line leaves a gap there, as it does for NaN.
void SeriesGraph::GapsOnLogarithmicAxis(QVector<QCPGraphData>* lineData) const {
    if (!lineData || !valueAxis() || valueAxis()->scaleType() != QCPAxis::stLogarithmic) return;
    for (QCPGraphData& d : *lineData)
        if (!(d.value > 0)) d.value = std::numeric_limits<double>::quiet_NaN();
}

void SeriesGraph::Reduce(const QCPGraphData* p, size_t count, const Columns& column, std::vector<QCPGraphData>& out) {
    // A column ends where the next one starts. Rounding may end it a point
    // early or late; any run of points drawn by its first, lowest, highest
    // and last point draws the same line.
    for (size_t i = 0; i < count;) {
        const double next = column.NextStart(column(p[i].key));
        size_t low = i, high = i, j = i + 1;
        double lowValue = p[i].value, highValue = lowValue;
        bool gap = std::isnan(lowValue);
        for (; j < count && p[j].key < next; ++j) {
            const double v = p[j].value;
            if (v < lowValue) lowValue = v, low = j;
            if (v > highValue) highValue = v, high = j;
            gap |= std::isnan(v);
        }
        if (j - i <= 4 || gap) {
            // Few points, or a gap the line must show: all of them.
            out.insert(out.end(), p + i, p + j);
        } else {
            const size_t a = std::min(low, high), b = std::max(low, high);
            out.push_back(p[i]);
            if (a != i && a != j - 1) out.push_back(p[a]);
            if (b != a && b != j - 1) out.push_back(p[b]);
            out.push_back(p[j - 1]);
        }
        i = j;
    }
}

void SeriesGraph::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    // A line through one point draws nothing: mark the point.
    const QSharedPointer<QCPGraphDataContainer> points = data();
    if (points->size() != 1) return;
    const QCPGraphData& p = *points->constBegin();
    const QPointF at = coordsToPixels(p.key, p.value);
    if (!clipRect().contains(at.toPoint())) return;
    painter->setPen(pen());
    painter->setBrush(pen().color());
    painter->drawEllipse(at, 3.5, 3.5);
}

void SeriesGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                       const QCPGraphDataContainer::const_iterator& begin,
                                       const QCPGraphDataContainer::const_iterator& end) const {
    const QCPAxis* key = keyAxis();
    const size_t count = size_t(end - begin);
    const double width = key ? key->axisRect()->width() : 0;
    const QCPRange range = key ? key->range() : QCPRange();
    if (!lineData || !key || !adaptiveSampling() || key->orientation() != Qt::Horizontal ||
        key->scaleType() != QCPAxis::stLinear || key->rangeReversed() || !(range.size() > 0) ||
        count <= 4 * size_t(width) + 8) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        GapsOnLogarithmicAxis(lineData);
        return;
    }
    const QCPGraphData* p = &*begin;
    const Columns column{range.lower, width / range.size(), width};
    // One part for each worker, split where a pixel column starts, so that
    // no column is in two parts: the points each part keeps are those the
    // whole would keep there.
    const size_t workers = size_t(WorkerCount());
    bool parallel = workers > 1 && count >= (size_t(1) << 16) && WorkersFree();
    std::vector<std::vector<QCPGraphData>> part(parallel ? workers : 1);
    if (parallel) {
        std::vector<size_t> split(workers + 1, count);
        split[0] = 0;
        for (size_t j = 1; j < workers; ++j) {
            const double first = column(p[count * j / workers].key);
            split[j] = size_t(
                std::partition_point(p, p + count, [&](const QCPGraphData& d) { return column(d.key) < first; }) - p);
        }
        std::vector<char> threw(workers, 0);
        RunOnWorkers([&](int j) {
            const size_t k = size_t(j);
            try {
                part[k].reserve(2 * size_t(width / double(workers)) + 16);
                Reduce(p + split[k], split[k + 1] - split[k], column, part[k]);
            } catch (...) {
                threw[k] = 1;
            }
        });
        parallel = std::find(threw.begin(), threw.end(), 1) == threw.end();
    }
    if (!parallel) {
        part.assign(1, {});
        Reduce(p, count, column, part[0]);
    }
    size_t total = 0;
    for (const auto& v : part) total += v.size();
    lineData->clear();
    lineData->reserve(qsizetype(total));
    for (const auto& v : part)
        for (const QCPGraphData& d : v) lineData->append(d);
    GapsOnLogarithmicAxis(lineData);
}
