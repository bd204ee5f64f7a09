#pragma once
// A line series of the chart: its points kept by ascending x, as a column
// of x and a column of y. The lines of one command share their x column
// (SampleSpace), which the workers fill in place with their y columns.
#include <qcustomplot.h>

#include "numerics/Point.h"
#include "platform/Columns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What a series tells the chart it is drawn on (Chart is one).
class SeriesHost {
public:
    // The points drawn changed.
    virtual void PointsChanged() = 0;
    // A title in the legend changed.
    virtual void LegendChanged() = 0;
    // A line was shown or hidden.
    virtual void ShownChanged() = 0;

protected:
    ~SeriesHost() = default;
};

// The axis a series' values are drawn against: the chart's left one, or a
// logarithmic one at the right, titled with the series' title, where a
// value that is not positive leaves a gap.
enum class ValueAxis { Left, RightLogarithmic };

// The y range of some points, kept as points come so that fitting the axes
// does not read every point again: the lowest y, the lowest positive y
// (HUGE_VAL where none is), and the point with the highest y, the first by
// x among equal ones. Whoever writes the points works it out; the order
// they are taken in does not change it.
struct PointRange {
    double low = HUGE_VAL, lowPositive = HUGE_VAL;
    Point highest{0, -HUGE_VAL};
    bool empty = true;
    // Inline: it runs once per point.
    void Take(double x, double y) {
        if (empty) {
            *this = PointRange{y, y > 0 ? y : HUGE_VAL, {x, y}, false};
            return;
        }
        low = std::min(low, y);
        lowPositive = std::min(lowPositive, y > 0 ? y : HUGE_VAL);
        if (y >= highest.y && (y > highest.y || x < highest.x)) highest = {x, y};
    }
    void Take(const PointRange& r) {
        if (r.empty) return;
        if (empty) {
            *this = r;
            return;
        }
        // The other's highest point goes in as a point of its own would:
        // among equal values and x the one here keeps its place.
        Take(r.highest.x, r.highest.y);
        low = std::min(low, r.low);
        lowPositive = std::min(lowPositive, r.lowPositive);
    }
    static PointRange Of(const double* x, const double* y, size_t count) {
        PointRange r;
        for (size_t i = 0; i < count; ++i) r.Take(x[i], y[i]);
        return r;
    }
};

// Where the samples of one command go in the columns its lines share: the
// x column once, `Total()` positions, sample s at Position(s), so that each
// line's points are sorted by x where they are written. Samples of
// descending x are laid out from the end; among equal x the earlier sample
// comes first.
class SampleSpace {
public:
    SampleSpace(Column x, size_t total, bool descending) : x_(std::move(x)), total_(total), descending_(descending) {}
    size_t Total() const { return total_; }
    bool Descending() const { return descending_; }
    size_t Position(uint64_t s) const { return descending_ ? total_ - 1 - size_t(s) : size_t(s); }
    double* X() const { return x_.Data(); }
    Column& XColumn() { return x_; }
    size_t XCapacity() const { return x_.Capacity(); }

    // The space for a command's `total` samples; the x column of `old`,
    // which no series holds any more, where it fits (as a series' storage
    // is kept), else new. Throws std::bad_alloc where it cannot be had.
    static std::shared_ptr<SampleSpace> Make(size_t total, bool descending, std::shared_ptr<SampleSpace> old);

    // In a run of equal x of positions [from, to), the values of `y` put in
    // the order the samples came: the worker that writes a chunk of
    // descending x calls it for each of its y columns.
    void KeepArrivalOrder(size_t from, size_t to, double* y) const;

private:
    Column x_;
    size_t total_;
    bool descending_;
};

// The lowest and highest y of a block of a command's line and their
// positions (the first of equal values), so that a redraw need not read
// every point of a long line: kUnset where the block is not summed up (it
// is not wholly in one chunk written), kGap where it holds a NaN.
struct BlockSummary {
    static constexpr uint32_t kUnset = UINT32_MAX, kGap = UINT32_MAX - 1;
    uint32_t low = kUnset, high = kUnset;
    double lowY = 0, highY = 0;
};
// The sizes of blocks, in positions, each eight of the one before: powers of two.
inline constexpr size_t kBlockLevels = 4;
inline constexpr size_t kBlockSize[kBlockLevels] = {64, 512, 4096, 32768};

// One line series.
class LineSeries {
public:
    // A line in `plot`, which tells `host` of its changes (Chart::AddSeries).
    LineSeries(QCustomPlot* plot, SeriesHost* host, const QString& title, const QColor& color,
               const QString& readoutName, ValueAxis axis);

    // Removes all points; the storage stays for the next ones.
    void Clear();
    // Adds one point: appended when x is not below the last x, otherwise
    // inserted after the last point whose x is <= x (equal x keep arrival order).
    void AddXY(double x, double y);
    // Adds `count` points in arrival order by the same rule, in one merge.
    void AddPoints(const Point* points, size_t count);
    // Capacity for `count` points in all, so that adding them does not reallocate.
    void Reserve(size_t count);

    // A command's samples, in the columns of `space`: the series is
    // cleared and given a y column of space->Total() positions (the one it
    // has where it fits). Throws std::bad_alloc where it cannot be had.
    void TakeSpace(std::shared_ptr<SampleSpace> space);
    const std::shared_ptr<SampleSpace>& Space() const { return space_; }
    // Gives up the space before a new one is made, the y column kept.
    void LeaveSpace() {
        space_.reset();
        first_ = count_ = 0;
    }
    // The y column by position, which the workers write in place.
    double* SampleY() const { return y_.Data(); }
    Column& YColumn() { return y_; }
    // The next `count` samples, in place in the columns, are drawn from now
    // on; `range` is theirs. Nothing is copied.
    void Publish(size_t count, const PointRange& range);
    // Sample s written here, and drawn: the next in order.
    void AddSample(uint64_t s, double x, double y);
    // On a worker, before Publish: sums up the blocks wholly within
    // positions [from, to), written and not yet drawn. Blocks of a call on
    // one worker do not meet those of a call on another where the calls are
    // split at multiples of the largest block.
    void SumUp(size_t from, size_t to);
    // The summaries by position of a command's line's blocks of
    // kBlockSize[level] positions; null for a series of its own points.
    const BlockSummary* Blocks(size_t level) const { return space_ ? blocks_[level].data() : nullptr; }
    // The position of the first point in the columns.
    size_t First() const { return first_; }
    const double* XColumnData() const { return XBase(); }
    const double* YColumnData() const { return y_.Data(); }

    size_t Count() const { return count_; }
    // The points, sorted by x: Count() of them.
    const double* XData() const { return XBase() + first_; }
    const double* YData() const { return y_.Data() + first_; }
    // Points the storage has space for, the spare space at both ends included.
    // A reservation is allocated with the first point, when it is known at
    // which end the points come.
    size_t Capacity() const { return y_.Capacity(); }
    double X(size_t i) const { return XData()[i]; }
    double Y(size_t i) const { return YData()[i]; }

    QCPGraph* Graph() const { return graph_; }
    // The name in the copied points' header, and in the legend unless
    // SetLegendText gave another.
    QString Title() const { return title_; }
    void SetLegendText(const QString& text);
    // Drawn, named in the legend, the readout and the copied points, or none
    // of them; shown from the start. Hiding it drops its points.
    void SetShown(bool shown);
    bool Shown() const { return graph_->visible(); }
    ValueAxis Axis() const { return axis_; }
    QColor Color() const { return graph_->pen().color(); }
    // The name the readout gives the line's value.
    QString ReadoutName() const { return readoutName_; }
    // The y range of the points present.
    double LowY() const { return range_.low; }
    double HighY() const { return range_.highest.y; }
    // The point with the highest y, the first by x among equal ones, and
    // the lowest positive y (HUGE_VAL where none is): the error line's
    // legend and logarithmic axis take them from here.
    Point Highest() const { return range_.highest; }
    double LowPositiveY() const { return range_.lowPositive; }

private:
    void Changed();
    double* XBase() const { return space_ ? space_->X() : x_.Data(); }

    // A series' points of its own (AddXY, AddPoints), in its own x column:
    // spare space in front of the points and after them (SeriesStorage.cpp).
    void Relayout(size_t capacity, size_t front);
    void Start(const Point* sorted, size_t count, bool fromTheRight);
    void RoomInFront(size_t count);
    void RoomAtBack(size_t count);
    void Put(size_t at, const Point* sorted, size_t count);
    void Merge(const Point* sorted, size_t count);
    void OwnPoints();
    size_t Back() const { return Capacity() - first_ - count_; }
    // The capacity for `count` more points: the present one if it holds them.
    size_t Grown(size_t count) const;

    std::shared_ptr<SampleSpace> space_;  // a command's, or none
    std::vector<BlockSummary> blocks_[kBlockLevels];  // a command's line's
    void Unset(size_t from, size_t to);
    Column x_, y_;
    size_t first_ = 0, count_ = 0;  // the points' positions in the columns
    size_t reserved_ = 0;  // asked for, not yet allocated
    PointRange range_;

    QString title_, readoutName_;
    ValueAxis axis_;
    SeriesHost* host_;
    QCPGraph* graph_;
};
