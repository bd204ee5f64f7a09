#pragma once
// The chart menu's "Полином по узлам Чебышёва": a third line, Newton's
// polynomial through the n Chebyshev nodes of [A, B] at the same samples as
// the equally spaced one; its nodes marked while "Узлы" is checked, its
// error drawn by the error line while "Погрешность" is.
#include <QString>
#include <optional>

#include "numerics/Polinom_Hytona.h"
#include "platform/Chart.h"
#include "ui/ErrorLine.h"
#include "ui/LastApproximation.h"

class ChebyshevLine {
public:
    // Its item goes into the chart's menu here.
    ChebyshevLine(QWidget* window, Chart* chart, LineSeries* function, LineSeries* polynomial, ErrorLine* error,
                  LastApproximation* last);

    // The line for the command to fill, while the item is checked; null
    // otherwise.
    LineSeries* Series() const { return series_ && series_->Shown() ? series_ : nullptr; }
    // The Chebyshev nodes of f for the fields' n over [A, B], for the
    // command, while the item is checked; none otherwise. A fault in them
    // throws.
    std::optional<ChebyshevNodes> NodesFor(const StudiedFunction& f, Extended A, Extended B, int n) const;
    // A command starts: its line is cleared, for it to fill.
    void CommandStarts();
    // "Узлы" was checked or unchecked.
    void SetNodesShown(bool shown);
    // Checked, and its line waits to be computed once the menu has closed.
    bool Pending() const { return pending_; }
    // Its nodes' marks.
    const MarkSeries* Marks() const { return marks_; }

    // The texts of its line.
    static QString Title();

private:
    void Toggled(bool on);
    void ComputeAgain();
    void ShowMarks();

    QWidget* window_;
    Chart* chart_;
    LineSeries* function_;
    LineSeries* polynomial_;
    ErrorLine* error_;
    LineSeries* series_ = nullptr;  // made when first checked
    MarkSeries* marks_;
    bool nodesShown_ = false;
    bool pending_ = false;  // checked, its line not yet computed
    LastApproximation* last_;
};
