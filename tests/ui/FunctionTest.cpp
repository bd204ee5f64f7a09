// The function studied, chosen in the dialog "Функция": the lesson's list,
// a typed formula read or refused in the dialog, the interval taken only
// when asked, and every command and study window computing the chosen f —
// the typed program's formula bit for bit as the program's own f.
#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <bit>
#include <functional>

#include "function/Formula.h"
#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "ui/Convergence.h"
#include "ui/DividedDifferences.h"
#include "ui/ErrorByNodes.h"
#include "ui/FunctionDialog.h"
#include "ui/Functions.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

const QString kProgramLabel = QStringLiteral("Исходная функция f(x)=e^x/x^3-sin^3(x)");

// Everything the window computed from one set of fields, as bits and texts.
struct Results {
    std::vector<std::vector<uint64_t>> lines;  // x and y of every line
    QString integral;
    std::vector<QString> boxes;
    QByteArray errorByNodes, dividedDifferences;
    QString convergence;

    bool operator==(const Results&) const = default;
};

std::vector<uint64_t> Bits(const LineSeries* line) {
    std::vector<uint64_t> bits;
    for (size_t i = 0; i < line->Count(); ++i) {
        bits.push_back(std::bit_cast<uint64_t>(line->X(i)));
        bits.push_back(std::bit_cast<uint64_t>(line->Y(i)));
    }
    return bits;
}


// The dialog's controls, by the names its form gives them.
QLineEdit* FormulaField(const QWidget* d) { return d->findChild<QLineEdit*>(QStringLiteral("Formula")); }
QListWidget* EntryList(const QWidget* d) { return d->findChild<QListWidget*>(QStringLiteral("List")); }
QLabel* MessageLabel(const QWidget* d) { return d->findChild<QLabel*>(QStringLiteral("Message")); }
QCheckBox* IntervalBox(const QWidget* d) { return d->findChild<QCheckBox*>(QStringLiteral("UseInterval")); }
QDialogButtonBox* ButtonBox(const QWidget* d) { return d->findChild<QDialogButtonBox*>(QStringLiteral("Buttons")); }

}  // namespace

class FunctionTest : public WindowTest {
    Q_OBJECT

    // Opens the dialog from the chart menu; `act` runs while it shows.
    // True where the dialog was accepted.
    bool InDialog(const std::function<void(TFunctionDialog*)>& act) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFunctionDialog*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (!dialog) return;
            act(dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        const QString before = fx->Label("Label4")->text();
        fx->Chart1()->MenuItem(QStringLiteral("Функция…"))->trigger();
        if (!shown) qWarning("the dialog did not show");
        return fx->Label("Label4")->text() != before || shown;
    }

    void Choose(const QString& formula) {
        InDialog([&](TFunctionDialog* d) {
            FormulaField(d)->setText(formula);
            emit FormulaField(d)->textEdited(formula);
            ButtonBox(d)->button(QDialogButtonBox::Ok)->click();
        });
    }

    Results Run() {
        Results r;
        rec->boxes.clear();
        fx->Button("Button1")->click();
        for (int i = 1; i <= 5; ++i)
            if (LineSeries* line = fx->Series(i)) r.lines.push_back(Bits(line));
        fx->Button("Button2")->click();
        r.integral = fx->Label("Label5")->text();
        fx->form->ErrorByNodesClick();
        r.errorByNodes = fx->form->ErrorByNodes->TableText();
        fx->form->DividedDifferencesClick();
        r.dividedDifferences = fx->form->DividedDifferences->TableText();
        fx->form->ConvergenceItemClick();
        if (auto* convergence = fx->form->findChild<TConvergenceForm*>()) {
            r.convergence = convergence->TableText();
            delete convergence;
        }
        for (const ShownBox& box : rec->boxes) r.boxes.push_back(box.text);
        return r;
    }

private slots:
    void init() {
        QVERIFY(OpenWindow());
        BackgroundWork::SetDelay(0);
    }
    void cleanup() { CloseWindow(); }

    void labelMenuOffersTheDialog() {
        QLabel* label = fx->Label("Label4");
        QCOMPARE(label->text(), kProgramLabel);
        emit label->customContextMenuRequested(QPoint(5, 5));
        auto* menu = fx->form->findChild<QMenu*>(QStringLiteral("FunctionMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Функция…"));
        menu->close();
    }

    void dialogOpensOnTheProgramsOwnF() {
        InDialog([](TFunctionDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Функция"));
            QCOMPARE(EntryList(d)->currentRow(), 0);
            QCOMPARE(EntryList(d)->count(), int(LessonFunctions().size()));
            QCOMPARE(FormulaField(d)->text(), QStringLiteral("exp(x)/x^3-sin(x)^3"));
            QCOMPARE(FormulaField(d)->accessibleName(), QStringLiteral("f(x) ="));
            QCOMPARE(ButtonBox(d)->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
            QCOMPARE(ButtonBox(d)->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
            QVERIFY(!IntervalBox(d)->isChecked());
        });
    }

    // Runge's function from the list: its formula in the label, its
    // interval in the fields only where the box stays checked, nothing at
    // all on Cancel.
    void listEntryAndItsInterval_data() {
        QTest::addColumn<bool>("takeInterval");
        QTest::addColumn<bool>("accept");
        QTest::newRow("interval taken") << true << true;
        QTest::newRow("interval left") << false << true;
        QTest::newRow("cancelled") << true << false;
    }
    void listEntryAndItsInterval() {
        QFETCH(bool, takeInterval);
        QFETCH(bool, accept);
        InDialog([&](TFunctionDialog* d) {
            EntryList(d)->setCurrentRow(1);
            QCOMPARE(FormulaField(d)->text(), QStringLiteral("1/(1+25*x^2)"));
            QCOMPARE(IntervalBox(d)->text(), QStringLiteral("&Взять его отрезок [-1; 1]"));
            IntervalBox(d)->setChecked(takeInterval);
            ButtonBox(d)->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(fx->Label("Label4")->text(),
                 accept ? QStringLiteral("Исходная функция f(x)=1/(1+25*x^2)") : kProgramLabel);
        const bool moved = accept && takeInterval;
        QCOMPARE(fx->Edit(1)->text(), moved ? QStringLiteral("-1") : QStringLiteral("4"));
        QCOMPARE(fx->Edit(2)->text(), moved ? QStringLiteral("1") : QStringLiteral("7"));
        QCOMPARE(fx->form->Function == ProgramFunction(), !accept);
    }

    // The dialog opens on the entry chosen before; the program's own entry,
    // untouched, gives back the program's own f and its label.
    void backToTheProgramsOwnF() {
        Choose(QStringLiteral("1/(1+25*x^2)"));
        int row = -2;
        InDialog([&](TFunctionDialog* d) {
            row = EntryList(d)->currentRow();
            EntryList(d)->setCurrentRow(0);
            IntervalBox(d)->setChecked(false);
            ButtonBox(d)->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(row, 1);
        QVERIFY(fx->form->Function == ProgramFunction());
        QCOMPARE(fx->Label("Label4")->text(), kProgramLabel);
    }

    // A formula that does not read is told in the dialog, which stays open
    // with the text as typed; nothing else changes.
    void badFormulaIsToldInTheDialog_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown name") << "sinx" << "Неизвестное имя «sinx» в позиции 1";
        QTest::newRow("empty") << "" << "Пустая формула";
        QTest::newRow("implicit product") << "2x" << "Между «2» и «x» нужен знак операции, позиция 2";
        QTest::newRow("deep") << QString(10000 - 1, u'(') << QString();
    }
    void badFormulaIsToldInTheDialog() {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QString shown;
        bool open = false;
        QString kept;
        InDialog([&](TFunctionDialog* d) {
            FormulaField(d)->setText(formula);
            emit FormulaField(d)->textEdited(formula);
            ButtonBox(d)->button(QDialogButtonBox::Ok)->click();
            shown = MessageLabel(d)->text();
            open = d->isVisible();
            kept = FormulaField(d)->text();
        });
        QVERIFY(open);
        QCOMPARE(kept, formula);
        QVERIFY(!shown.isEmpty());
        if (!message.isEmpty()) QCOMPARE(shown, message);
        QCOMPARE(fx->Label("Label4")->text(), kProgramLabel);
        QVERIFY(fx->form->Function == ProgramFunction());
    }

    // The program's formula typed gives every value the program's own f
    // gives: points of every line, the integral, the faults, and each study
    // window's copied table.
    void typedProgramFormulaIsTheProgramsF_data() {
        QTest::addColumn<QString>("A");
        QTest::addColumn<QString>("B");
        QTest::newRow("defaults") << "4" << "7";
        QTest::newRow("a sample on the pole") << "-1" << "1";
        QTest::newRow("e^x beyond range") << "11300" << "11400";
    }
    void typedProgramFormulaIsTheProgramsF() {
        QFETCH(QString, A);
        QFETCH(QString, B);
        fx->SetFields(A, B, "12", "5000");
        fx->Chart1()->MenuItem(QStringLiteral("Погрешность"))->trigger();
        fx->Chart1()->MenuItem(QStringLiteral("Полином по узлам Чебышёва"))->trigger();
        QTest::qWait(0);
        const Results own = Run();
        QVERIFY(!own.lines.empty());
        Choose(QStringLiteral("exp(x)/x^3-sin(x)^3"));
        QCOMPARE(fx->Label("Label4")->text(), QStringLiteral("Исходная функция f(x)=exp(x)/x^3-sin(x)^3"));
        QVERIFY(!(fx->form->Function == ProgramFunction()));
        const Results typed = Run();
        QCOMPARE(typed.boxes, own.boxes);
        QCOMPARE(typed.integral, own.integral);
        QCOMPARE(typed.errorByNodes, own.errorByNodes);
        QCOMPARE(typed.dividedDifferences, own.dividedDifferences);
        QCOMPARE(typed.convergence.section(u'\n', 1), own.convergence.section(u'\n', 1));
        QVERIFY(typed.lines == own.lines);
    }

    // A typed formula's faults reach the error box as the program's f's do,
    // the points before the fault kept.
    void typedFormulaFaults_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("A");
        QTest::addColumn<QString>("B");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("points");
        QTest::newRow("1/x at the middle sample") << "1/x" << "-1" << "1" << "Floating point division by zero." << 50;
        QTest::newRow("sqrt of a negative from the start")
            << "sqrt(x)" << "-2" << "-1" << "Invalid floating point operation." << 0;
        QTest::newRow("exp beyond range") << "exp(x)" << "20000" << "20001" << "Floating point overflow." << 0;
    }
    void typedFormulaFaults() {
        QFETCH(QString, formula);
        QFETCH(QString, A);
        QFETCH(QString, B);
        QFETCH(QString, box);
        QFETCH(int, points);
        Choose(formula);
        fx->SetFields(A, B, "6", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes.front().text, box);
        QCOMPARE(int(fx->Series(1)->Count()), points);
    }

    // Runge's function on [-1, 1]: through equally spaced nodes the error
    // grows with n from about n = 10 on, through Chebyshev's it falls; the
    // window's values are those of the samples done step by step.
    void rungeAgainstN() {
        InDialog([](TFunctionDialog* d) {
            EntryList(d)->setCurrentRow(1);
            ButtonBox(d)->button(QDialogButtonBox::Ok)->click();
        });
        fx->SetFields("-1", "1", "6", "1000");
        fx->form->ErrorByNodesClick();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QVERIFY(w);
        QCOMPARE(w->Series1->Count(), size_t(49));
        QCOMPARE(w->Series2->Count(), size_t(49));
        auto equally = [w](int n) { return w->Series1->Y(size_t(n - 2)); };
        auto chebyshev = [w](int n) { return w->Series2->Y(size_t(n - 2)); };
        QVERIFY(equally(20) > equally(10) && equally(30) > equally(20) && equally(50) > equally(30));
        QVERIFY(equally(50) > 1e5);
        QVERIFY(chebyshev(20) < chebyshev(10) && chebyshev(30) < chebyshev(20) && chebyshev(50) < chebyshev(30));
        QVERIFY(chebyshev(50) < 1e-3);
        // Step by step: the formula's checked path, one sample after another.
        const Formula runge = std::get<Formula>(Formula::Parse("1/(1+25*x^2)", false));
        for (int n : {2, 11, 30, 50}) {
            QVERIFY(MaxSampleError(runge, -1, 1, n, 1000).value == equally(n));
            TNodeArray X{}, Y{};
            MakeChebyshevNodes(runge, -1, 1, n, X, Y);
            QVERIFY(MaxSampleError(runge, -1, 1, n, 1000, X, Y).value == chebyshev(n));
        }
        delete w;
        fx->form->ErrorByNodes = nullptr;
    }
};

UI_TEST_MAIN(FunctionTest)
#include "FunctionTest.moc"
