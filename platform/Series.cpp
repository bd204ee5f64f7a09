#include "platform/Series.h"

#include "platform/Chart.h"
#include "numerics/Parallel.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

using Points = QVector<QCPGraphData>;

// Room in front of the points is made with fillers below every key, which
// removeBefore then drops: the container keeps the storage they took as its
// preallocation, where prepended points go. removeBefore is documented to
// drop keys up to and including its argument and drops those below it;
// fillers at -inf dropped at the lowest finite double agree with both, for
// points above it.
const QCPGraphData kFiller(-HUGE_VAL, 0);
constexpr double kFillerLimit = -DBL_MAX;

bool RoomInFrontPossible(double firstKey) { return firstKey > kFillerLimit; }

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

// A series' graph, drawn from a reduced copy of its points where they are
// denser than the pixels: each pixel column keeps its first, lowest, highest
// and last point in their order, which draws the same line. The two halves
// of a long range are reduced on two threads.
class SeriesGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void draw(QCPPainter* painter) override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    // The pixel column of a key, -1 left of the axis rect and `width` right
    // of it, and the key where the next column starts.
    struct Columns {
        double lower, scale, width;
        double operator()(double key) const {
            const double c = (key - lower) * scale;
            return c < 0 ? -1 : c >= width ? width : std::floor(c);
        }
        double NextStart(double column) const {
            return column >= width ? HUGE_VAL : lower + (column + 1) / scale;
        }
    };
    static void Reduce(const QCPGraphData* p, size_t count, const Columns& column, std::vector<QCPGraphData>& out);
    void GapsOnLogarithmicAxis(QVector<QCPGraphData>* lineData) const;
};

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
    std::vector<QCPGraphData> part[2];
    bool parallel = count >= (size_t(1) << 16) && HelperFree();
    if (parallel) {
        // Split where a pixel column starts, so that no column is in both halves.
        const double middle = column(p[count / 2].key);
        const size_t split = size_t(
            std::partition_point(p, p + count, [&](const QCPGraphData& d) { return column(d.key) < middle; }) - p);
        bool threw[2] = {false, false};
        RunOnTwoThreads([&](int half) {
            try {
                part[half].reserve(2 * size_t(width) + 16);
                if (half == 0)
                    Reduce(p, split, column, part[0]);
                else
                    Reduce(p + split, count - split, column, part[1]);
            } catch (...) {
                threw[half] = true;
            }
        });
        parallel = !threw[0] && !threw[1];
    }
    if (!parallel) {
        part[0].clear();
        part[1].clear();
        Reduce(p, count, column, part[0]);
    }
    lineData->clear();
    lineData->reserve(qsizetype(part[0].size() + part[1].size()));
    for (const auto& v : part)
        for (const QCPGraphData& d : v) lineData->append(d);
    GapsOnLogarithmicAxis(lineData);
}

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

// New storage of `capacity` points: `front` of them room in front, then the
// points present, then `tail` (not below them), the rest room at the back.
// The container is given the storage with set(), which keeps the list it is
// given; only it holds the list afterwards, so writing to it copies nothing.
void LineSeries::Relayout(size_t capacity, size_t front, const QCPGraphData* tail, size_t tailCount) {
    const size_t count = Count() + tailCount;
    capacity = std::min<size_t>(std::max(capacity, front + count), INT_MAX);
    if (Count() == 0 && capacity_ > 0) {
        // Storage without points is given up first, so that the old room and
        // the new are not both held.
        data_->set(Points(), true);
        capacity_ = 0;
    }
    {
        Points storage;
        // Into a list of its own, whose room shows whether it was had: the
        // list does not tell a failed allocation otherwise.
        storage.reserve(qsizetype(capacity));
        if (size_t(storage.capacity()) < capacity) throw std::bad_alloc();
        storage.insert(storage.cend(), qsizetype(front), kFiller);
        for (auto p = data_->constBegin(); p != data_->constEnd(); ++p) storage.append(*p);
        for (size_t i = 0; i < tailCount; ++i) storage.append(tail[i]);
        capacity_ = size_t(storage.capacity());
        data_->set(storage, true);
    }
    front_ = 0;
    if (front > 0 && count > 0) {
        data_->removeBefore(kFillerLimit);
        front_ = front;
    }
}

// The first points, sorted; the reservation goes in front of them when the
// points come from the right.
void LineSeries::Start(const Points& sorted, bool fromTheRight) {
    const size_t count = size_t(sorted.size());
    const size_t capacity = std::max(reserved_, count);
    reserved_ = 0;
    const size_t front = fromTheRight && RoomInFrontPossible(sorted[0].key) ? capacity - count : 0;
    if (capacity <= capacity_) {
        // The storage kept from before the series was cleared: fresh memory
        // costs a page fault per page on first touch. Added to the empty
        // container one by one, points go into the list it kept.
        if (front == 0) {
            data_->add(sorted[0]);
            Append(sorted, 1);
            return;
        }
        for (size_t i = 0; i < front; ++i) data_->add(kFiller);
        data_->add(sorted, true);
        data_->removeBefore(kFillerLimit);
        front_ = front;
        return;
    }
    // The reservation is what the memory budget allowed for: storage that
    // cannot be had is memory running short, told before any point goes in,
    // so that the lines of a command stop at the same sample.
    Relayout(capacity, front, sorted.constData(), count);
}

// Spare room is moved to the end that needs it; storage too small grows
// by at least its size, so that filling it is linear.
size_t LineSeries::Grown(size_t count) const {
    const size_t n = Count();
    return capacity_ >= n + count ? capacity_ : std::max({n + count, 2 * n, size_t(16)});
}

void LineSeries::RoomInFront(size_t count) {
    if (front_ >= count) return;
    const size_t capacity = Grown(count);
    Relayout(capacity, capacity - Count());
}

void LineSeries::RoomAtBack(size_t count) {
    if (Back() >= count) return;
    Relayout(Grown(count), 0);
}

// Sorted points from `from` on, not below the last one.
void LineSeries::Append(const Points& sorted, qsizetype from) {
    RoomAtBack(size_t(sorted.size() - from));
    // add() merges a list whose first key equals the last one present, and
    // puts a list no key of which is above the first one present in front:
    // points at the last key go one by one, after those present.
    const double last = (data_->constEnd() - 1)->key;
    qsizetype i = from;
    while (i < sorted.size() && !(sorted[i].key > last)) data_->add(sorted[i++]);
    if (i < sorted.size()) data_->add(i == 0 ? sorted : sorted.mid(i), true);
}

// Sorted points below the first one.
void LineSeries::Prepend(const Points& sorted) {
    RoomInFront(size_t(sorted.size()));
    data_->add(sorted, true);
    front_ -= size_t(sorted.size());
}

// Sorted points anywhere: each goes after the points present with its key.
void LineSeries::Merge(const QCPGraphData* sorted, size_t count) {
    RoomAtBack(count);
    const QCPGraphData last = *(data_->constEnd() - 1);
    for (size_t i = 0; i < count; ++i) data_->add(last);
    // Merged from the back in place through the container's iterators; the
    // keys are sorted again when it is done.
    const auto begin = data_->begin();
    auto present = data_->end() - qsizetype(count), out = data_->end();
    for (const QCPGraphData* in = sorted + count; in != sorted;)
        *--out = present != begin && (present - 1)->key > (in - 1)->key ? *--present : *--in;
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

void LineSeries::Reserve(size_t count) {
    count = std::min<size_t>(count, INT_MAX);
    if (Count() == 0) {
        reserved_ = count;
        return;
    }
    if (count <= capacity_) return;
    try {
        Relayout(count, front_);
    } catch (const std::bad_alloc&) {
        // Only a hint: the points then grow the storage as they come.
    }
}

size_t LineSeries::Count() const { return size_t(data_->size()); }
const QCPGraphData* LineSeries::Begin() const { return Count() ? &*data_->constBegin() : nullptr; }
double LineSeries::X(size_t i) const { return data_->at(int(i))->key; }
double LineSeries::Y(size_t i) const { return data_->at(int(i))->value; }
