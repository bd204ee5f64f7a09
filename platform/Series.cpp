#include "platform/Series.h"

#include "platform/Chart.h"
#include "platform/SeriesGraph.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using Points = QVector<QCPGraphData>;

bool Less(const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; }

// Chunks of points up to the command's chunk size go to the container
// through a list kept from one chunk to the next: fresh memory costs a page
// fault per page on first touch. The container only ever copies from it.
constexpr size_t kKeptChunk = size_t(1) << 18;

Points& KeptChunk() {
    static Points kept;
    return kept;
}

}  // namespace

LineSeries::LineSeries(Chart* chart, const QString& title, const QColor& color, const QString& readoutName,
                       ValueAxis axis)
    : title_(title), readoutName_(readoutName.isEmpty() ? title : readoutName), axis_(axis), chart_(chart),
      graph_(new SeriesGraph(chart->xAxis, axis == ValueAxis::Left ? chart->yAxis : chart->yAxis2)),
      data_(new QCPGraphDataContainer) {
    // The room this series lays out stays until it is cleared.
    data_->setAutoSqueeze(false);
    graph_->setData(QSharedPointer<QCPGraphDataContainer>(data_));
    graph_->setName(title);
    graph_->setPen(QPen(color));
    graph_->setLineStyle(QCPGraph::lsLine);
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph_->setAdaptiveSampling(true);
}

void LineSeries::Changed() { chart_->PointsChanged(); }

void LineSeries::SetLegendText(const QString& text) {
    graph_->setName(text);
    chart_->LegendChanged();
}

void LineSeries::SetShown(bool shown) {
    if (shown == Shown()) return;
    graph_->setVisible(shown);
    if (shown) {
        graph_->addToLegend();
    } else {
        // A hidden line keeps no points, nor the memory they took.
        graph_->removeFromLegend();
        graph_->data()->clear();
        graph_->data()->squeeze(true, true);
    }
    chart_->ShownChanged();
    Changed();
}

void LineSeries::Clear() {
    data_->clear();  // keeps the storage for the next points
    front_ = reserved_ = 0;
    Changed();
}

void LineSeries::Widen(const Range& range, size_t count) {
    if (size_t(data_->size()) == count) {  // the first points
        range_ = range;
        return;
    }
    // The chunk's highest point goes in as a point of its own would: among
    // equal values and x the earlier keeps its place.
    range_.Take(range.highest);
    range_.low = std::min(range_.low, range.low);
    range_.lowPositive = std::min(range_.lowPositive, range.lowPositive);
}

void LineSeries::AddXY(double x, double y) {
    const QCPGraphData p(x, y);
    const size_t n = Count();
    if (n == 0) {
        Start(Points{p}, false);
    } else if (x >= (data_->constEnd() - 1)->key) {
        RoomAtBack(1);
        data_->add(p);
    } else if (x < data_->constBegin()->key && RoomInFrontPossible(x)) {
        RoomInFront(1);
        data_->add(p);
        --front_;
    } else {
        Merge(&p, 1);
    }
    Widen(Range({x, y}), 1);
    Changed();
}

void LineSeries::AddPoints(const Point* points, size_t count) {
    if (count == 0) return;
    size_t falls = 0, rises = 0;  // points with a lower, a higher x than the one before
    Range range(points[0]);
    for (size_t i = 1; i < count; ++i) {
        falls += points[i].x < points[i - 1].x;
        rises += points[i].x > points[i - 1].x;
        range.Take(points[i]);
    }
    // One copy in one piece: the point is laid out as the container's.
    static_assert(sizeof(Point) == sizeof(QCPGraphData) && offsetof(Point, x) == offsetof(QCPGraphData, key) &&
                  offsetof(Point, y) == offsetof(QCPGraphData, value));
    Points large;
    Points& chunk = count > kKeptChunk ? large : KeptChunk();
    chunk.resize(qsizetype(count));
    std::memcpy(static_cast<void*>(chunk.data()), points, count * sizeof(Point));
    const bool descending = falls > 0 && rises == 0;
    if (descending) {
        // Reverse, then put each run of equal x back in arrival order.
        std::reverse(chunk.begin(), chunk.end());
        for (qsizetype i = 0; i < chunk.size();) {
            qsizetype j = i + 1;
            while (j < chunk.size() && chunk[j].key == chunk[i].key) ++j;
            if (j - i > 1) std::reverse(chunk.begin() + i, chunk.begin() + j);
            i = j;
        }
    } else if (falls > 0) {
        std::stable_sort(chunk.begin(), chunk.end(), Less);
    }
    if (Count() == 0) {
        Start(chunk, descending);
    } else if (chunk.front().key >= (data_->constEnd() - 1)->key) {
        Append(chunk);
    } else if (chunk.back().key < data_->constBegin()->key && RoomInFrontPossible(chunk.front().key)) {
        Prepend(chunk);
    } else {
        Merge(chunk.constData(), count);
    }
    Widen(range, count);
    Changed();
}

size_t LineSeries::Count() const { return size_t(data_->size()); }
const QCPGraphData* LineSeries::Begin() const { return Count() ? &*data_->constBegin() : nullptr; }
double LineSeries::X(size_t i) const { return data_->at(int(i))->key; }
double LineSeries::Y(size_t i) const { return data_->at(int(i))->value; }
