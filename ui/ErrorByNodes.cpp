/*
 * Charts and tabulates the largest error of the approximation for each node count from kFirstN to
 * kLastN. Compute clears the former results and then runs two background jobs per n, for equally
 * spaced and for Chebyshev nodes; a job that succeeds gives a chart point, two table cells and two
 * entries of copied_. ComputePrecise follows through KeptInput and fills the third line and column
 * 5, provided computed_ has not changed since. TableText takes its rows from copied_, so the two
 * must be written together.
 */
#include "ui/ErrorByNodes.h"

#include "ui_ErrorByNodes.h"

#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <functional>

#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/Clipboard.h"
#include "platform/KeptInput.h"
#include "numerics/PreciseNewton.h"
#include "ui/ChartCommands.h"
#include "platform/BoxText.h"
#include "platform/TextRows.h"
#include "ui/Help.h"
#include "ui/NumberTexts.h"
#include "ui/Texts.h"

TErrorByNodes::TErrorByNodes(QWidget* parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::TErrorByNodes>()) {
    AccessibleAsWindow(staticMetaObject);
    ui->setupUi(this);
    InstallHelpKey(this);
    AddChartCommands(ui->Chart1);

    ui->Chart1->xAxis->setLabel(QStringLiteral("n"));
    // The three lines and the mark all use the right axis, so the left one would show a scale that
    // nothing follows.
    ui->Chart1->yAxis->setVisible(false);
    Series1 = ui->Chart1->AddSeries(QStringLiteral("Наибольшая |f − P|"), QColor(0, 0, 255), QStringLiteral("макс. |f − P|"),
                                QString(), ValueAxis::RightLogarithmic);
    Series2 = ui->Chart1->AddSeries(QStringLiteral("Узлы Чебышёва"), QColor(0, 128, 0), QStringLiteral("макс. |f − P|, Чебышёв"),
                                QString(), ValueAxis::RightLogarithmic);
    Series3 = ui->Chart1->AddSeries(QStringLiteral("f и P в 256 битах"), QColor(160, 0, 160),
                                QStringLiteral("макс. |f − P| в 256 битах"), QString(), ValueAxis::RightLogarithmic);
    // The axis is named for what both lines measure.
    ui->Chart1->yAxis2->setLabel(QStringLiteral("Наибольшая |f − P|"));
    FieldN = ui->Chart1->AddMarks(QStringLiteral("n из поля"), Qt::red, ValueAxis::RightLogarithmic);
    FieldN->SetShown(true);

    // Widths of single columns are more than the form can hold.
    ui->Table->setColumnWidth(0, 40);
    // Columns 1, 3 and 5 hold the errors, or a fault's message in 1 and 3; columns 2 and 4 hold
    // the x of the largest error.
    ui->Table->setColumnWidth(1, 150);
    ui->Table->setColumnWidth(3, 150);
    ui->Table->setColumnWidth(5, 150);
    connect(ui->CopyButton, &QPushButton::clicked, this, [this] { CopyTable(); });
    auto* shortcut = new QShortcut(QKeySequence::Copy, this);
    // This context lets the copy key work while the focus is on the window or any child of it, the
    // chart included.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { CopyTable(); });
}

TErrorByNodes::~TErrorByNodes() = default;

void TErrorByNodes::Compute(const StudiedFunction& f, Extended A, Extended B, int fieldN, int M) {
    Series1->Clear();
    Series2->Clear();
    Series3->Clear();
    // Raised before any work, so a 256-bit pass still waiting for the previous call finds another
    // number and is dropped.
    ++computed_;
    FieldN->SetPoints({});
    copied_.assign(size_t(kLastN - kFirstN + 1), {});
    // The row count comes from the form and must equal kLastN - kFirstN + 1, since copied_ is
    // indexed by the same row. Every cell gets a fresh item here because the later code uses
    // item() without a null check.
    for (int row = 0; row < ui->Table->rowCount(); ++row) {
        ui->Table->setItem(row, 0, new QTableWidgetItem(QString::number(kFirstN + row)));
        ui->Table->setItem(row, 1, new QTableWidgetItem);
        ui->Table->setItem(row, 2, new QTableWidgetItem);
        ui->Table->setItem(row, 3, new QTableWidgetItem);
        ui->Table->setItem(row, 4, new QTableWidgetItem);
        ui->Table->setItem(row, 5, new QTableWidgetItem);
        copied_[size_t(row)] = {QString::number(kFirstN + row), QString(), QString(), QString(), QString(), QString()};
    }
    // M steps have M + 1 samples. M is widened before the 1 is added, so the sum cannot overflow
    // int.
    const uint64_t samples = uint64_t(uint32_t(M)) + 1;
    // Progress is counted in samples: two jobs for each n. With M = 100 and n from 2 to 50 that is
    // 2 · 101 · 49 = 9898.
    BackgroundWork work(this, QStringLiteral("Погрешность по числу узлов…"), 2 * samples * (kLastN - kFirstN + 1), ProgressBoxTexts());
    for (int n = kFirstN; n <= kLastN; ++n) {
        const int row = n - kFirstN;
        // The samples finished before this n. With M = 100, n = 4 is row 2 and starts at 101 · 4 =
        // 404; its Chebyshev job starts at 505.
        const uint64_t before = samples * uint64_t(2 * row);
        // One node kind's largest error into its line and its two columns;
        // an n that faults has no point, and the others go on.
        auto show = [&](LineSeries* line, int column, const std::function<LargestError()>& largest,
                        uint64_t progress) {
            try {
                const LargestError e = work.Run(largest, progress);
                line->AddXY(n, e.value);
                // The mark sits on the equally spaced line only. A fieldN outside the range, or
                // one whose job faulted, leaves it without a point.
                if (line == Series1 && n == fieldN) FieldN->SetPoints({{double(n), e.value}});
                ui->Table->item(row, column)->setText(ErrorText(e.value));
                ui->Table->item(row, column + 1)->setText(XText(e.x));
                copied_[size_t(row)][size_t(column)] = ExactText(e.value);
                copied_[size_t(row)][size_t(column) + 1] = ExactText(e.x);
            } catch (const EMathError& fault) {
                // The message stands in the error column and the x column stays blank. An
                // exception of another type leaves Compute, which keeps the rows already filled
                // and never queues the 256-bit pass.
                const QString text = QString::fromStdString(ErrorBoxText(fault.what()));
                ui->Table->item(row, column)->setText(text);
                copied_[size_t(row)][size_t(column)] = text;
            }
        };
        show(Series1, 1, [&] { return MaxSampleError(f.Kernels(), A, B, n, M); }, before);
        // The nodes are built inside the job, so a fault in building them is reported in this row
        // like a fault in the samples.
        show(Series2, 3, [&] {
            TNodeArray X{}, Y{};
            MakeChebyshevNodes(f, A, B, n, X, Y);
            return MaxSampleError(f.Kernels(), A, B, n, M, X, Y);
        }, before + samples);
    }
    // The model's values show; the method's own error follows.
    KeptInput::Instance().Later(this, this, [this, computed = computed_, f, A, B, M] {
        // f, A, B and M were captured by value, as the caller's function may be gone when this
        // runs.
        if (computed == computed_) RunGuarded([&] { ComputePrecise(f, A, B, M); });
    });
}

// The largest |f − P| for every n with f and P in 256 bits, from the same
// abscissas and samples; an n without a value there has no point.
void TErrorByNodes::ComputePrecise(const StudiedFunction& f, Extended A, Extended B, int M) {
    static_assert(kPreciseBits == 256, "the texts name the precision");
    const PreciseFunction precise = f.PreciseEvaluation();
    if (!precise) return;
    std::vector<std::optional<LargestError>> errors;
    {
        // One job covers all n together, so the total is a single pass over the M + 1 samples.
        BackgroundWork work(this, QStringLiteral("Погрешность в 256 битах…"), uint64_t(uint32_t(M)) + 1,
                            ProgressBoxTexts());
        errors = work.Run([&] { return PreciseSampleErrors(precise, A, B, kFirstN, kLastN, M); });
    }
    for (int n = kFirstN; n <= kLastN; ++n) {
        // Entry 0 belongs to kFirstN, so n = 10 is read from entry 8.
        const std::optional<LargestError>& e = errors[size_t(n - kFirstN)];
        if (!e) continue;
        Series3->AddXY(n, e->value);
        ui->Table->item(n - kFirstN, 5)->setText(ErrorText(e->value));
        copied_[size_t(n - kFirstN)][5] = ExactText(e->value);
    }
    ui->Chart1->replot(QCustomPlot::rpQueuedReplot);
}

QByteArray TErrorByNodes::TableText() const {
    // The header as the table shows it.
    QStringList header;
    // Each column needs a header item from the form, and the column count should match the six
    // entries of a copied_ row. Before the first Compute the copy is this header alone.
    for (int c = 0; c < ui->Table->columnCount(); ++c) header << ui->Table->horizontalHeaderItem(c)->text();
    QList<QStringList> table{header};
    for (const auto& row : copied_) table << QStringList(row.begin(), row.end());
    return RowsText(table);
}

void TErrorByNodes::CopyTable() {
    PutTextOnClipboard(TableText());
}

