#include "ui/Unit1.h"

#include "ui_Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <cstdint>
#include <vector>
#include <initializer_list>
#include <optional>
#include <utility>

#include "numerics/Approximation.h"
#include "platform/Accessible.h"
#include "platform/Application.h"
#include "platform/Background.h"
#include "ui/ErrorByNodes.h"
#include "ui/DividedDifferences.h"
#include "platform/Controls.h"
#include "platform/WindowPlacement.h"
#include "ui/ChartCommands.h"
#include "ui/Convergence.h"
#include "ui/FunctionDialog.h"
#include "numerics/Gauss_Krist_3.h"
#include "platform/MessageBoxes.h"
#include "numerics/Polinom_Hytona.h"
#include "ui/Samples.h"
#include "platform/TextConvert.h"
#include "ui/Help.h"
#include "ui/NumberTexts.h"
#include "ui/Texts.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A field's key filter: Enter moves the focus to `next`; backspace and
// digits pass, and in a real field the comma and the minus too; any other
// character is named in the notice and dropped.
void FilterKey(QChar& Key, QWidget* next, bool real) {
    if (Key == u'\r') {
        next->setFocus(Qt::TabFocusReason);
    } else if (!(Key == u'\b' || IsDigit(Key) || (real && (Key == u',' || Key == u'-')))) {
        ShowMessage(real ? QStringLiteral("Вводить можно только цифры,запятую и минус!")
                         : QStringLiteral("Вводить можно только цифры!"));
        Key = QChar();
    }
}

// Reads the fields' texts in order into `texts`; when one is empty, shows
// "Ошибка ввода данных!" with `secondLine` below it and returns false.
bool ReadFields(std::initializer_list<std::pair<const QLineEdit*, QString*>> texts, const QString& secondLine) {
    bool empty = false;
    for (const auto& [field, text] : texts) {
        *text = field->text();
        empty = empty || text->isEmpty();
    }
    if (empty) ShowMessage(QStringLiteral("Ошибка ввода данных!") + u'\r' + secondLine);
    return !empty;
}

// False, after the notice, when the step count is out of range.
bool StepsInRange(int M) {
    if (M < 2) ShowMessage(QStringLiteral("Количество шагов должно быть не менее 2 и не более 2147483647"));
    return M >= 2;
}

struct LegendUpdate {
    ErrorLine* line;
    ~LegendUpdate() { line->UpdateLegend(); }
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    AccessibleAsWindow(staticMetaObject);
    ui->setupUi(this);
    InstallHelpKey(this);
    PlaceWindow(this, QRect(191, 148, 830, 576));
    AddChartCommands(ui->Chart1);

    Series1 = ui->Chart1->AddSeries(QStringLiteral("Исходная функция"), Qt::red, QStringLiteral("f(x)"), QStringLiteral("f"));
    Series2 = ui->Chart1->AddSeries(QStringLiteral("Аппроксимация"), QColor(0, 128, 0), QStringLiteral("P(x)"),
                                QStringLiteral("P"));
    Nodes = ui->Chart1->AddMarks(QStringLiteral("Узлы"), QColor(0, 128, 0));
    QObject::connect(ui->Chart1->AddItem(QStringLiteral("&Узлы"), true), &QAction::toggled, this, [this](bool on) {
        Nodes->SetShown(on);
        Chebyshev->SetNodesShown(on);
    });
    Error = std::make_unique<ErrorLine>(this, ui->Chart1, Series1, Series2, &Last);
    Chebyshev = std::make_unique<ChebyshevLine>(this, ui->Chart1, Series1, Series2, Error.get(), &Last);
    QObject::connect(ui->Chart1->AddItem(QStringLiteral("Погрешность по числу у&злов…")), &QAction::triggered, this,
                     [this] { RunGuarded([this] { ErrorByNodesClick(); }); });
    QObject::connect(ui->Chart1->AddItem(QStringLiteral("&Разделённые разности…")), &QAction::triggered, this,
                     [this] { RunGuarded([this] { DividedDifferencesClick(); }); });
    QObject::connect(ui->Chart1->AddItem(QStringLiteral("&Функция…")), &QAction::triggered, this,
                     [this] { RunGuarded([this] { FunctionItemClick(); }); });

    // Labels size themselves to their text.
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4}) {
        label->ensurePolished();
        label->adjustSize();
    }

    ui->Edit1->OnKeyPress = [this](QChar& Key) { Edit1KeyPress(Key); };
    ui->Edit2->OnKeyPress = [this](QChar& Key) { Edit2KeyPress(Key); };
    ui->Edit3->OnKeyPress = [this](QChar& Key) { Edit3KeyPress(Key); };
    ui->Edit4->OnKeyPress = [this](QChar& Key) { Edit4KeyPress(Key); };
    OnClick(ui->Button1, this, &TForm1::Button1Click);
    OnClick(ui->Button2, this, &TForm1::Button2Click);

    // A control's menu of one item.
    auto addMenu = [this](const QString& name, const QString& item, const QString& itemName,
                          std::initializer_list<QWidget*> controls, void (TForm1::*handler)()) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        // An item a screen reader activates closes the menu, as a click does.
        connect(menu, &QMenu::triggered, menu, [menu] {
            if (menu->isVisible()) menu->close();
        });
        QAction* action = menu->addAction(item);
        action->setObjectName(itemName);
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        for (QWidget* control : controls)
            connect(control, &QWidget::customContextMenuRequested, menu,
                    [menu, control](const QPoint& pos) { menu->popup(control->mapToGlobal(pos)); });
    };
    addMenu(QStringLiteral("IntegralMenu"), QStringLiteral("Сходимость…"), QStringLiteral("ConvergenceItem"),
            {ui->Label5, ui->Button2}, &TForm1::ConvergenceItemClick);
    addMenu(QStringLiteral("FunctionMenu"), QStringLiteral("Функция…"), QStringLiteral("FunctionItem"), {ui->Label4},
            &TForm1::FunctionItemClick);

    ui->Edit1->setFocus();
    ui->Edit1->selectAll();
}

TForm1::~TForm1() = default;

bool TForm1::ReadApproximateFields(Extended& A, Extended& B, int& n, int& M) {
    QString s1, s2, s3, s4;
    if (!ReadFields({{ui->Edit1, &s1}, {ui->Edit2, &s2}, {ui->Edit3, &s3}, {ui->Edit4, &s4}},
                    QStringLiteral("Все поля должны быть заполнены!")))
        return false;
    A = StrToFloat(Utf8(s1));
    B = StrToFloat(Utf8(s2));
    n = StrToInt(Utf8(s3));
    M = StrToInt(Utf8(s4));
    return true;
}

void TForm1::Button1Click() {
    Extended A, B;
    int n, M;
    if (!ReadApproximateFields(A, B, n, M)) return;
    if (n > MaxNodes || n < 2) {
        ShowMessage(QStringLiteral("Количество узловых точек должно быть не менее 2 и не более %1").arg(MaxNodes));
        return;
    }
    if (!StepsInRange(M)) return;

    const StudiedFunction f = Function;
    TNodeArray X{}, Y{};
    MakeNodes(f, A, B, n, X, Y);
    // Chebyshev's too while their line shows: a fault in them also leaves
    // the chart as it was.
    const std::optional<ChebyshevNodes> chebyshev = Chebyshev->NodesFor(f, A, B, n);
    Nodes->SetPoints(NodePoints(X, Y, n));
    Last.CommandStarts({f, A, B, n, M, X, Y}, chebyshev);

    Series1->Clear();
    Series2->Clear();
    Error->CommandStarts();
    Chebyshev->CommandStarts();
    LineSeries* Series3 = Error->Series();
    LineSeries* Series4 = Chebyshev->Series();
    LineSeries* Series5 = Error->ChebyshevSeries();

    {
        // The legend names the largest error also where a fault stops the command.
        const LegendUpdate legend{Error.get()};
        // Closes here, so that the progress box, if it showed, has handed
        // the focus back before it moves on to Button2.
        BackgroundWork work(this, QStringLiteral("Аппроксимация…"), uint64_t(uint32_t(M)) + 1, ProgressBoxTexts());
        const SamplePlan plan(f.Kernels(), A, B, n, M, X, Y);
        std::optional<SamplePlan> chebyshevPlan;
        std::vector<PlanLines> plans{{&plan, Series1, Series2, Series3}};
        if (chebyshev) {
            chebyshevPlan.emplace(f.Kernels(), A, B, n, M, chebyshev->X, chebyshev->Y);
            plans.push_back({&*chebyshevPlan, nullptr, Series4, Series5});
        }
        // Sample by sample: f, P and its error, then the Chebyshev nodes'
        // polynomial and its error.
        AddSamples(work, plans, plan.Count());
    }
    ui->Chart1->replot();

    ui->Button2->setFocus();
}

void TForm1::ErrorByNodesClick() {
    Extended A, B;
    int n, M;
    if (!ReadApproximateFields(A, B, n, M) || !StepsInRange(M)) return;
    if (!ErrorByNodes) ErrorByNodes = new TErrorByNodes(this);
    // A window the user opens takes the keyboard.
    ErrorByNodes->show();
    ErrorByNodes->raise();
    ErrorByNodes->activateWindow();
    ErrorByNodes->Compute(Function, A, B, n, M);
}

void TForm1::DividedDifferencesClick() {
    if (!DividedDifferences) DividedDifferences = new TDividedDifferences(this);
    DividedDifferences->ShowNodes(Last);
    DividedDifferences->show();
    DividedDifferences->raise();
    DividedDifferences->activateWindow();
}

bool TForm1::ReadIntegralFields(Extended& A, Extended& B, int& M) {
    QString s1, s2, s4;
    if (!ReadFields({{ui->Edit1, &s1}, {ui->Edit2, &s2}, {ui->Edit4, &s4}}, QStringLiteral("Поля должны быть заполнены!")))
        return false;
    A = StrToFloat(Utf8(s1));
    B = StrToFloat(Utf8(s2));
    M = StrToInt(Utf8(s4));
    return StepsInRange(M);
}

void TForm1::Button2Click() {
    Extended A, B;
    int M;
    if (!ReadIntegralFields(A, B, M)) return;
    BackgroundWork work(this, QStringLiteral("Вычисление интеграла…"), uint64_t(M), ProgressBoxTexts());
    const Extended I = work.Run([&] { return GaussIntegral(M, Function.Kernels(), A, B); });
    ui->Label5->setText(QStringLiteral("Интеграл= ") + IntegralText(I));
    ui->Label5->adjustSize();
    // The result is heard as it appears: the focus stays on the button.
    Announce(ui->Label5, ui->Label5->text());
}

void TForm1::ConvergenceItemClick() {
    Extended A, B;
    int M;
    if (!ReadIntegralFields(A, B, M)) return;
    ShowConvergence(this, Function, A, B, M);
}

void TForm1::FunctionItemClick() {
    std::optional<TFunctionDialog::Interval> interval;
    if (!ChooseFunction(this, Function, interval)) return;
    ShowFunction();
    if (interval) {
        ui->Edit1->setText(FullText(interval->A));
        ui->Edit2->setText(FullText(interval->B));
    }
}

void TForm1::ShowFunction() {
    const QString text = QStringLiteral("Исходная функция f(x)=") + QString::fromStdString(Function.Text());
    // A long formula is cut at the window's edge; the whole of it stays in
    // the tip and for screen readers.
    const int room = std::max(0, width() - ui->Label4->x() - 8);
    ui->Label4->setText(ui->Label4->fontMetrics().elidedText(text, Qt::ElideRight, room));
    ui->Label4->setToolTip(text == ui->Label4->text() ? QString() : text);
    ui->Label4->setAccessibleName(text);
    ui->Label4->adjustSize();
}

void TForm1::Edit1KeyPress(QChar& Key) { FilterKey(Key, ui->Edit2, true); }
void TForm1::Edit2KeyPress(QChar& Key) { FilterKey(Key, ui->Edit3, true); }
void TForm1::Edit3KeyPress(QChar& Key) { FilterKey(Key, ui->Edit4, false); }
void TForm1::Edit4KeyPress(QChar& Key) { FilterKey(Key, ui->Button1, false); }
