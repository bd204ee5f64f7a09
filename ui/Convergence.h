#pragma once
// The convergence window: the rule's integral for M, 2M, 4M, ... with its
// differences, Runge's estimate, the observed order and the true error
// against a reference value I* of its own (GaussKronrod.h), Richardson's
// extrapolation with its true error, in a table and a log-log chart.
#include <QWidget>
#include <optional>
#include <vector>

#include "function/StudiedFunction.h"
#include "numerics/ConvergenceTable.h"
#include "numerics/GaussKronrod.h"
#include "ui_Convergence.h"

class TConvergenceForm : public QWidget, private Ui::TConvergenceForm {
    Q_OBJECT
public:
    // The window for [A, B] and M, over `owner`, which it keeps from input
    // while it is open. It closes for good when it is closed.
    TConvergenceForm(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M);

    // Computes I* and then the rows, each shown as it is done, with progress
    // and Cancel for long work. A cancel keeps the rows so far.
    void ComputeRows();

    const std::vector<ConvergenceRow>& Rows() const { return rows_; }
    const std::optional<KronrodResult>& Reference() const { return reference_; }

    // The table as tab-separated lines, a header first, every number in the
    // fewest digits that read back to the same extended value.
    QString TableText() const;
    void CopyTable();

    // The columns, in order, as the form's table heads them.
    static QStringList Headers();

private:
    void ShowReference(const QString& fault);
    void AddRow(const ConvergenceRow& row);
    void UpdateChart();

    const StudiedFunction f_;
    const Extended A_, B_;
    const int M_;
    std::optional<KronrodResult> reference_;
    std::vector<ConvergenceRow> rows_;
};

// Opens the window for f over [A, B] and M and runs it.
void ShowConvergence(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M);
