/*
 * Tabulates how the integrals of one function settle as the number of subintervals grows, for
 * several quadrature rules side by side, and plots their errors on logarithmic axes.
 * ShowConvergence opens the window and starts ComputeRows, which finds the reference value first
 * and then takes each M through all the rules. Results gather in rows_, one list per rule, from
 * which the table, the chart and the copied text are built. A rule's index in Rules() is also its
 * button id, its graph number and its place in rows_, so these must stay in step; shown_ holds the
 * index on display.
 */
#include "ui/Convergence.h"

#include "ui_Convergence.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <cfloat>
#include <cmath>

#include "platform/Accessible.h"
#include "platform/Background.h"
#include "platform/Chart.h"
#include "platform/Clipboard.h"
#include "numerics/Rules.h"
#include "numerics/Job.h"
#include "platform/TextConvert.h"
#include "platform/TextRows.h"
#include "platform/BoxText.h"
#include "ui/Help.h"
#include "ui/NumberTexts.h"
#include "ui/Texts.h"

namespace {

constexpr Extended kReferenceTolerance = 1e-17L;  // relative, as the window says

// Column numbers of the table, from kM = 0 to kRichardsonError = 8, which makes kColumns the
// count, 9. Headers() must list its texts in this order, because CopiedHeaders() indexes them by
// these values.
enum Column { kM, kLabel, kFull, kDifference, kRunge, kOrder, kTrueError, kRichardson, kRichardsonError, kColumns };

// The rules the window compares, in the buttons' order, each with its name
// after "формула" and its line on the chart.
struct RuleEntry {
    // A reference, not a copy: the rule object has to outlive the static list in Rules().
    const QuadratureRule& rule;
    QString name;
    QColor color;
    QCPScatterStyle::ScatterShape shape;
};
// Built on the first call and shared afterwards. Buttons, graphs and rows_ are sized and numbered
// from this list, so an entry added here appears in all of them.
const std::vector<RuleEntry>& Rules() {
    static const std::vector<RuleEntry> rules{
        {kMidpointRule, QStringLiteral("средних прямоугольников"), QColor(230, 140, 0), QCPScatterStyle::ssDiamond},
        {kTrapezoidRule, QStringLiteral("трапеций"), QColor(150, 0, 170), QCPScatterStyle::ssCross},
        {kSimpsonRule, QStringLiteral("Симпсона"), QColor(0, 150, 150), QCPScatterStyle::ssPlus},
        {kGauss2Rule, QStringLiteral("Гаусса, 2 точки"), QColor(120, 80, 30), QCPScatterStyle::ssStar},
        {kGauss3Rule, QStringLiteral("Гаусса, 3 точки"), Qt::red, QCPScatterStyle::ssCircle},
    };
    return rules;
}
// The rule shown when the window opens is the last entry, index 4 of five. A new rule must go
// before it, or the window will open on the new one.
int ProgramRule() { return int(Rules().size()) - 1; }

// The chart's lines: each rule's true error by its index, then the chosen
// rule's Runge estimate and Richardson's error.
int RungeGraph() { return int(Rules().size()); }
// With five rules their graphs are 0 to 4, Runge's is 5 and this one is 6. The constructor has to
// add the graphs in exactly this order, since QCustomPlot numbers them as they are added.
int RichardsonGraph() { return int(Rules().size()) + 1; }

// The points of a log-log line: the magnitudes a double holds and the log
// axis can show. Nothing outside is converted, so no flag rises.
void SetPoints(QCPGraph* graph, const std::vector<ConvergenceRow>& rows,
               std::optional<Extended> ConvergenceRow::*value) {
    QVector<double> x, y;
    for (const ConvergenceRow& row : rows) {
        // A row whose integral failed, or which has no such value, gives no point, and the line
        // joins its neighbours.
        if (!(row.*value)) continue;
        const Extended v = fabsl(*(row.*value));
        // Zero has no place on a log axis and falls below DBL_MIN, so an exact result is left out.
        // A NaN fails both comparisons and is left out too.
        if (v >= DBL_MIN && v <= DBL_MAX) {
            x.push_back(row.M);
            y.push_back(double(v));
        }
    }
    // The last argument promises that x is already ascending, which holds as long as rows are
    // appended in order of growing M.
    graph->setData(x, y, true);
}

// No I* to trust: the true errors' columns and lines go.
void HideTrueErrors(QTableWidget* table, QCustomPlot* chart) {
    for (int column : {kTrueError, kRichardsonError}) table->setColumnHidden(column, true);
    for (int g = 0; g < chart->graphCount(); ++g) {
        // Runge's estimate compares a rule with itself and needs no I*, so its line stays.
        if (g == RungeGraph()) continue;
        chart->graph(g)->setVisible(false);
        chart->graph(g)->removeFromLegend();
    }
}

// Two to the power of the order, less one, for the tooltips: order 2 gives 3 and order 4 gives 15.
QString Divisor(int order) { return QString::number((1 << order) - 1); }

}  // namespace

QStringList TConvergenceForm::Headers() {
    return {QStringLiteral("M"),
            QStringLiteral("Интеграл"),
            QStringLiteral("Интеграл полностью"),
            QStringLiteral("Разность с предыдущей"),
            QStringLiteral("Оценка Рунге"),
            QStringLiteral("Порядок"),
            QStringLiteral("Истинная погрешность"),
            QStringLiteral("Экстраполяция Ричардсона"),
            QStringLiteral("Её истинная погрешность")};
}

int TConvergenceForm::RuleCount() { return int(Rules().size()); }

// M is written once, then the columns from kFull on are repeated for each rule with its name. Five
// rules with seven columns each give 1 + 35 = 36 headers. The rounded integral in kLabel is not
// copied, as kFull carries the same number in full.
QStringList TConvergenceForm::CopiedHeaders() {
    const QStringList columns = Headers();
    QStringList header{columns[kM]};
    for (const RuleEntry& rule : Rules())
        for (int c = kFull; c < kColumns; ++c) header << QStringLiteral("%1 (формула %2)").arg(columns[c], rule.name);
    return header;
}

// Builds the window with an empty table and computes nothing; ComputeRows does the work once the
// window is on the screen. The order matters inside: the graphs and rows_ must exist before
// ShowRule is first called, because it reads both.
TConvergenceForm::TConvergenceForm(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M)
    : QWidget(owner, Qt::Window), f_(f), A_(A), B_(B), M_(M), ui(std::make_unique<Ui::TConvergenceForm>()) {
    AccessibleAsWindow(staticMetaObject);
    ui->setupUi(this);
    InstallHelpKey(this);
    // Qt deletes the window after it closes, so it must be created with new, and a pointer to it
    // must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The fields it was opened for stay what the window shows.
    setWindowModality(Qt::WindowModal);

    // Works while the table itself has the focus; elsewhere in the window the copy button does the
    // same.
    new QShortcut(QKeySequence::Copy, ui->Table, [this] { CopyTable(); }, Qt::WidgetShortcut);

    // Powers of ten as 10 with a raised exponent: that takes the C locale's "e".
    ui->ErrorPlot->setLocale(QLocale::c());
    for (QCPAxis* axis : {ui->ErrorPlot->xAxis, ui->ErrorPlot->yAxis}) SetLogarithmic(axis);
    ui->ErrorPlot->xAxis->setLabel(QStringLiteral("M"));
    ui->ErrorPlot->yAxis->setLabel(QStringLiteral("Погрешность"));
    auto addGraph = [this](const QString& name, const QColor& color, QCPScatterStyle::ScatterShape shape,
                           Qt::PenStyle style) {
        QCPGraph* graph = ui->ErrorPlot->addGraph();
        graph->setName(name);
        graph->setPen(QPen(color, 1.5, style));
        graph->setScatterStyle(QCPScatterStyle(shape, 7));
    };
    for (const RuleEntry& rule : Rules())
        addGraph(QStringLiteral("|I(M) − I*|, формула ") + rule.name, rule.color, rule.shape, Qt::SolidLine);
    addGraph(QStringLiteral("|Оценка Рунге|"), QColor(0, 0, 192), QCPScatterStyle::ssSquare, Qt::DashLine);
    addGraph(QStringLiteral("|Ричардсон − I*|"), QColor(0, 128, 0), QCPScatterStyle::ssTriangle, Qt::DashLine);

    // A button for each rule, in the tab order after the copy button; the
    // arrows move between them.
    rows_.resize(Rules().size());
    // The group makes the buttons exclusive and reports them by id, the index r given below, which
    // ShowRule takes as the rule.
    auto* chooser = new QButtonGroup(this);
    QWidget* before = ui->CopyButton;
    for (std::size_t r = 0; r < Rules().size(); ++r) {
        auto* button = new QRadioButton(Rules()[r].name, ui->RuleBox);
        button->setObjectName(QStringLiteral("RuleButton%1").arg(r));
        ui->RuleRow->insertWidget(int(r), button);
        chooser->addButton(button, int(r));
        setTabOrder(before, button);
        before = button;
    }
    setTabOrder(before, ui->CloseWindowButton);
    // Tab reaches the button checked, not the first, as the arrows leave it.
    auto tabToChecked = [chooser] {
        for (QAbstractButton* b : chooser->buttons()) b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // The first button is checked before the signal is connected, so the handler does not run for
    // it. The tab order and ShowRule are therefore called by hand, and ShowRule also sets the
    // header tooltips for this rule.
    shown_ = ProgramRule();
    chooser->button(shown_)->setChecked(true);
    tabToChecked();
    ShowRule(shown_);
    connect(chooser, &QButtonGroup::idToggled, this, [this, tabToChecked](int rule, bool checked) {
        // A change of rule sends two signals, one for the button that goes off and one for the
        // button that comes on; the table is rebuilt for the second alone.
        if (!checked) return;
        tabToChecked();
        ShowRule(rule);
    });
    // Beside the plot, not over it: seven lines would hide the points.
    ui->ErrorPlot->legend->setVisible(true);
    // take() releases the legend from the inset layout without deleting it, so it can move to a
    // cell of its own to the right of the plot. The tiny stretch factor then leaves nearly all the
    // spare width to the plot.
    ui->ErrorPlot->axisRect()->insetLayout()->take(ui->ErrorPlot->legend);
    ui->ErrorPlot->plotLayout()->addElement(0, 1, ui->ErrorPlot->legend);
    ui->ErrorPlot->plotLayout()->setColumnStretchFactor(1, 0.001);
    ui->ErrorPlot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    connect(ui->CopyButton, &QPushButton::clicked, this, &TConvergenceForm::CopyTable);
    connect(ui->CloseWindowButton, &QPushButton::clicked, this, &QWidget::close);

    ui->ReferenceLabel->setText(QStringLiteral("A = %1; B = %2; M = %3\nВычисляется I*…")
                                .arg(TypedText(A_), TypedText(B_), CountText(uint64_t(M_))));
}

// Defined here, where ui_Convergence.h has made Ui::TConvergenceForm complete, as the unique_ptr
// needs to delete it.
TConvergenceForm::~TConvergenceForm() = default;

// The reference comes first because each row's true error is taken against it. A mathematical
// fault in I* or in one rule does not stop the run, while a cancel leaves through the outer catch.
void TConvergenceForm::ComputeRows() {
    const std::vector<int> steps = ConvergenceSteps(M_);
    uint64_t total = 1;  // I*, then each row's subintervals, rule by rule
    // A step of M subintervals counts M for each rule. Steps of 10 and 20 with five rules give 1 +
    // 50 + 100 = 151, the value that done reaches at the end.
    for (int M : steps) total += uint64_t(M) * Rules().size();
    BackgroundWork work(this, QStringLiteral("Сходимость интеграла…"), total, ProgressBoxTexts());
    try {
        // With a pole inside the interval I* is not attempted, and reference_ stays empty. The
        // rules still run and show whatever they give.
        if (f_.PoleIn(A_, B_)) {
            ShowReference({});
        } else {
            try {
                reference_ = work.Run([&] { return GaussKronrod(f_, A_, B_, kReferenceTolerance); });
                ShowReference({});
            } catch (const EMathError& e) {
                ShowReference(QString::fromStdString(ErrorBoxText(e.what())));
            }
        }
        // The unit set aside for I* counts as done whether it was computed, failed or was skipped.
        uint64_t done = 1;
        work.SetDone(done);
        // An I* short of its tolerance could stand farther off than the
        // rules: no true error against it.
        const std::optional<Extended> reference =
            reference_ && reference_->converged ? std::optional<Extended>(reference_->value) : std::nullopt;
        for (int M : steps) {
            // One M is collected here for all the rules before rows_ is touched. A cancel halfway
            // drops this M for every rule, so the lists in rows_ keep equal lengths, which
            // TableText relies on when it reads them all at the same index.
            std::vector<ConvergenceRow> row;
            for (std::size_t r = 0; r < Rules().size(); ++r) {
                const QuadratureRule& rule = Rules()[r].rule;
                // A fault ends its rule's row only: the row shows it, and
                // the rest go on.
                std::optional<Extended> integral;
                std::string fault;
                try {
                    integral = work.Run([&] { return RuleIntegral(rule, M, f_.Kernels(), A_, B_); }, done);
                } catch (const EMathError& e) {
                    fault = ErrorBoxText(e.what());
                }
                // rows_[r] still ends with the previous M here, as the new row is appended after
                // the loop over the rules.
                row.push_back(MakeRow(rows_[r], M, integral, std::move(fault), reference, rule.order));
                done += uint64_t(M);
                work.SetDone(done);
            }
            for (std::size_t r = 0; r < Rules().size(); ++r) rows_[r].push_back(std::move(row[r]));
            // The table gets the row of the shown rule; the others wait in rows_ until ShowRule is
            // called for them.
            AddRow(Rows().back());
        }
        ui->StatusLabel->setText(QStringLiteral("Готово."));
    } catch (const ECancelled&) {
        ui->StatusLabel->setText(
            QStringLiteral("Прервано: строк %1 из %2.").arg(CountText(Rows().size()), CountText(steps.size())));
    }
}

// Rewrites the label from the state of f_ and reference_, and hides the true errors where there is
// no usable I*. The argument matters only when I* failed without a pole, so the other calls pass
// an empty text.
void TConvergenceForm::ShowReference(const QString& fault) {
    QString text = QStringLiteral("A = %1; B = %2; M = %3\n")
                       .arg(TypedText(A_), TypedText(B_), CountText(uint64_t(M_)));
    // Checked before reference_, which is empty in this case too; the pole is the more exact
    // explanation.
    if (const Extended* pole = f_.PoleIn(A_, B_)) {
        text += QStringLiteral("Отрезок [A, B] содержит %1, где у f полюс: интеграл не существует, "
                               "и истинной погрешности нет.")
                    .arg(TypedText(*pole));
        HideTrueErrors(ui->Table, ui->ErrorPlot);
    } else if (!reference_) {
        text += QStringLiteral("I* не вычислен: ") + fault;
        ui->Table->setColumnHidden(kTrueError, true);
        ui->Table->setColumnHidden(kRichardsonError, true);
    } else {
        text += QStringLiteral("I* = %1, оценка его погрешности %2 (адаптивная формула Гаусса–Кронрода 7–15, "
                               "отрезков: %3)")
                    .arg(FullText(reference_->value), EstimateText(reference_->error))
                    .arg(CountText(uint64_t(reference_->intervals)));
        if (!reference_->converged) {
            text += QStringLiteral("; относительная точность 1e-17 не достигнута, поэтому истинная погрешность "
                                   "не показана");
            HideTrueErrors(ui->Table, ui->ErrorPlot);
        } else if (reference_->error > kReferenceTolerance * fabsl(reference_->value)) {
            text += QStringLiteral("; точность ограничена округлением: относительная 1e-17 недостижима");
        }
    }
    ui->ReferenceLabel->setText(text);
}

// Appends one row at the bottom of the table, both as ComputeRows finishes it and when ShowRule
// rebuilds the table from rows_. It does not store the row, so the caller must have put it in
// rows_ already for the chart to include it.
void TConvergenceForm::AddRow(const ConvergenceRow& row) {
    const int r = ui->Table->rowCount();
    ui->Table->insertRow(r);
    auto put = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui->Table->setItem(r, column, item);
    };
    put(kM, QString::number(row.M));
    if (row.integral) {
        put(kLabel, IntegralText(*row.integral));
        put(kFull, FullText(*row.integral));
        put(kDifference, EstimateText(row.difference));
        put(kRunge, EstimateText(row.runge));
        put(kOrder, EstimateText(row.order));
        put(kTrueError, EstimateText(row.trueError));
        put(kRichardson, FullText(row.richardson));
        put(kRichardsonError, EstimateText(row.richardsonError));
    } else {
        put(kLabel, QString::fromStdString(row.fault));
        ui->Table->item(r, kLabel)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The fault's text runs across all the columns after M, 9 − 1 = 8 of them, since none of
        // them has a value.
        ui->Table->setSpan(r, kLabel, 1, kColumns - kLabel);
    }
    ui->Table->resizeColumnsToContents();
    ui->Table->resizeRowToContents(r);
    ui->Table->scrollToBottom();
    UpdateChart();
}

void TConvergenceForm::ShowRule(int rule) {
    // Set before anything else, because Rows() and UpdateChart read it.
    shown_ = rule;
    const int order = Rules()[std::size_t(rule)].rule.order;
    ui->Table->horizontalHeaderItem(kRunge)->setToolTip(
        QStringLiteral("(I(M) − I(M/2)) / %1: формула порядка %2").arg(Divisor(order)).arg(order));
    ui->Table->horizontalHeaderItem(kRichardson)->setToolTip(QStringLiteral("I(M) + (I(M) − I(M/2)) / %1").arg(Divisor(order)));
    ui->Table->horizontalHeaderItem(kRichardsonError)
        ->setToolTip(QStringLiteral("I(M) + (I(M) − I(M/2)) / %1 − I*").arg(Divisor(order)));
    // Fault rows have merged cells, and another rule may have its faults at other M. The spans are
    // cleared with the rows, and AddRow sets them again where needed.
    ui->Table->clearSpans();
    ui->Table->setRowCount(0);
    for (const ConvergenceRow& row : rows_[std::size_t(rule)]) AddRow(row);
    // AddRow redraws the chart as well, but a rule without rows never reaches it, and its lines
    // must still be brought up to date.
    UpdateChart();
}

// Refills every graph from rows_ and fits the axes to the visible points, which replaces any range
// the user had dragged or zoomed to.
void TConvergenceForm::UpdateChart() {
    for (std::size_t r = 0; r < Rules().size(); ++r) SetPoints(ui->ErrorPlot->graph(int(r)), rows_[r], &ConvergenceRow::trueError);
    SetPoints(ui->ErrorPlot->graph(RungeGraph()), Rows(), &ConvergenceRow::runge);
    SetPoints(ui->ErrorPlot->graph(RichardsonGraph()), Rows(), &ConvergenceRow::richardsonError);
    // Whole decades around the points.
    bool any = false;
    double low = 0, high = 0;
    for (int g = 0; g < ui->ErrorPlot->graphCount(); ++g) {
        // Hidden lines may still hold points, and these must not stretch the axis.
        if (!ui->ErrorPlot->graph(g)->visible()) continue;
        for (const QCPGraphData& p : *ui->ErrorPlot->graph(g)->data()) {
            low = any ? std::min(low, p.value) : p.value;
            high = any ? std::max(high, p.value) : p.value;
            any = true;
        }
    }
    // Values from 3e-9 to 2e-4 give an axis from 1e-9 to 1e-3. When all the points are equal, one
    // more decade is added above: a lone 1e-5 would otherwise give a range of zero height. The
    // logarithms are finite because SetPoints lets through positive values only.
    if (any) ui->ErrorPlot->yAxis->setRange(std::pow(10, std::floor(std::log10(low))), std::pow(10, std::ceil(std::log10(high)) + (low == high)));
    // A margin by ratio, even on a log axis: M from 10 to 80 shows about 6.7 to 120.
    if (!Rows().empty()) ui->ErrorPlot->xAxis->setRange(Rows().front().M / 1.5, Rows().back().M * 1.5);
    ui->ErrorPlot->replot();
}

QString TConvergenceForm::TableText() const {
    QList<QStringList> table{CopiedHeaders()};
    // The shown rule's row count and M serve for every rule, because ComputeRows appends to all
    // the lists together.
    for (std::size_t k = 0; k < Rows().size(); ++k) {
        QStringList cells{QString::number(Rows()[k].M)};
        // Each rule fills seven cells, to match CopiedHeaders. A failed one puts its fault text in
        // the first and leaves six empty, so the rules after it keep their columns.
        for (const std::vector<ConvergenceRow>& rows : rows_) {
            const ConvergenceRow& row = rows[k];
            if (row.integral)
                cells << FullText(row.integral) << FullText(row.difference) << FullText(row.runge) << FullText(row.order)
                      << FullText(row.trueError) << FullText(row.richardson) << FullText(row.richardsonError);
            else
                cells << QString::fromStdString(row.fault) << QString() << QString() << QString() << QString() << QString()
                      << QString();
        }
        table << cells;
    }
    return QString::fromUtf8(RowsText(table));
}

void TConvergenceForm::CopyTable() { PutTextOnClipboard(TableText().toUtf8()); }

// Shown before the computation, so that the rows can be seen as they arrive. No pointer is kept
// here, as the window deletes itself when it is closed.
void ShowConvergence(QWidget* owner, const StudiedFunction& f, Extended A, Extended B, int M) {
    auto* window = new TConvergenceForm(owner, f, A, B, M);
    window->show();
    window->activateWindow();  // it takes the keyboard
    window->ComputeRows();
}
