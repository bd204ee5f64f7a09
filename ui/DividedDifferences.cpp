/*
 * Fills a table window with divided differences, then in a second pass marks how many digits of
 * each cell are true. Show picks the nodes and ShowTable forms and writes the values; a callback
 * put off through KeptInput then runs ShowTrueDigits, which works from the f_, X_, n_ and table_
 * that the first pass left. The counter shown_ ties that callback to the table it was queued for.
 * TableText builds the copy from these stored numbers, not from the widget's items.
 */
#include "ui/DividedDifferences.h"

#include "ui_DividedDifferences.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>

#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/BoxText.h"
#include "platform/Clipboard.h"
#include "platform/DigitsDelegate.h"
#include "platform/KeptInput.h"
#include "platform/TextRows.h"
#include "ui/Help.h"
#include "ui/NumberTexts.h"
#include "ui/Texts.h"

namespace {

// The columns before the differences of order 1 and up.
enum Column { kI, kX, kValue, kFirstOrder };

// The texts name the precision.
static_assert(kPreciseBits == 256);

// The whole decimal digits of a 64-bit significand.
constexpr int kExtendedDigits = 19;

// Order 0 is the function's value itself, so its column is titled f(x_i); k = 3 gives «Порядок 3».
QString OrderTitle(int k) { return k == 0 ? QStringLiteral("f(x_i)") : QStringLiteral("Порядок %1").arg(k); }

// For n = 3 this gives i, x_i, f(x_i) and orders 1 and 2: five labels, the same kValue + n columns
// that ShowTable sets.
QStringList Headers(int n) {
    QStringList headers{QStringLiteral("i"), QStringLiteral("x_i")};
    for (int k = 0; k < n; ++k) headers << OrderTitle(k);
    return headers;
}

// The copy's: each value's column followed by its count's.
QStringList CopiedHeaders(int n) {
    QStringList headers{QStringLiteral("i"), QStringLiteral("x_i")};
    // Value and count titles alternate because TableText appends its cells in such pairs; n = 2
    // gives 2 + 2·2 = 6 titles. The two must change together.
    for (int k = 0; k < n; ++k) headers << OrderTitle(k) << OrderTitle(k) + QStringLiteral(", верных цифр");
    return headers;
}

}  // namespace

TDividedDifferences::TDividedDifferences(QWidget* parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::TDividedDifferences>()) {
    AccessibleAsWindow(staticMetaObject);
    ui->setupUi(this);
    InstallHelpKey(this);
    // The view does not take ownership of its delegate, so the table is made its parent to delete
    // it.
    ui->Table->setItemDelegate(new DigitsDelegate(ui->Table));
    connect(ui->CopyButton, &QPushButton::clicked, this, [this] { CopyTable(); });
    // WidgetShortcut limits the key to the time when the table itself has the focus.
    new QShortcut(QKeySequence::Copy, ui->Table, [this] { CopyTable(); }, Qt::WidgetShortcut);
    connect(ui->ChebyshevBox, &QCheckBox::toggled, this, [this] { RunGuarded([this] { Show(); }); });
}

TDividedDifferences::~TDividedDifferences() = default;

// Only the address is kept: toggling the box later reads `last` again through Show, so it must
// live as long as this window can be used.
void TDividedDifferences::ShowNodes(LastApproximation& last) {
    last_ = &last;
    Show();
}

// The table of the nodes the box asks for, then their true digits.
void TDividedDifferences::Show() {
    const ApproximationInputs* in = last_ ? last_->Inputs() : nullptr;
    // Cleared first, so that the early returns below leave no function behind for ShowTrueDigits
    // to work with.
    f_.reset();
    if (!in) return ShowTable({}, {}, 0);
    if (ui->ChebyshevBox->isChecked()) {
        try {
            const ChebyshevNodes& nodes = last_->MakeChebyshevNodes();
            ShowTable(nodes.X, nodes.Y, in->n);
        } catch (const EMathError& fault) {
            // The empty table goes first because ShowTable writes its own note about nodes not yet
            // built; the fault's text must then replace it.
            ShowTable({}, {}, 0);
            ui->NoteLabel->setText(QStringLiteral("Узлы Чебышёва не построены: %1")
                                   .arg(QString::fromStdString(ErrorBoxText(fault.what()))));
            return;
        }
    } else {
        ShowTable(in->X, in->Y, in->n);
    }
    f_ = in->f;
    // The values show first; the digits follow as the event loop comes back.
    KeptInput::Instance().Later(this, this, [this, table = shown_] {
        // If Show runs again before this callback, shown_ has moved on: one queued at 4 finds 5
        // and does nothing, so no table gets digits worked out for another.
        if (table == shown_) RunGuarded([this] { ShowTrueDigits(); });
    });
}

void TDividedDifferences::ShowTable(const TNodeArray& X, const TNodeArray& Y, int n) {
    // Raised for empty tables too, which drops a callback still waiting for the previous table.
    ++shown_;
    X_ = X;
    n_ = n;
    table_ = DividedDifferences(X, Y, n);
    // With no digits Count returns -1, so a copy taken before the second pass has empty count
    // cells rather than the previous table's counts.
    digits_ = {};
    faultNote_.clear();
    ui->Table->clear();
    ui->Table->setRowCount(n);
    ui->Table->setColumnCount(n > 0 ? kValue + n : 0);
    if (n <= 0) {
        ui->NoteLabel->setText(QStringLiteral("Узлы ещё не построены: сначала выполните «Аппроксимировать»."));
        return;
    }
    ui->Table->setHorizontalHeaderLabels(Headers(n));
    for (int k = 1; k < n; ++k)
        ui->Table->horizontalHeaderItem(kValue + k)->setToolTip(QStringLiteral("f[x_i, …, x_{i+%1}]").arg(k));
    // setItem takes ownership of the new item and deletes the one it replaces, so a cell may be
    // put twice.
    auto put = [this](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui->Table->setItem(row, column, item);
    };
    for (int i = 0; i < n; ++i) {
        put(i, kI, QString::number(i));
        put(i, kX, FullText(X[i]));
    }
    // A column may have fewer rows than the table. Cells past its end get no item, and item()
    // returns null for them.
    for (size_t k = 0; k < table_.columns.size(); ++k)
        for (size_t i = 0; i < table_.columns[k].size(); ++i) put(int(i), kValue + int(k), FullText(table_.columns[k][i]));
    note_ = QStringLiteral("Узлов: %1%2. Строка i, столбец порядка k: f[x_i, …, x_{i+k}], как их строит "
                           "многочлен Ньютона; верхняя строка — его коэффициенты.")
                .arg(n)
                .arg(ui->ChebyshevBox->isChecked() ? QStringLiteral(", узлы Чебышёва") : QString());
    if (table_.fault) {
        const DividedDifferenceTable::Fault& f = *table_.fault;
        faultNote_ = QStringLiteral("Шаг в строке %1, порядок %2: %3")
                         .arg(f.row)
                         .arg(f.order)
                         .arg(QString::fromStdString(ErrorBoxText(f.message)));
        // The message takes the cell of the step that failed: row 2, order 3 lands in column 2 + 3
        // = 5. It is text, so it is aligned left, unlike the numbers.
        put(f.row, kValue + f.order, QString::fromStdString(ErrorBoxText(f.message)));
        ui->Table->item(f.row, kValue + f.order)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        note_ += u'\n' + faultNote_ + QStringLiteral(" Дальше таблица не строится.");
    }
    ui->NoteLabel->setText(note_);
    ui->Table->resizeColumnsToContents();
}

// The same table in 256 bits, and each cell's count of true digits.
void TDividedDifferences::ShowTrueDigits() {
    if (!f_ || n_ <= 0) return;
    const PreciseFunction precise = f_->PreciseEvaluation();
    // A function with no 256-bit evaluation keeps its plain table: no counts, no extra note.
    if (!precise) return;
    {
        // The inner block destroys the BackgroundWork object before the cells are updated.
        BackgroundWork work(this, QStringLiteral("Верные цифры…"), 1, ProgressBoxTexts());
        digits_ = work.Run([&] { return TrueDigits(precise, X_, table_); });
    }
    for (size_t k = 0; k < digits_.columns.size(); ++k)
        for (size_t i = 0; i < digits_.columns[k].size(); ++i) {
            QTableWidgetItem* item = ui->Table->item(int(i), kValue + int(k));
            const int count = Count(k, i);
            if (!item || count < 0) continue;
            item->setData(DigitsDelegate::kTrueDigitsRole, count);
            item->setToolTip(QStringLiteral("Верных цифр: %1").arg(count));
            item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("верных цифр: %1").arg(count));
        }
    // Built from note_ and not from the label's current text, so the explanation cannot be
    // appended twice.
    ui->NoteLabel->setText(note_ + QStringLiteral("\nСерым — цифры, в которых значение расходится с той же таблицей, "
                                              "построенной в 256 битах: это шум округления. Число верных цифр "
                                              "ячейки — в её подсказке и в скопированной таблице."));
    ui->Table->viewport()->update();
}

// Takes the order first, then the row, as the columns are stored. An index outside digits_ gives
// -1, which also covers the time before the digits are known. The cap is a minimum, so a stored 40
// becomes 19 while a stored -1 stays -1.
int TDividedDifferences::Count(std::size_t k, std::size_t i) const {
    if (k >= digits_.columns.size() || i >= digits_.columns[k].size()) return -1;
    // No more than 64 bits hold: an exact value has 19 true digits, as one
    // rounded to nearest has, whatever its text shows.
    return std::min(digits_.columns[k][i], kExtendedDigits);
}

QByteArray TDividedDifferences::TableText() const {
    if (n_ <= 0) return QByteArray();
    QList<QStringList> table{CopiedHeaders(n_)};
    for (int i = 0; i < n_; ++i) {
        QStringList cells{QString::number(i), FullText(X_[size_t(i)])};
        for (size_t k = 0; k < table_.columns.size(); ++k)
            if (size_t(i) < table_.columns[k].size()) {
                const int count = Count(k, size_t(i));
                cells << FullText(table_.columns[k][size_t(i)]) << (count < 0 ? QString() : QString::number(count));
            }
        // The message goes after the row's last value, with no count beside it.
        if (table_.fault && table_.fault->row == i) cells << QString::fromStdString(ErrorBoxText(table_.fault->message));
        table << cells;
    }
    if (!faultNote_.isEmpty()) table << QStringList{faultNote_};
    return RowsText(table);
}

void TDividedDifferences::CopyTable() { PutTextOnClipboard(TableText()); }
