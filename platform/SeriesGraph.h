#pragma once
// The one class that draws a line series: it overrides the chart library's
// protected drawing members, and nothing else of the program does.
#include <qcustomplot.h>

#include <cmath>
#include <vector>

// A series' graph, drawn from a reduced copy of its points where they are
// denser than the pixels: each pixel column keeps its first, lowest, highest
// and last point in their order, which draws the same line. A long range is
// reduced in parts on all the workers, split where pixel columns start.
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
