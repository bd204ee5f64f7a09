#include "ui/DividedDifferences.h"

#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include "platform/Accessible.h"
#include "platform/BoxText.h"
#include "platform/Clipboard.h"
#include "platform/NumberText.h"
#include "ui/Help.h"

namespace {

// The columns before the differences of order 1 and up.
enum Column { kI, kX, kValue, kFirstOrder };

QString Full(Extended value) { return QString::fromStdString(ShortestText(value)); }

QStringList Headers(int n) {
    QStringList headers{QStringLiteral("i"), QStringLiteral("x_i"), QStringLiteral("f(x_i)")};
    for (int k = 1; k < n; ++k) headers << QStringLiteral("Порядок %1").arg(k);
    return headers;
}

}  // namespace

TDividedDifferences::TDividedDifferences(QWidget* parent) : QWidget(parent, Qt::Window) {
    AccessibleAsWindow(staticMetaObject);
    setupUi(this);
    InstallHelpKey(this);
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyTable(); });
    new QShortcut(QKeySequence::Copy, Table, [this] { CopyTable(); }, Qt::WidgetShortcut);
}

void TDividedDifferences::ShowNodes(const TNodeArray& X, const TNodeArray& Y, int n) {
    X_ = X;
    n_ = n;
    table_ = DividedDifferences(X, Y, n);
    faultNote_.clear();
    Table->clear();
    Table->setRowCount(n);
    Table->setColumnCount(n > 0 ? kValue + n : 0);
    if (n <= 0) {
        NoteLabel->setText(QStringLiteral("Узлы ещё не построены: сначала выполните «Аппроксимировать»."));
        return;
    }
    Table->setHorizontalHeaderLabels(Headers(n));
    for (int k = 1; k < n; ++k)
        Table->horizontalHeaderItem(kValue + k)->setToolTip(QStringLiteral("f[x_i, …, x_{i+%1}]").arg(k));
    auto put = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Table->setItem(row, column, item);
    };
    for (int i = 0; i < n; ++i) {
        put(i, kI, QString::number(i));
        put(i, kX, Full(X[i]));
    }
    for (size_t k = 0; k < table_.columns.size(); ++k)
        for (size_t i = 0; i < table_.columns[k].size(); ++i) put(int(i), kValue + int(k), Full(table_.columns[k][i]));
    QString note = QStringLiteral("Узлов: %1. Строка i, столбец порядка k: f[x_i, …, x_{i+k}], как их строит "
                                  "многочлен Ньютона; верхняя строка — его коэффициенты.")
                       .arg(n);
    if (table_.fault) {
        const DividedDifferenceTable::Fault& f = *table_.fault;
        faultNote_ = QStringLiteral("Шаг в строке %1, порядок %2: %3")
                         .arg(f.row)
                         .arg(f.order)
                         .arg(QString::fromStdString(ErrorBoxText(f.message)));
        put(f.row, kValue + f.order, QString::fromStdString(ErrorBoxText(f.message)));
        Table->item(f.row, kValue + f.order)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        note += u'\n' + faultNote_ + QStringLiteral(" Дальше таблица не строится.");
    }
    NoteLabel->setText(note);
    Table->resizeColumnsToContents();
}

QByteArray TDividedDifferences::TableText() const {
    if (n_ <= 0) return QByteArray();
    QString text = Headers(n_).join(u'\t') + u'\n';
    for (int i = 0; i < n_; ++i) {
        QStringList cells{QString::number(i), Full(X_[size_t(i)])};
        for (const std::vector<Extended>& column : table_.columns)
            if (size_t(i) < column.size()) cells << Full(column[size_t(i)]);
        if (table_.fault && table_.fault->row == i) cells << QString::fromStdString(ErrorBoxText(table_.fault->message));
        text += cells.join(u'\t') + u'\n';
    }
    if (!faultNote_.isEmpty()) text += faultNote_ + u'\n';
    return text.toUtf8();
}

void TDividedDifferences::CopyTable() { PutTextOnClipboard(TableText()); }
