#include "ui/ErrorByNodes.h"

#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "platform/Clipboard.h"
#include "ui/ChartCommands.h"
#include "ui/ErrorLine.h"
#include "ui/SourceFunc.h"
#include "platform/BoxText.h"
#include "platform/NumberText.h"
#include "ui/Texts.h"

namespace {

// The fewest digits that read back to `value`, with the regional separator.
QString Exact(double value) { return QString::fromStdString(ShortestDoubleText(value)); }

}  // namespace

TErrorByNodes::TErrorByNodes(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    AddChartCommands(Chart1);

    Chart1->xAxis->setLabel(QStringLiteral("n"));
    Chart1->yAxis->setVisible(false);
    Series1 = Chart1->AddSeries(QStringLiteral("Наибольшая |f − P|"), QColor(0, 0, 255), QStringLiteral("макс. |f − P|"),
                                QString(), ValueAxis::RightLogarithmic);
    FieldN = Chart1->AddMarks(QStringLiteral("n из поля"), Qt::red, ValueAxis::RightLogarithmic);
    FieldN->SetShown(true);

    // Widths of single columns are more than the form can hold.
    Table->setColumnWidth(0, 40);
    Table->setColumnWidth(1, 150);
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyTable(); });
    auto* shortcut = new QShortcut(QKeySequence::Copy, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { CopyTable(); });
}

void TErrorByNodes::Compute(Extended A, Extended B, int fieldN, int M) {
    Series1->Clear();
    FieldN->SetPoints({});
    copied_.assign(size_t(kLastN - kFirstN + 1), {});
    for (int row = 0; row < Table->rowCount(); ++row) {
        Table->setItem(row, 0, new QTableWidgetItem(QString::number(kFirstN + row)));
        Table->setItem(row, 1, new QTableWidgetItem);
        Table->setItem(row, 2, new QTableWidgetItem);
        copied_[size_t(row)] = {QString::number(kFirstN + row), QString(), QString()};
    }
    const uint64_t samples = uint64_t(uint32_t(M)) + 1;
    BackgroundWork work(this, QStringLiteral("Погрешность по числу узлов…"), samples * (kLastN - kFirstN + 1), ProgressBoxTexts());
    for (int n = kFirstN; n <= kLastN; ++n) {
        const int row = n - kFirstN;
        const uint64_t before = samples * uint64_t(row);
        try {
            const LargestError e = work.Run([&] { return MaxSampleError(SourceFuncKernels, A, B, n, M, 0); }, before);
            Series1->AddXY(n, e.value);
            if (n == fieldN) FieldN->SetPoints({{double(n), e.value}});
            Table->item(row, 1)->setText(ErrorLine::ErrorText(e.value));
            Table->item(row, 2)->setText(ErrorLine::XText(e.x));
            copied_[size_t(row)][1] = Exact(e.value);
            copied_[size_t(row)][2] = Exact(e.x);
        } catch (const EMathError& fault) {
            // This n has no point; the others go on.
            const QString text = QString::fromStdString(ErrorBoxText(fault.what()));
            Table->item(row, 1)->setText(text);
            copied_[size_t(row)][1] = text;
        }
    }
}

QByteArray TErrorByNodes::TableText() const {
    // The header as the table shows it.
    QStringList header;
    for (int c = 0; c < Table->columnCount(); ++c) header << Table->horizontalHeaderItem(c)->text();
    QString text = header.join(u'\t') + u'\n';
    for (const auto& row : copied_) text += row[0] + u'\t' + row[1] + u'\t' + row[2] + u'\n';
    return text.toUtf8();
}

void TErrorByNodes::CopyTable() {
    PutTextOnClipboard(TableText());
}

