#include "ui/ErrorLine.h"

#include <QAction>
#include <algorithm>
#include <vector>

#include "platform/Application.h"
#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "ui/Samples.h"
#include "ui/SourceFunc.h"
#include "platform/NumberText.h"
#include "ui/Texts.h"

namespace {

const QString kTitle = QStringLiteral("|f − P|");

}  // namespace

ErrorLine::ErrorLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial)
    : window_(window), chart_(chart), function_(function), polynomial_(polynomial) {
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

QString ErrorLine::ErrorText(double value) { return QString::fromStdString(ScientificText(value, 6)); }

QString ErrorLine::XText(double x) { return QString::fromStdString(RoundedDoubleText(x, 7)); }

QString ErrorLine::LegendText(double max, double x) {
    return kTitle + QStringLiteral(", макс. ") + ErrorText(max) + QStringLiteral(" при x = ") + XText(x);
}

void ErrorLine::CommandStarts(const Inputs& inputs) {
    inputs_ = inputs;
    haveInputs_ = true;
    if (series_) series_->Clear();
}

void ErrorLine::UpdateLegend() {
    if (!Series()) return;
    const QCPGraphData at = series_->Highest();
    series_->SetLegendText(series_->Count() ? LegendText(at.value, at.key) : kTitle);
}

void ErrorLine::Toggled(bool on) {
    if (!series_) series_ = chart_->AddSeries(kTitle, QColor(0, 0, 255), QStringLiteral("|f(x) − P(x)|"),
                                              QStringLiteral("|f-P|"), ValueAxis::RightLogarithmic);
    series_->SetShown(on);
    if (!on) return;
    RunGuarded([this] { ComputeAgain(); });
    UpdateLegend();
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

// The error of the samples on the chart, from the inputs they came from.
void ErrorLine::ComputeAgain() {
    series_->Clear();
    if (!haveInputs_) return;
    const Inputs& in = inputs_;
    const SamplePlan plan(SourceFuncKernels, in.A, in.B, in.n, in.M, in.X, in.Y);
    const uint64_t count = std::min({uint64_t(function_->Count()), uint64_t(polynomial_->Count()), plan.Count()});
    if (count == 0) return;
    BackgroundWork work(window_, QStringLiteral("Погрешность…"), count, ProgressBoxTexts());
    AddErrorSamples(work, plan, count, series_, [&](uint32_t s) {
        plan.StepByStep(s, [](Point) {}, [&](Point p, double error) { series_->AddXY(p.x, error); });
    });
}
