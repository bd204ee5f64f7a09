#pragma once
// Marks on the chart: points drawn as circles or diamonds with no line.
#include <qcustomplot.h>

#include "numerics/Point.h"
#include "platform/Series.h"

#include <cstddef>
#include <vector>

// The figure a mark is drawn as.
enum class MarkShape { Circle, Diamond };

// Points marked with circles (or another figure) and no line, such as a
// table's nodes. They show only when asked, and are not in the readout or
// the copied points.
class MarkSeries {
public:
    // Marks in `plot`, which tell `host` of their changes (Chart::AddMarks).
    MarkSeries(QCustomPlot* plot, SeriesHost* host, const QString& title, const QColor& color, ValueAxis axis,
               MarkShape shape = MarkShape::Circle);

    void SetPoints(const std::vector<Point>& points);
    // Drawn, and named in the legend, or neither.
    void SetShown(bool shown);
    bool Shown() const;
    size_t Count() const;
    Point At(size_t i) const;
    QCPGraph* Graph() const { return graph_; }

private:
    QCustomPlot* plot_;
    SeriesHost* host_;
    QCPGraph* graph_;
};
