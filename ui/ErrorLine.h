#pragma once
// The chart menu's "Погрешность": |f(t) − P(t)| of the Approximate command's
// samples, formed in extended, as a third line on a logarithmic axis at the
// right, its largest value named in the legend; and, while the Chebyshev
// line shows, its own |f(t) − Pч(t)| beside it.
#include <QString>
#include <cstdint>

#include "platform/Chart.h"
#include "ui/LastApproximation.h"
#include "ui/NumberTexts.h"

class ErrorLine {
public:
    // The lines on the chart were computed from `last`.
    ErrorLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial, LastApproximation* last);
    // The Chebyshev line, whose error this draws too while both show.
    void SetChebyshevLine(const LineSeries* line) { chebyshevLine_ = line; }

    // The line for the command to fill, while the item is checked; null
    // otherwise.
    LineSeries* Series() const { return series_ && series_->Shown() ? series_ : nullptr; }
    // The Chebyshev line's error for the command to fill, while the item is
    // checked and that line shows; null otherwise.
    LineSeries* ChebyshevSeries() const {
        return chebyshevSeries_ && chebyshevSeries_->Shown() ? chebyshevSeries_ : nullptr;
    }
    // A command starts: its lines are cleared, for it to fill.
    void CommandStarts();
    // Names the largest error in the legend, for the points there are.
    void UpdateLegend();

    // Its lines made, hidden while the item is unchecked: the Chebyshev
    // line goes between them, so that the copied columns come in one order.
    void MakeSeries();
    void MakeChebyshevSeries();
    // The Chebyshev line was shown or hidden.
    void ChebyshevShown(bool shown);

    // The legend's text for the largest error `max` at `x`, of P or of the
    // Chebyshev nodes' polynomial.
    static QString LegendText(double max, double x, bool chebyshev = false);
    // The legend's numbers: an error and its x as every window writes them
    // (ui/NumberTexts.h).
    static QString ErrorText(double value) { return ::ErrorText(value); }
    static QString XText(double x) { return ::XText(x); }

private:
    void Toggled(bool on);
    void FitLegend();
    void ComputeAgain();
    void UpdateAxisLabel();
    // The Chebyshev line, while it shows.
    const LineSeries* ShownChebyshevLine() const {
        return chebyshevLine_ && chebyshevLine_->Shown() ? chebyshevLine_ : nullptr;
    }

    QWidget* window_;
    Chart* chart_;
    LineSeries* function_;
    LineSeries* polynomial_;
    LineSeries* series_ = nullptr;           // made when first needed
    LineSeries* chebyshevSeries_ = nullptr;  // made with the Chebyshev line
    const LineSeries* chebyshevLine_ = nullptr;
    LastApproximation* last_;
    bool checked_ = false;
};
