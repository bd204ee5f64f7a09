#pragma once
// The chart menu's "Погрешность": |f(t) − P(t)| of the Approximate command's
// samples, formed in extended, as a third line on a logarithmic axis at the
// right, its largest value named in the legend.
#include <QString>
#include <cstdint>

#include "platform/Chart.h"
#include "numerics/Polinom_Hytona.h"

class ErrorLine {
public:
    // What the lines on the chart were computed from.
    struct Inputs {
        Extended A, B;
        int n, M;
        TNodeArray X, Y;
    };

    ErrorLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial);

    // The line for the command to fill, while the item is checked; null
    // otherwise.
    LineSeries* Series() const { return series_ && series_->Shown() ? series_ : nullptr; }
    // The command has cleared the lines and fills them from `inputs`.
    void CommandStarts(const Inputs& inputs);
    // Names the largest error in the legend, for the points there are.
    void UpdateLegend();

    // The legend's text for the largest error `max` at `x`.
    static QString LegendText(double max, double x);
    // An error as the legend writes it: seven significant digits, E-5 or
    // E+2, with the regional separator; an x in seven significant digits.
    static QString ErrorText(double value);
    static QString XText(double x);

private:
    void Toggled(bool on);
    void FitLegend();
    void ComputeAgain();

    QWidget* window_;
    Chart* chart_;
    LineSeries* function_;
    LineSeries* polynomial_;
    LineSeries* series_ = nullptr;  // made when first checked
    bool haveInputs_ = false;
    Inputs inputs_{};
};
