#pragma once
// A line series of the chart: its points kept by ascending x in the graph's
// data container.
#include <qcustomplot.h>

#include "Point.h"

#include <cstddef>

class Chart;
class SeriesData;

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
    QString Title() const { return graph_->name(); }
    QColor Color() const { return graph_->pen().color(); }
    // The name the readout gives the line's value.
    QString ReadoutName() const { return readoutName_; }
    // The y range of the points present.
    double LowY() const { return lowY_; }
    double HighY() const { return highY_; }

private:
    friend class Chart;
    LineSeries(Chart* chart, const QString& title, const QColor& color, const QString& readoutName);
    void Changed();
    // The y range, kept as points come so that fitting the axes does not
    // read every point again.
    void Widen(double low, double high, size_t count);
    double lowY_ = 0, highY_ = 0;

    QString readoutName_;
    Chart* chart_;
    QCPGraph* graph_;
    SeriesData* data_;  // owned by graph_
};
