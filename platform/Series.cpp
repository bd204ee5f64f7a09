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
        fine_ = {};
        coarse_ = {};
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
    first_ = space_ && space_->Descending() ? space_->Total() : 0;
    std::fill(fine_.begin(), fine_.end(), BlockSummary());
    std::fill(coarse_.begin(), coarse_.end(), BlockSummary());
    range_ = PointRange();
    Changed();
}

void LineSeries::Publish(size_t count, const PointRange& range) {
    if (count == 0) return;
    if (space_->Descending()) {
        first_ -= count;
        // A run of equal x across the chunks: the samples before come first.
        const double* x = space_->X();
        const size_t p = first_ + count;
        if (count_ > 0 && x[p - 1] == x[p]) {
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
    // The lowest and highest of [a, b) from the summaries of its parts, in
    // order: the first of equal values stays.
    auto take = [y](BlockSummary& into, const BlockSummary& part) {
        if (into.low == BlockSummary::kGap || part.low == BlockSummary::kGap) {
            into.low = into.high = BlockSummary::kGap;
            return;
        }
        if (into.low == BlockSummary::kUnset) {
            into = part;
            return;
        }
        if (y[part.low] < y[into.low]) into.low = part.low;
        if (y[part.high] > y[into.high]) into.high = part.high;
    };
    for (size_t b = (from + kFineBlock - 1) / kFineBlock; (b + 1) * kFineBlock <= to; ++b) {
        BlockSummary sum;
        for (size_t i = b * kFineBlock; i < (b + 1) * kFineBlock; ++i) {
            if (std::isnan(y[i])) {
                sum.low = sum.high = BlockSummary::kGap;
                break;
            }
            take(sum, {uint32_t(i), uint32_t(i)});
        }
        fine_[b] = sum;
    }
    constexpr size_t kParts = kCoarseBlock / kFineBlock;
    for (size_t b = (from + kCoarseBlock - 1) / kCoarseBlock; (b + 1) * kCoarseBlock <= to; ++b) {
        BlockSummary sum;
        for (size_t j = b * kParts; j < (b + 1) * kParts; ++j) take(sum, fine_[j]);
        coarse_[b] = sum;
    }
}

void LineSeries::Unset(size_t from, size_t to) {
    for (size_t b = from / kFineBlock; b * kFineBlock < to && b < fine_.size(); ++b) fine_[b] = BlockSummary();
    for (size_t b = from / kCoarseBlock; b * kCoarseBlock < to && b < coarse_.size(); ++b) coarse_[b] = BlockSummary();
}

void LineSeries::AddSample(uint64_t s, double x, double y) {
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
    count_ += count;
    range_.Take(range);
    Changed();
}
