#pragma once
// The convergence window: the rules' integrals for M, 2M, 4M, ... with their
// differences, Runge's estimate, the observed order and the true error
// against a reference value I* of its own (GaussKronrod.h), Richardson's
// extrapolation with its true error: the program's three-point rule beside
// the midpoint, trapezoid, Simpson and two-point Gauss rules (Rules.h). The
// table shows the rule chosen by the buttons above it, the log-log chart
// every rule's true error, the copied table every rule.
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "function/StudiedFunction.h"
#include "numerics/ConvergenceTable.h"
#include "numerics/GaussKronrod.h"

namespace Ui {
class TConvergenceForm;
}  // namespace Ui

class TConvergenceForm : public QWidget {
    Q_OBJECT
public:
    // The window for [A, B] and M, over `owner`, which it keeps from input
    // while it is open. It closes for good when it is closed.
    TConvergenceForm(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M);
    ~TConvergenceForm() override;

    // Computes I* and then the rows, each shown as it is done, with progress
    // and Cancel for long work. A cancel keeps the rows so far.
    void ComputeRows();

    // The rows of the rule the table shows, and of each rule in the
    // buttons' order (the program's rule last).
    const std::vector<ConvergenceRow>& Rows() const { return rows_[std::size_t(shown_)]; }
    const std::vector<ConvergenceRow>& Rows(int rule) const { return rows_[std::size_t(rule)]; }
    static int RuleCount();
    const std::optional<KronrodResult>& Reference() const { return reference_; }

    // The table of every rule as tab-separated lines, a header first, every
    // number in the fewest digits that read back to the same extended value:
    // M, then each rule's columns, its integral first.
    QString TableText() const;
    void CopyTable();

    // The columns, in order, as the form's table heads them.
    static QStringList Headers();
    // The copied table's columns.
    static QStringList CopiedHeaders();

private:
    void ShowReference(const QString& fault);
    void AddRow(const ConvergenceRow& row);
    void ShowRule(int rule);
    void UpdateChart();

    const StudiedFunction f_;
    const Extended A_, B_;
    const int M_;
    std::optional<KronrodResult> reference_;
    std::vector<std::vector<ConvergenceRow>> rows_;  // by rule
    int shown_;                                       // the rule in the table
    std::unique_ptr<Ui::TConvergenceForm> ui;
};

// Opens the window for f over [A, B] and M and runs it.
void ShowConvergence(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M);
