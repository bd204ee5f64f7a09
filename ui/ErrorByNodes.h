#pragma once
// The window "Погрешность по числу узлов": for every n from 2 to 50, the
// largest |f − P_n| over the Approximate command's samples, with equally
// spaced nodes and with Chebyshev's, on a chart with a logarithmic axis and
// in a table that copies as tab-separated text. Once those show, the same
// for equally spaced nodes with f and P both in 256 bits follows: the
// method's own error, with no rounding of the model in it.
#include <QWidget>
#include <memory>
#include <array>
#include <vector>

#include "function/StudiedFunction.h"
#include "platform/Chart.h"
#include "numerics/Extended.h"
#include "numerics/Polinom_Hytona.h"

namespace Ui {
class TErrorByNodes;
}  // namespace Ui

class TErrorByNodes : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstN = 2, kLastN = MaxNodes;

    explicit TErrorByNodes(QWidget* parent = nullptr);
    ~TErrorByNodes() override;

    // Computes every n for f over the samples of A, B and M, and marks
    // `fieldN` (the fields' n) where it has a point. A cancel keeps the n done.
    // The line in 256 bits follows once the event loop is back.
    void Compute(const StudiedFunction& f, Extended A, Extended B, int fieldN, int M);

    // The table as tab-separated text, a header row first.
    QByteArray TableText() const;
    void CopyTable();

    LineSeries* Series1;
    // The same through the Chebyshev nodes.
    LineSeries* Series2;
    // Equally spaced nodes, f and P in 256 bits.
    LineSeries* Series3;
    MarkSeries* FieldN;

private:
    void ComputePrecise(const StudiedFunction& f, Extended A, Extended B, int M);

    // What the copied table holds beside the shown texts: every number in
    // the fewest digits that read back to it.
    std::vector<std::array<QString, 6>> copied_;
    int computed_ = 0;  // Compute's calls: the line in 256 bits goes to the one it was made for
    std::unique_ptr<Ui::TErrorByNodes> ui;
};
