#include "ui/ErrorLine.h"

#include <QAction>
#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "platform/KeptInput.h"
#include "ui/Samples.h"
#include "ui/Texts.h"

namespace {

const QString kTitle = QStringLiteral("|f − P|");
const QString kChebyshevTitle = QStringLiteral("|f − Pч|");

}  // namespace

ErrorLine::ErrorLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial,
                     LastApproximation* last)
    : window_(window), chart_(chart), function_(function), polynomial_(polynomial), last_(last) {
    QObject::connect(chart->AddItem(QStringLiteral("По&грешность"), true), &QAction::toggled, window,
                     [this](bool on) { Toggled(on); });
    // Once laid out for the chart's size, the legend takes as many rows as
    // its entries need to be read whole.
    QObject::connect(chart, &QCustomPlot::afterReplot, window, [this] { FitLegend(); });
}

void ErrorLine::FitLegend() {
    QCPLegend* legend = chart_->legend;
    const int count = legend->elementCount();
    if (count == 0) return;
    // The width the legend's row gives it: all but the spacing around it.
    int available = legend->outerRect().width();
    if (const auto* row = qobject_cast<const QCPLayoutGrid*>(legend->layout()))
        available = row->rect().width() - row->columnSpacing() * (row->columnCount() - 1);
    // An entry taken away leaves a hole until the entries are laid anew.
    std::vector<int> widths;
    bool holes = false;
    for (int i = 0; i < count; ++i)
        if (const QCPLayoutElement* item = legend->elementAt(i)) {
            holes = holes || int(widths.size()) != i;
            widths.push_back(item->minimumOuterSizeHint().width());
        }
    // The most entries to a row that still fit: each column as wide as its
    // widest entry.
    const int n = int(widths.size());
    int perRow = n;
    for (; perRow > 1; --perRow) {
        int width = legend->margins().left() + legend->margins().right() + legend->columnSpacing() * (perRow - 1);
        for (int c = 0; c < perRow; ++c) {
            int column = 0;
            for (int i = c; i < n; i += perRow) column = std::max(column, widths[size_t(i)]);
            width += column;
        }
        if (width <= available) break;
    }
    const int wrap = perRow == n ? 0 : perRow;
    if (!holes && wrap == legend->wrap() && (wrap != 0 || legend->rowCount() <= 1)) return;
    legend->setWrap(wrap);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    // As wide and high as its entries, as the chart keeps it.
    legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

QString ErrorLine::LegendText(double max, double x, bool chebyshev) {
    return (chebyshev ? kChebyshevTitle : kTitle) + QStringLiteral(", макс. ") + ErrorText(max) +
           QStringLiteral(" при x = ") + XText(x);
}

void ErrorLine::CommandStarts() {
    if (series_) series_->Clear();
    if (chebyshevSeries_) chebyshevSeries_->Clear();
}

void ErrorLine::UpdateLegend() {
    for (LineSeries* line : {Series(), ChebyshevSeries()}) {
        if (!line) continue;
        const bool chebyshev = line == chebyshevSeries_;
        const Point at = line->Highest();
        line->SetLegendText(line->Count() ? LegendText(at.y, at.x, chebyshev) : line->Title());
    }
}

void ErrorLine::MakeSeries() {
    if (series_) return;
    series_ = chart_->AddSeries(kTitle, QColor(0, 0, 255), QStringLiteral("|f(x) − P(x)|"), QStringLiteral("|f-P|"),
                                ValueAxis::RightLogarithmic);
    series_->SetShown(checked_);
}

void ErrorLine::MakeChebyshevSeries() {
    if (chebyshevSeries_) return;
    chebyshevSeries_ = chart_->AddSeries(kChebyshevTitle, QColor(255, 140, 0), QStringLiteral("|f(x) − Pч(x)|"),
                                         QStringLiteral("|f-Pч|"), ValueAxis::RightLogarithmic);
    chebyshevSeries_->SetShown(false);
    UpdateAxisLabel();
}

void ErrorLine::ChebyshevShown(bool shown) {
    if (!chebyshevSeries_) return;
    chebyshevSeries_->SetShown(checked_ && shown);
    UpdateAxisLabel();
}

// The axis is named for the lines drawn against it.
void ErrorLine::UpdateAxisLabel() {
    chart_->yAxis2->setLabel(ChebyshevSeries() ? kTitle + QStringLiteral(", ") + kChebyshevTitle : kTitle);
}

void ErrorLine::Toggled(bool on) {
    checked_ = on;
    MakeSeries();
    series_->SetShown(on);
    if (chebyshevSeries_) chebyshevSeries_->SetShown(on && ShownChebyshevLine());
    UpdateAxisLabel();
    if (!on) return;
    // A menu command chosen before it and still to run goes first.
    KeptInput::Instance().InTurn(window_, window_, [this] {
        if (!Series()) return;  // unchecked meanwhile
        RunGuarded([this] { ComputeAgain(); });
        UpdateLegend();
        chart_->replot(QCustomPlot::rpQueuedReplot);
    });
}

// The errors of the samples on the chart, from the inputs they came from.
void ErrorLine::ComputeAgain() {
    series_->Clear();
    if (chebyshevSeries_) chebyshevSeries_->Clear();
    const ApproximationInputs* in = last_->Inputs();
    if (!in) return;
    const SamplePlan plan(in->f.Kernels(), in->A, in->B, in->n, in->M, in->X, in->Y);
    const LineSeries* const chebyshevLine = ShownChebyshevLine();
    // The lines there already: f, P and the Chebyshev line while it shows.
    std::vector<const LineSeries*> present{function_, polynomial_};
    if (chebyshevLine) present.push_back(chebyshevLine);
    const uint64_t count = std::min({uint64_t(function_->Count()), uint64_t(polynomial_->Count()), plan.Count()});
    if (count > 0) {
        BackgroundWork work(window_, QStringLiteral("Погрешность…"), count, ProgressBoxTexts());
        AddSamples(work, {{&plan, nullptr, nullptr, series_}}, count, present);
    }
    // The Chebyshev line's error where that line has points: its own
    // count, where a fault stopped it before the others.
    LineSeries* const chebyshevError = ChebyshevSeries();
    const ChebyshevNodes* nodes = chebyshevLine ? last_->Chebyshev() : nullptr;
    if (!chebyshevError || !nodes) return;
    const SamplePlan chebyshevPlan(in->f.Kernels(), in->A, in->B, in->n, in->M, nodes->X, nodes->Y);
    const uint64_t chebyshevCount = std::min(count, uint64_t(chebyshevLine->Count()));
    if (chebyshevCount == 0) return;
    present.push_back(series_);
    BackgroundWork work(window_, QStringLiteral("Погрешность…"), chebyshevCount, ProgressBoxTexts());
    AddSamples(work, {{&chebyshevPlan, nullptr, nullptr, chebyshevError}}, chebyshevCount, present);
}
