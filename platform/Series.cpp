#include "Series.h"

#include "Chart.h"
#include "Parallel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

// The graph's container, opened up so points can be placed by the series'
// own rule and room reserved at both ends.
class SeriesData : public QCPGraphDataContainer {
public:
    QCPGraphData* First() { return mData.data() + mPreallocSize; }
    const QCPGraphData* First() const { return mData.data() + mPreallocSize; }
    size_t Capacity() const { return size_t(mData.capacity()); }

    void Reserve(size_t count) {
        const qsizetype points = qsizetype(std::min<size_t>(count, INT_MAX));
        if (points + mPreallocSize <= mData.capacity()) return;
        // Storage without points is given up first, so that the old room and
        // the new are not both held.
        if (mData.size() == mPreallocSize) {
            clear();
            mData = QList<QCPGraphData>();
        }
        // Into a list of its own, whose room shows whether it was had: the
        // list does not tell a failed allocation otherwise.
        QList<QCPGraphData> room;
        room.reserve(points + mPreallocSize);
        if (room.capacity() < points + mPreallocSize) throw std::bad_alloc();
        room.append(mData);
        mData.swap(room);
    }

    void Append(const QCPGraphData& p) { mData.append(p); }

    // Appends `count` points in one piece: the list copies and moves a
    // primitive type such as the point with memcpy.
    void Append(const Point* p, size_t count) {
        static_assert(sizeof(Point) == sizeof(QCPGraphData) && offsetof(Point, x) == offsetof(QCPGraphData, key) &&
                      offsetof(Point, y) == offsetof(QCPGraphData, value));
        const auto* from = reinterpret_cast<const QCPGraphData*>(p);
        mData.append(QList<QCPGraphData>(from, from + count));
    }

    // Room for `count` points in front of the first one. Uses the spare
    // capacity first, so a reserved series filled from the right end stays
    // within its reservation.
    void MakeRoomInFront(qsizetype count) {
        if (mPreallocSize >= count) return;
        qsizetype grow = std::max<qsizetype>(count - mPreallocSize, mData.capacity() - mData.size());
        if (mData.size() + grow > mData.capacity())
            grow = std::max<qsizetype>(grow, std::max<qsizetype>(size(), 16));
        grow = std::min<qsizetype>(grow, qsizetype(INT_MAX) - mData.size());
        const qsizetype used = size();
        // Copies of one point rather than resize(): the point's default
        // constructor is out of line, a call per point.
        mData.insert(mData.end(), grow, QCPGraphData(0, 0));
        QCPGraphData* d = mData.data();
        std::copy_backward(d + mPreallocSize, d + mPreallocSize + used, d + mData.size());
        mPreallocSize += int(grow);
    }

    void Prepend(const QCPGraphData& p) {
        MakeRoomInFront(1);
        --mPreallocSize;
        mData[mPreallocSize] = p;
    }

    // Puts `count` points in front of the first one, the last of them first.
    void PrependReversed(const Point* p, size_t count) {
        MakeRoomInFront(qsizetype(count));
        mPreallocSize -= int(count);
        QCPGraphData* d = mData.data() + mPreallocSize + count;
        for (size_t i = 0; i < count; ++i) --d, d->key = p[i].x, d->value = p[i].y;
    }

    // Puts `count` sorted points in front of the first one.
    void PrependSorted(const QCPGraphData* p, size_t count) {
        MakeRoomInFront(qsizetype(count));
        mPreallocSize -= int(count);
        std::copy(p, p + count, mData.data() + mPreallocSize);
    }

    void InsertAt(int index, const QCPGraphData& p) { mData.insert(mPreallocSize + index, p); }

    // Appends `count` sorted points and merges them after the existing ones
    // with equal x.
    void MergeSorted(const QCPGraphData* p, size_t count) {
        const int old = size();
        mData.resize(mData.size() + qsizetype(count));
        std::copy(p, p + count, First() + old);
        auto less = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
        QCPGraphData* d = First();
        std::inplace_merge(d, d + old, d + old + count, less);
    }
};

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
};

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
    if (mDataContainer->size() != 1) return;
    const QCPGraphData& p = *mDataContainer->constBegin();
    const QPointF at = coordsToPixels(p.key, p.value);
    if (!clipRect().contains(at.toPoint())) return;
    painter->setPen(mPen);
    painter->setBrush(mPen.color());
    painter->drawEllipse(at, 3.5, 3.5);
}

void SeriesGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                       const QCPGraphDataContainer::const_iterator& begin,
                                       const QCPGraphDataContainer::const_iterator& end) const {
    const QCPAxis* key = keyAxis();
    const size_t count = size_t(end - begin);
    const double width = key ? key->axisRect()->width() : 0;
    const QCPRange range = key ? key->range() : QCPRange();
    if (!lineData || !key || !mAdaptiveSampling || key->orientation() != Qt::Horizontal ||
        key->scaleType() != QCPAxis::stLinear || key->rangeReversed() || !(range.size() > 0) ||
        count <= 4 * size_t(width) + 8) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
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
}

LineSeries::LineSeries(Chart* chart, const QString& title, const QColor& color, const QString& readoutName)
    : readoutName_(readoutName.isEmpty() ? title : readoutName),
      chart_(chart), graph_(new SeriesGraph(chart->xAxis, chart->yAxis)), data_(new SeriesData) {
    graph_->setData(QSharedPointer<QCPGraphDataContainer>(data_));
    graph_->setName(title);
    graph_->setPen(QPen(color));
    graph_->setLineStyle(QCPGraph::lsLine);
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph_->setAdaptiveSampling(true);
}

void LineSeries::Changed() { chart_->PointsChanged(); }

void LineSeries::Clear() {
    data_->clear();
    Changed();
}

void LineSeries::Widen(double low, double high, size_t count) {
    if (size_t(data_->size()) == count) {  // the first points
        lowY_ = low, highY_ = high;
    } else {
        lowY_ = std::min(lowY_, low), highY_ = std::max(highY_, high);
    }
}

void LineSeries::AddXY(double x, double y) {
    const QCPGraphData p(x, y);
    const int n = data_->size();
    if (n == 0 || x >= data_->First()[n - 1].key) {
        data_->Append(p);
    } else if (x < data_->First()[0].key) {
        data_->Prepend(p);
    } else {
        const QCPGraphData* d = data_->First();
        const QCPGraphData* after = std::upper_bound(d, d + n, x, [](double k, const QCPGraphData& e) { return k < e.key; });
        data_->InsertAt(int(after - d), p);
    }
    Widen(y, y, 1);
    Changed();
}

void LineSeries::AddPoints(const Point* points, size_t count) {
    if (count == 0) return;
    const int old = data_->size();
    // One pass for the y range and whether the chunk goes, as it is, after
    // every point present: the common case. A chunk of strictly falling x
    // that goes before every point present is as cheap.
    size_t falls = 0;  // points with a lower x than the one before
    double low = points[0].y, high = low;
    for (size_t i = 1; i < count; ++i) {
        falls += points[i].x < points[i - 1].x;
        low = std::min(low, points[i].y), high = std::max(high, points[i].y);
    }
    const bool after = falls == 0 && (old == 0 || points[0].x >= data_->First()[old - 1].key);
    const bool before = falls == count - 1 && (old == 0 || points[0].x < data_->First()[0].key);
    if (after || before) {
        if (after) {
            data_->Reserve(size_t(old) + count);
            data_->Append(points, count);
        } else {
            data_->PrependReversed(points, count);
        }
        Widen(low, high, count);
        Changed();
        return;
    }
    std::vector<QCPGraphData> chunk(count);
    bool ascending = true, descending = true;
    for (size_t i = 0; i < count; ++i) {
        chunk[i] = QCPGraphData(points[i].x, points[i].y);
        if (i > 0) {
            if (points[i].x < points[i - 1].x) ascending = false;
            if (points[i].x > points[i - 1].x) descending = false;
        }
    }
    auto less = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
    if (ascending) {
    } else if (descending) {
        // Reverse, then put each run of equal x back in arrival order.
        std::reverse(chunk.begin(), chunk.end());
        for (size_t i = 0; i < count;) {
            size_t j = i + 1;
            while (j < count && chunk[j].key == chunk[i].key) ++j;
            std::reverse(chunk.begin() + i, chunk.begin() + j);
            i = j;
        }
    } else {
        std::stable_sort(chunk.begin(), chunk.end(), less);
    }
    const int n = data_->size();
    if (n == 0 || chunk.front().key >= data_->First()[n - 1].key) {
        data_->Reserve(size_t(n) + count);
        for (const QCPGraphData& p : chunk) data_->Append(p);
    } else if (chunk.back().key < data_->First()[0].key) {
        data_->PrependSorted(chunk.data(), count);
    } else {
        data_->MergeSorted(chunk.data(), count);
    }
    Widen(low, high, count);
    Changed();
}

void LineSeries::Reserve(size_t count) { data_->Reserve(count); }

size_t LineSeries::Count() const { return size_t(data_->size()); }
const QCPGraphData* LineSeries::Begin() const { return data_->First(); }
size_t LineSeries::Capacity() const { return data_->Capacity(); }
double LineSeries::X(size_t i) const { return data_->at(int(i))->key; }
double LineSeries::Y(size_t i) const { return data_->at(int(i))->value; }
