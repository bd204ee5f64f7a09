#pragma once
// The one class that draws a line series: it overrides the chart library's
// drawing of a graph, and nothing else of the program does.
#include <qcustomplot.h>

#include <cmath>
#include <cstddef>
#include <vector>

class LineSeries;

// A series' graph, drawn from the series' columns; its own data container
// stays empty. Where the points are denser than the pixels, each pixel
// column keeps its first, lowest, highest and last point in their order,
// which draws the same line. A long range is reduced in parts on all the
// workers, split where pixel columns start.
class SeriesGraph : public QCPGraph {
public:
    SeriesGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, const LineSeries* series)
        : QCPGraph(keyAxis, valueAxis), series_(series) {}

protected:
    void draw(QCPPainter* painter) override;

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
    // The points of [from, to) that draw the line, by index.
    static void Reduce(const double* x, const double* y, size_t from, size_t to, const Columns& column,
                       std::vector<size_t>& out);
    void ReduceBySummaries(size_t from, size_t to, const Columns& column, std::vector<size_t>& out) const;
    void Indices(size_t from, size_t to, std::vector<size_t>& out) const;

    const LineSeries* series_;
};
