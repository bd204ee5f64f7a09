#pragma once
// A line series of the chart: its points kept by ascending x in the graph's
// data container, through the container's own interface.
#include <qcustomplot.h>

#include "numerics/Point.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

class Chart;

// The axis a series' values are drawn against: the chart's left one, or a
// logarithmic one at the right, titled with the series' title, where a
// value that is not positive leaves a gap.
enum class ValueAxis { Left, RightLogarithmic };

// One line series. Its points live only in the graph's data container.
class LineSeries {
public:
    // Removes all points.
    void Clear();
    // Adds one point: appended when x is not below the last x, otherwise
    // inserted after the last point whose x is <= x (equal x keep arrival order).
    void AddXY(double x, double y);
    // Adds `count` points in arrival order by the same rule, in one merge.
    void AddPoints(const Point* points, size_t count);
    // Room for `count` points in all, so that adding them does not reallocate.
    void Reserve(size_t count);

    size_t Count() const;
    // The points, sorted by x: Count() of them.
    const QCPGraphData* Begin() const;
    // Points the storage holds room for, spare room at both ends included.
    // A reservation is allocated with the first point, when it is known at
    // which end the points come.
    size_t Capacity() const { return capacity_; }
    double X(size_t i) const;
    double Y(size_t i) const;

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
    QCPGraphData Highest() const { return {range_.highest.x, range_.highest.y}; }
    double LowPositiveY() const { return range_.lowPositive; }

private:
    friend class Chart;
    LineSeries(Chart* chart, const QString& title, const QColor& color, const QString& readoutName, ValueAxis axis);
    void Changed();
    // The y range, kept as points come so that fitting the axes does not
    // read every point again.
    struct Range {
        double low, lowPositive;
        Point highest;
        explicit Range(const Point& p) : low(p.y), lowPositive(p.y > 0 ? p.y : HUGE_VAL), highest(p) {}
        // Inline: it runs once per point of every chunk.
        void Take(const Point& p) {
            low = std::min(low, p.y);
            lowPositive = std::min(lowPositive, p.y > 0 ? p.y : HUGE_VAL);
            if (p.y >= highest.y && (p.y > highest.y || p.x < highest.x)) highest = p;
        }
    };
    void Widen(const Range& range, size_t count);
    Range range_{Point{0, 0}};

    // The storage: the container's preallocation in front of the points and
    // its postallocation after them. The container does not tell their
    // sizes; the series counts the storage it gave it and what went in.
    void Relayout(size_t capacity, size_t front, const QCPGraphData* tail = nullptr, size_t tailCount = 0);
    void Start(const QVector<QCPGraphData>& sorted, bool fromTheRight);
    void RoomInFront(size_t count);
    void RoomAtBack(size_t count);
    void Append(const QVector<QCPGraphData>& sorted, qsizetype from = 0);
    void Prepend(const QVector<QCPGraphData>& sorted);
    void Merge(const QCPGraphData* sorted, size_t count);
    size_t Back() const { return capacity_ > front_ + Count() ? capacity_ - front_ - Count() : 0; }
    // The capacity for `count` more points: the present one if it holds them.
    size_t Grown(size_t count) const;
    // Room in front of a first point at this key can be made (SeriesStorage.cpp).
    static bool RoomInFrontPossible(double firstKey) { return firstKey > -DBL_MAX; }
    size_t capacity_ = 0, front_ = 0;
    size_t reserved_ = 0;  // asked for, not yet allocated

    QString title_, readoutName_;
    ValueAxis axis_;
    Chart* chart_;
    QCPGraph* graph_;
    QCPGraphDataContainer* data_;  // owned by graph_
};
