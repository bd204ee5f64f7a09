#pragma once
// A point of a plotted line, as the computations hand it to the chart.
struct Point {
    double x, y;
};
