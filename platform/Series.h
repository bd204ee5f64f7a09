#pragma once
// A line series of the chart: its points kept by ascending x in the graph's
// data container.
#include <qcustomplot.h>

#include "Point.h"

#include <cstddef>

class Chart;
class SeriesData;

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
    size_t Capacity() const;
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
    double LowY() const { return lowY_; }
    double HighY() const { return highY_; }

private:
    friend class Chart;
    LineSeries(Chart* chart, const QString& title, const QColor& color, const QString& readoutName, ValueAxis axis);
    void Changed();
    // The y range, kept as points come so that fitting the axes does not
    // read every point again.
    void Widen(double low, double high, size_t count);
    double lowY_ = 0, highY_ = 0;

    QString title_, readoutName_;
    ValueAxis axis_;
    Chart* chart_;
    QCPGraph* graph_;
    SeriesData* data_;  // owned by graph_
};
