/*
 * Keeps a line's points in parallel x and y columns, ascending in x, with the live ones at
 * [first_, first_ + count_), and tells the host of each change. AddPoints brings a chunk into
 * order and puts it behind, before or among the points held; AddSample writes at the place the
 * space gives and Publish takes it into the live range. Lowest and highest y are summed up per
 * block, each level from the finer one, and are unset where y values move.
 */
#include "platform/Series.h"

#include "platform/SeriesGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

bool Less(const Point& a, const Point& b) { return a.x < b.x; }

}  // namespace

LineSeries::LineSeries(QCustomPlot* plot, SeriesHost* host, const QString& title, const QColor& color,
                       const QString& readoutName, ValueAxis axis)
    : title_(title), readoutName_(readoutName.isEmpty() ? title : readoutName), axis_(axis), host_(host),
      graph_(new SeriesGraph(plot->xAxis, axis == ValueAxis::Left ? plot->yAxis : plot->yAxis2, this)) {
    graph_->setName(title);
    graph_->setPen(QPen(color));
    graph_->setLineStyle(QCPGraph::lsLine);
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph_->setAdaptiveSampling(true);
}

void LineSeries::Changed() { host_->PointsChanged(); }

void LineSeries::SetLegendText(const QString& text) {
    graph_->setName(text);
    host_->LegendChanged();
}

void LineSeries::SetShown(bool shown) {
    if (shown == Shown()) return;
    graph_->setVisible(shown);
    if (shown) {
        graph_->addToLegend();
    } else {
        // A hidden line keeps no points, nor the memory they took.
        graph_->removeFromLegend();
        space_.reset();
        for (auto& level : blocks_) level = {};
        x_ = Column();
        y_ = Column();
        first_ = count_ = reserved_ = 0;
        range_ = PointRange();
    }
    host_->ShownChanged();
    Changed();
}

void LineSeries::Clear() {
    // The storage stays for the next points.
    count_ = reserved_ = 0;
    // A descending space fills from its end towards the front, so its empty range starts at the
    // end and Publish moves first_ down.
    first_ = space_ && space_->Descending() ? space_->Total() : 0;
    for (auto& level : blocks_) std::fill(level.begin(), level.end(), BlockSummary());
    range_ = PointRange();
    Changed();
}

void LineSeries::Publish(size_t count, const PointRange& range) {
    if (count == 0) return;
    // The new values already lie just before first_ here, so lowering it takes them in; otherwise
    // they lie behind the live range and a higher count_ is enough.
    if (space_->Descending()) {
        first_ -= count;
        // A run of equal x across the chunks: the samples before come first.
        const double* x = space_->X();
        const size_t p = first_ + count;
        if (count_ > 0 && x[p - 1] == x[p]) {
            // The run has b new points before p and a old ones from p on. Only y has to move, as x
            // is equal: with b = 1 and a = 2, y of 5, 3, 4 becomes 3, 4, 5.
            size_t b = 1, a = 1;
            while (b < count && x[p - 1 - b] == x[p]) ++b;
            while (a < count_ && x[p + a] == x[p]) ++a;
            double* y = y_.Data();
            std::rotate(y + p - b, y + p, y + p + a);
            Unset(p - b, p + a);
        }
    }
    count_ += count;
    range_.Take(range);
    Changed();
}

void LineSeries::SumUp(size_t from, size_t to) {
    const double* y = y_.Data();
    // The lowest and highest of a block from its parts, in order: the
    // first of equal values stays.
    auto take = [](BlockSummary& into, const BlockSummary& part) {
        // One gap among the parts makes the whole block a gap, at this level and those above.
        if (into.low == BlockSummary::kGap || part.low == BlockSummary::kGap) {
            into.low = into.high = BlockSummary::kGap;
            return;
        }
        if (into.low == BlockSummary::kUnset) {
            into = part;
            return;
        }
        if (part.lowY < into.lowY) into.low = part.low, into.lowY = part.lowY;
        if (part.highY > into.highY) into.high = part.high, into.highY = part.highY;
    };
    for (size_t level = 0; level < kBlockLevels; ++level) {
        const size_t n = kBlockSize[level];
        // Only blocks wholly inside the range are summed up: with n = 16, from 10 to 40 gives
        // block 1 alone, 16 to 31.
        for (size_t b = (from + n - 1) / n; (b + 1) * n <= to; ++b) {
            BlockSummary sum;
            if (level == 0) {
                for (size_t i = b * n; i < (b + 1) * n; ++i) {
                    if (std::isnan(y[i])) {
                        sum.low = sum.high = BlockSummary::kGap;
                        break;
                    }
                    // Positions count from the column's start, not from first_.
                    take(sum, {uint32_t(i), uint32_t(i), y[i], y[i]});
                }
            } else {
                const size_t parts = n / kBlockSize[level - 1];
                for (size_t j = b * parts; j < (b + 1) * parts; ++j) take(sum, blocks_[level - 1][j]);
            }
            blocks_[level][b] = sum;
        }
    }
}

void LineSeries::Unset(size_t from, size_t to) {
    for (size_t level = 0; level < kBlockLevels; ++level) {
        const size_t n = kBlockSize[level];
        // Blocks touched even in part are unset, unlike in SumUp: with n = 16, from 10 to 40
        // clears blocks 0, 1 and 2.
        for (size_t b = from / n; b * n < to && b < blocks_[level].size(); ++b) blocks_[level][b] = BlockSummary();
    }
}

void LineSeries::AddSample(uint64_t s, double x, double y) {
    // Samples have to come in order, as Publish widens the live range by one place at its edge
    // whatever s was.
    const size_t at = space_->Position(s);
    space_->X()[at] = x;
    y_.Data()[at] = y;
    PointRange range;
    range.Take(x, y);
    Publish(1, range);
}

void LineSeries::AddXY(double x, double y) {
    const Point p{x, y};
    AddPoints(&p, 1);
}

void LineSeries::AddPoints(const Point* points, size_t count) {
    if (count == 0) return;
    OwnPoints();
    size_t falls = 0, rises = 0;  // points with a lower, a higher x than the one before
    PointRange range;
    range.Take(points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i) {
        falls += points[i].x < points[i - 1].x;
        rises += points[i].x > points[i - 1].x;
        range.Take(points[i].x, points[i].y);
    }
    std::vector<Point> chunk;
    const Point* sorted = points;
    // Equal neighbours count as neither, so x of 3, 2a, 2b, 1 is descending: reversed it is 1, 2b,
    // 2a, 3, and reversing the run of 2s gives 1, 2a, 2b, 3.
    const bool descending = falls > 0 && rises == 0;
    if (falls > 0) {
        chunk.assign(points, points + count);
        if (descending) {
            // Reverse, then put each run of equal x back in arrival order.
            std::reverse(chunk.begin(), chunk.end());
            for (size_t i = 0; i < count;) {
                size_t j = i + 1;
                while (j < count && chunk[j].x == chunk[i].x) ++j;
                if (j - i > 1) std::reverse(chunk.begin() + long(i), chunk.begin() + long(j));
                i = j;
            }
        } else {
            std::stable_sort(chunk.begin(), chunk.end(), Less);
        }
        sorted = chunk.data();
    }
    if (count_ == 0) {
        // A chunk that starts at the last x goes behind, which keeps arrival order. One that ends
        // at the first x has to be merged, since in front it would come before older points of
        // equal x.
        Start(sorted, count, descending);
    } else if (sorted[0].x >= X(count_ - 1)) {
        RoomAtBack(count);
        Put(first_ + count_, sorted, count);
    } else if (sorted[count - 1].x < X(0)) {
        RoomInFront(count);
        first_ -= count;
        Put(first_, sorted, count);
    } else {
        Merge(sorted, count);
    }
    // Raised after the branches, so the calls in them start from the number of points held before.
    count_ += count;
    range_.Take(range);
    Changed();
}
