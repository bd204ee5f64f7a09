#include "ui/ErrorLine.h"

#include <QAction>
#include <algorithm>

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
    const SamplePlan plan(SourceFunc, in.A, in.B, in.n, in.M, in.X, in.Y);
    const uint64_t count = std::min({uint64_t(function_->Count()), uint64_t(polynomial_->Count()), plan.Count()});
    if (count == 0) return;
    BackgroundWork work(window_, QStringLiteral("Погрешность…"), count, ProgressBoxTexts());
    AddErrorSamples(work, plan, count, series_, [&](uint32_t s) {
        const Extended t = fpu::Add(fpu::Div(fpu::Mul(Extended(s), fpu::Sub(in.B, in.A)), Extended(in.M)), in.A);
        const Extended f = SourceFunc(t), p = NewtonPolynomial(in.X, in.Y, in.n, t);
        series_->AddXY(ToDouble(t), SampleError(f, p));
    });
}
