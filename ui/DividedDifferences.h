#pragma once
// The window "Разделённые разности": the table of divided differences of
// the nodes the last Approximate built, as NewtonPolynomial forms it, every
// number in full digits, copied as tab-separated text.
#include <QWidget>

#include "numerics/Polinom_Hytona.h"
#include "ui_DividedDifferences.h"

class TDividedDifferences : public QWidget, private Ui::TDividedDifferences {
    Q_OBJECT
public:
    explicit TDividedDifferences(QWidget* parent = nullptr);

    // Shows the table of the first n nodes (X[i], Y[i]); n = 0 when
    // Approximate has built none yet.
    void ShowNodes(const TNodeArray& X, const TNodeArray& Y, int n);

    const DividedDifferenceTable& Differences() const { return table_; }

    // The table as tab-separated text, a header row first, the fault's
    // note last where a step faulted.
    QByteArray TableText() const;
    void CopyTable();

    using Ui::TDividedDifferences::NoteLabel;
    using Ui::TDividedDifferences::Table;

private:
    TNodeArray X_{};
    int n_ = 0;
    DividedDifferenceTable table_;
    QString faultNote_;
};
