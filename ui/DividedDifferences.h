#pragma once
// The window "Разделённые разности": the table of divided differences of
// the nodes the last Approximate built, equally spaced or Chebyshev's, as
// NewtonPolynomial forms it, every number in full digits, copied as
// tab-separated text. Once the values show, the same table is formed again
// in 256 bits (numerics/PreciseNewton.h), and each cell tells how many of
// its significant digits are true: the rest are drawn apart, in grey.
#include <QWidget>
#include <memory>
#include <optional>

#include "function/StudiedFunction.h"
#include "numerics/PreciseNewton.h"
#include "numerics/Polinom_Hytona.h"
#include "ui/LastApproximation.h"

namespace Ui {
class TDividedDifferences;
}  // namespace Ui

class TDividedDifferences : public QWidget {
    Q_OBJECT
public:
    explicit TDividedDifferences(QWidget* parent = nullptr);
    ~TDividedDifferences() override;

    // Shows the table of the last command's nodes, Chebyshev's where the
    // box is checked; none before the first command. The true digits follow
    // once the event loop is back.
    void ShowNodes(LastApproximation& last);

    const DividedDifferenceTable& Differences() const { return table_; }
    // The true digits of each cell, as the copy gives them; empty until
    // they are known. -1: none (no value in 256 bits).
    const TrueDigitsTable& Digits() const { return digits_; }

    // The table as tab-separated text, a header row first, the fault's
    // note last where a step faulted. Each value is followed by its count
    // of true digits, empty where it has none.
    QByteArray TableText() const;
    void CopyTable();


private:
    void Show();
    void ShowTable(const TNodeArray& X, const TNodeArray& Y, int n);
    void ShowTrueDigits();
    // The count shown for cell (i, order k): its true digits, at most 19;
    // -1 for none.
    int Count(std::size_t k, std::size_t i) const;

    LastApproximation* last_ = nullptr;
    std::optional<StudiedFunction> f_;
    TNodeArray X_{};
    int n_ = 0;
    DividedDifferenceTable table_;
    TrueDigitsTable digits_;
    QString note_, faultNote_;
    int shown_ = 0;  // tables shown so far: the digits go to the one they were made for
    std::unique_ptr<Ui::TDividedDifferences> ui;
};
