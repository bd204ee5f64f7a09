#include "ui/ChebyshevLine.h"

#include <QAction>
#include <algorithm>
#include <vector>

#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/KeptInput.h"
#include "ui/Samples.h"
#include "ui/Texts.h"

namespace {

const QColor kColor(200, 0, 200);

}  // namespace

ChebyshevLine::ChebyshevLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial,
                             ErrorLine* error, LastApproximation* last)
    : window_(window), chart_(chart), function_(function), polynomial_(polynomial), error_(error),
      marks_(chart->AddMarks(QStringLiteral("Узлы Чебышёва"), kColor, ValueAxis::Left, MarkShape::Diamond)),
      last_(last) {
    QObject::connect(chart->AddItem(QStringLiteral("Полином по узлам &Чебышёва"), true), &QAction::toggled, window,
                     [this](bool on) { Toggled(on); });
}

QString ChebyshevLine::Title() { return QStringLiteral("Полином по узлам Чебышёва"); }

std::optional<ChebyshevNodes> ChebyshevLine::NodesFor(const StudiedFunction& f, Extended A, Extended B,
                                                      int n) const {
    if (!Series()) return std::nullopt;
    ChebyshevNodes nodes{};
    MakeChebyshevNodes(f, A, B, n, nodes.X, nodes.Y);
    return nodes;
}

void ChebyshevLine::CommandStarts() {
    pending_ = false;
    if (series_) series_->Clear();
    ShowMarks();
}

void ChebyshevLine::SetNodesShown(bool shown) {
    nodesShown_ = shown;
    ShowMarks();
}

// The nodes of the line on the chart, while both it and "Узлы" show.
void ChebyshevLine::ShowMarks() {
    const ChebyshevNodes* nodes = last_->Chebyshev();
    marks_->SetPoints(nodes ? NodePoints(nodes->X, nodes->Y, last_->Inputs()->n) : std::vector<Point>());
    marks_->SetShown(nodesShown_ && Series());
}

void ChebyshevLine::Toggled(bool on) {
    if (!series_) {
        // Between the error line and its own error, as the columns go.
        error_->MakeSeries();
        series_ = chart_->AddSeries(Title(), kColor, QStringLiteral("Pч(x)"), QStringLiteral("Pч"));
        error_->SetChebyshevLine(series_);
        error_->MakeChebyshevSeries();
    }
    series_->SetShown(on);
    error_->ChebyshevShown(on);
    pending_ = on;
    ShowMarks();
    chart_->replot(QCustomPlot::rpQueuedReplot);
    if (!on) return;
    // The line is computed once the menu has closed, as the menu's commands
    // run: the work waits in an event loop of its own and keeps the input
    // meanwhile, which the menu's key handling is no place for. A command
    // run first fills the line itself.
    KeptInput::Instance().Later(window_, window_, [this] {
        if (!pending_ || !Series()) return;
        pending_ = false;
        RunGuarded([this] { ComputeAgain(); });
        ShowMarks();
        error_->UpdateLegend();
        chart_->replot(QCustomPlot::rpQueuedReplot);
    });
}

// The line at the samples on the chart, from the inputs they came from, and
// its error where that shows.
void ChebyshevLine::ComputeAgain() {
    series_->Clear();
    LineSeries* const error = error_->ChebyshevSeries();
    if (error) error->Clear();
    const ApproximationInputs* in = last_->Inputs();
    if (!in) return;
    const ChebyshevNodes& nodes = last_->MakeChebyshevNodes();
    const SamplePlan plan(in->f.Kernels(), in->A, in->B, in->n, in->M, nodes.X, nodes.Y);
    // A sample has a point on this line where it has one on both others.
    const uint64_t count = std::min({uint64_t(function_->Count()), uint64_t(polynomial_->Count()), plan.Count()});
    if (count == 0) return;
    std::vector<const LineSeries*> present{function_, polynomial_};
    if (error_->Series()) present.push_back(error_->Series());
    BackgroundWork work(window_, Title() + QStringLiteral("…"), count, ProgressBoxTexts());
    AddSamples(work, {{&plan, nullptr, series_, error}}, count, present);
}
