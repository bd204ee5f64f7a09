// The convergence window, opened from the menu of the result label and of
// "Вычислить интеграл": its rows against the Integral command, I*, faults in
// rows, the pole, the copy, validation and Cancel.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>
#include <functional>

#include "ui/Convergence.h"
#include "numerics/Gauss_Krist_3.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "platform/NumberText.h"
#include "ui/Texts.h"
#include "ConvergenceWindow.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

// The integral of f over [4, 7] from its closed form with the exponential
// integral, e^x (-1/(2x^2) - 1/(2x)) + Ei(x)/2 + cos x - cos^3 x / 3,
// evaluated with mpmath at 50 digits.
constexpr Extended kDefaultIntegral = 6.118445892627767669621678589712450917850L;

}  // namespace

class ConvergenceTest : public WindowTest {
    Q_OBJECT
private:
    QAction* Item() const { return fx->form->findChild<QAction*>(QStringLiteral("ConvergenceItem")); }
    TConvergenceForm* Converge(const QString& a, const QString& b, const QString& m) { return ::Converge(*fx, a, b, m); }
    // Each row that has an integral has the rule's, bit for bit, and its
    // full text reads back to it.
    static void CheckIntegrals(TConvergenceForm* w, Extended A, Extended B) {
        for (size_t k = 0; k < w->Rows().size(); ++k) {
            const ConvergenceRow& row = w->Rows()[k];
            if (!row.integral) continue;
            QVERIFY2(SameBits(*row.integral, GaussIntegral(row.M, SourceFunc, A, B)), qPrintable(QString::number(row.M)));
            QVERIFY(SameBits(StrToFloat(Cell(w, int(k), 2).toStdString()), *row.integral));
        }
    }

    // Every row after the first has I(2M) + (I(2M) - I(M)) / 63 formed one
    // step at a time from the rule's integrals, bit for bit, in full digits
    // in its column; its true error against I* where the window shows one.
    static void CheckRichardson(TConvergenceForm* w, Extended A, Extended B) {
        const std::vector<ConvergenceRow>& rows = w->Rows();
        QVERIFY(!rows.empty());
        QVERIFY(!rows[0].richardson && !rows[0].richardsonError);
        QCOMPARE(Cell(w, 0, 7), QString());
        const bool shown = w->Reference() && w->Reference()->converged;
        for (size_t k = 1; k < rows.size(); ++k) {
            const QString M = QString::number(rows[k].M);
            if (!rows[k].integral || !rows[k - 1].integral) {
                QVERIFY2(!rows[k].richardson, qPrintable(M));
                continue;
            }
            volatile Extended before = GaussIntegral(rows[k - 1].M, SourceFunc, A, B);
            volatile Extended now = GaussIntegral(rows[k].M, SourceFunc, A, B);
            volatile Extended difference = now - before;
            volatile Extended estimate = difference / 63;
            volatile Extended value = now + estimate;
            QVERIFY2(rows[k].richardson && SameBits(*rows[k].richardson, value), qPrintable(M));
            QVERIFY(SameBits(StrToFloat(Cell(w, int(k), 7).toStdString()), value));
            QCOMPARE(bool(rows[k].richardsonError), shown);
            if (!shown) continue;
            volatile Extended error = value - w->Reference()->value;
            QVERIFY2(SameBits(*rows[k].richardsonError, error), qPrintable(M));
            QCOMPARE(Cell(w, int(k), 8), QString::fromStdString(RoundedText(error, 3)));
        }
    }

private slots:
    void init() {
        QVERIFY(WindowTest::OpenWindow());
        SetDecimalSeparator('.');
    }
    void cleanup() { CloseWindow(); }

    // A right click on the label or the button opens the menu with the item.
    void menuOnTheLabelAndTheButton() {
        fx->Button("Button2")->click();
        for (const char* name : {"Label5", "Button2"}) {
            QWidget* control = fx->Get(name);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), control->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(control, &event);
            auto* menu = fx->form->findChild<QMenu*>(QStringLiteral("IntegralMenu"));
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Сходимость…"));
            menu->close();
            QTRY_VERIFY(!menu->isVisible());
        }
        QVERIFY(!ConvergenceWindow());
    }

    void defaults() {
        TConvergenceForm* w = Converge("4", "7", "100");
        QVERIFY(w);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(w->Rows().size(), size_t(10));
        QCOMPARE(Table(w)->rowCount(), 10);
        QCOMPARE(w->Rows().back().M, 51200);
        CheckIntegrals(w, 4, 7);
        // The second column is what the Integral command writes for that M.
        for (int k : {0, 3, 9}) {
            fx->Edit(4)->setText(QString::number(w->Rows()[size_t(k)].M));
            fx->Button("Button2")->click();
            QCOMPARE(fx->Label("Label5")->text(), QStringLiteral("Интеграл= ") + Cell(w, k, 1));
        }
        // I* agrees with the independent value, and the window says so.
        QVERIFY(w->Reference());
        QVERIFY(w->Reference()->converged);
        QVERIFY(fabsl(w->Reference()->value - kDefaultIntegral) / kDefaultIntegral < 1e-17L);
        QVERIFY(Reference(w).contains(QStringLiteral("I* = ") + QString::fromStdString(ShortestText(w->Reference()->value))));
        QVERIFY(!Table(w)->isColumnHidden(6));
        QCOMPARE(Cell(w, 0, 3), QString());  // no row before the first
        QCOMPARE(Cell(w, 1, 5), QString());  // the order needs two
        QVERIFY(!Cell(w, 2, 5).isEmpty());
        QCOMPARE(Cell(w, 0, 6), QString::fromStdString(RoundedText(*w->Rows()[0].trueError, 3)));
        // The chart: the true error at every M, Runge's estimate from the second on.
        QCOMPARE(Plot(w)->graph(kProgramLine)->dataCount(), 10);
        QCOMPARE(Plot(w)->graph(kRungeLine)->dataCount(), 9);
        QCOMPARE(Plot(w)->xAxis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(Plot(w)->yAxis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text(), QStringLiteral("Готово."));
        CheckRichardson(w, 4, 7);
        QVERIFY(!Table(w)->isColumnHidden(8));
        QCOMPARE(Plot(w)->graph(kRichardsonLine)->dataCount(), 9);
        // The main window is left as it was, apart from the label the test set.
        QCOMPARE(fx->Series(1)->Count(), size_t(0));
    }

    void copyGivesTheFullDigits() {
        SetDecimalSeparator(',');
        TConvergenceForm* w = Converge("4", "7", "100");
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("CopyButton")), Qt::LeftButton);
        const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0].split(u'\t'), TConvergenceForm::CopiedHeaders());
        for (int k = 1; k <= 10; ++k) {
            const QStringList cells = lines[k].split(u'\t');
            QCOMPARE(cells.size(), 1 + 5 * kRuleColumns);
            const ConvergenceRow& row = w->Rows()[size_t(k - 1)];
            QCOMPARE(cells[0], QString::number(row.M));
            const int c = kProgramColumn;
            QVERIFY(SameBits(StrToFloat(cells[c].toStdString()), *row.integral));
            QVERIFY(SameBits(StrToFloat(cells[c + 4].toStdString()), *row.trueError));
            QVERIFY(cells[c].contains(u','));
            if (k >= 3) QVERIFY(SameBits(StrToFloat(cells[c + 3].toStdString()), *row.order));
            if (k >= 2) {
                QVERIFY(SameBits(StrToFloat(cells[c + 5].toStdString()), *row.richardson));
                QVERIFY(SameBits(StrToFloat(cells[c + 6].toStdString()), *row.richardsonError));
            } else {
                QCOMPARE(cells[c + 5], QString());
            }
        }
        // Ctrl+C in the table copies the same.
        QApplication::clipboard()->clear();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Table(w)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Table(w)));
        QTest::keyClick(Table(w), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::clipboard()->text(), w->TableText());
        SetDecimalSeparator('.');
    }

    // A = B: every integral is zero, as is I*; no order from zero differences.
    void equalEnds() {
        TConvergenceForm* w = Converge("5", "5", "2");
        QVERIFY(w);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(w->Rows().size(), size_t(10));
        QVERIFY(w->Reference() && w->Reference()->value == 0);
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(Cell(w, k, 1), QStringLiteral("0.0000000"));
            QCOMPARE(Cell(w, k, 5), QString());
            QVERIFY(*w->Rows()[size_t(k)].trueError == 0);
        }
        CheckIntegrals(w, 5, 5);
        QCOMPARE(Plot(w)->graph(kProgramLine)->dataCount(), 0);
    }

    // [-1, 3] holds the pole: no I* and no true error, said in the window.
    // For M = 2 the first midpoint is 0: that row shows the fault as the
    // error box would, the rows after it go on.
    void intervalHoldingZero() {
        TConvergenceForm* w = Converge("-1", "3", "2");
        QVERIFY(w);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QVERIFY(!w->Reference());
        QVERIFY(Reference(w).contains(QStringLiteral("содержит 0")));
        QVERIFY(!Reference(w).contains(QStringLiteral("I* =")));
        QVERIFY(Table(w)->isColumnHidden(6));
        QCOMPARE(w->Rows().size(), size_t(10));
        QCOMPARE(Cell(w, 0, 1), QStringLiteral("Floating point division by zero."));
        QVERIFY(!w->Rows()[0].integral);
        for (size_t k = 1; k < 10; ++k) {
            QVERIFY(w->Rows()[k].integral);
            QVERIFY(!w->Rows()[k].trueError);
        }
        QVERIFY(!w->Rows()[1].difference);  // the row before faulted
        QVERIFY(w->Rows()[2].difference);
        CheckIntegrals(w, -1, 3);
        CheckRichardson(w, -1, 3);
        QVERIFY(Table(w)->isColumnHidden(8));
        QVERIFY(!Plot(w)->graph(kRichardsonLine)->visible());
        QCOMPARE(Plot(w)->graph(kProgramLine)->dataCount(), 0);
        QVERIFY(w->TableText().split(u'\n')[1].startsWith(QStringLiteral("2\tFloating point division by zero.\t")));
    }

    // Long intervals far from 0: I* within its tolerance gives the true
    // error against the independent value (mpmath, 50 digits); one that is
    // not shows none, and says why.
    void referenceFarFromZero_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<bool>("converges");
        QTest::addColumn<double>("exact");
        // The header writes the ends as typed and counts grouped.
        QTest::addColumn<QString>("header");
        QTest::newRow("[-1e4, -1]") << "-10000" << true << 1.0424482019892518957 << "A = -10000; B = -1; M = 100";
        QTest::newRow("[-1e6, -1]") << "-1000000" << false << -0.28471657305669995382
                                    << "A = -1000000; B = -1; M = 100";
    }
    void referenceFarFromZero() {
        QFETCH(QString, a);
        QFETCH(bool, converges);
        QFETCH(double, exact);
        QFETCH(QString, header);
        TConvergenceForm* w = Converge(a, "-1", "100");
        QVERIFY(w);
        QCOMPARE(Reference(w).section(u'\n', 0, 0), header);
        const QString intervals = CountText(uint64_t(w->Reference()->intervals));
        QVERIFY2(Reference(w).contains(QStringLiteral("отрезков: ") + intervals), qPrintable(Reference(w)));
        QVERIFY(intervals.contains(QChar(0xA0)));
        QCOMPARE(rec->boxes.size(), size_t(0));
        QVERIFY(w->Reference());
        QCOMPARE(w->Reference()->converged, converges);
        QCOMPARE(Table(w)->isColumnHidden(6), !converges);
        QCOMPARE(Reference(w).contains(QStringLiteral("не достигнута")), !converges);
        QCOMPARE(Plot(w)->graph(kProgramLine)->visible(), converges);
        QCOMPARE(Table(w)->isColumnHidden(8), !converges);
        QCOMPARE(Plot(w)->graph(kRichardsonLine)->visible(), converges);
        CheckRichardson(w, StrToFloat(a.toStdString()), -1);
        const QStringList lines = w->TableText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 11);
        for (size_t k = 0; k < w->Rows().size(); ++k) {
            const ConvergenceRow& row = w->Rows()[k];
            QVERIFY(row.integral);
            QCOMPARE(bool(row.trueError), converges);
            QCOMPARE(lines[int(k) + 1].split(u'\t')[kProgramColumn + 4].isEmpty(), !converges);
            if (!converges) continue;
            QVERIFY(fabsl(w->Reference()->value - Extended(exact)) < 1e-15L);
            QCOMPARE(Cell(w, int(k), 6), QString::fromStdString(RoundedText(*row.integral - Extended(exact), 3)));
        }
    }

    // e^x overflows just below B: only the last row's outer node lies beyond.
    void oneRowFaults() {
        TConvergenceForm* w = Converge("11350", "11356.5244", "2");
        QVERIFY(w);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(w->Rows().size(), size_t(10));
        for (size_t k = 0; k < 9; ++k) QVERIFY2(w->Rows()[k].integral, qPrintable(QString::number(w->Rows()[k].M)));
        QVERIFY(!w->Rows()[9].integral);
        QCOMPARE(Cell(w, 9, 1), QStringLiteral("Floating point overflow."));
        CheckIntegrals(w, 11350, StrToFloat("11356.5244"));
        CheckRichardson(w, 11350, StrToFloat("11356.5244"));
        // The command says the same for that M.
        fx->Edit(4)->setText(QStringLiteral("1024"));
        fx->Button("Button2")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Floating point overflow."));
    }

    // The fields are read as the Integral command reads them.
    void fieldsAsTheIntegralCommandReadsThem_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty M") << "4" << "" << kFields;
        QTest::newRow("M = 1") << "4" << "1" << kSteps;
        QTest::newRow("A not a number") << "4,5,"
                                        << "100" << QStringLiteral("'4,5,' is not a valid floating point value.");
    }
    void fieldsAsTheIntegralCommandReadsThem() {
        QFETCH(QString, a);
        QFETCH(QString, m);
        QFETCH(QString, box);
        QVERIFY(!Converge(a, "7", m));
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, box);
        // n plays no part.
        rec->boxes.clear();
        fx->Edit(3)->clear();
        fx->Edit(4)->setText("2");
        fx->Edit(1)->setText("4");
        Item()->trigger();
        QVERIFY(ConvergenceWindow());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // Esc closes the window wherever its focus is, as "Закрыть" does.
    void escAndCloseButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("click");
        QTest::newRow("Esc in the table") << "Table" << false;
        QTest::newRow("Esc on the copy button") << "CopyButton" << false;
        QTest::newRow("Esc on Закрыть") << "CloseWindowButton" << false;
        QTest::newRow("a click on Закрыть") << "CloseWindowButton" << true;
    }
    void escAndCloseButton() {
        QFETCH(QString, focus);
        QFETCH(bool, click);
        // No progress box: as it closes it gives the main window the focus
        // back, which would race the activation below.
        BackgroundWork::SetDelay(60000);
        QPointer<TConvergenceForm> w = Converge("4", "7", "100");
        QVERIFY(w);
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("CloseWindowButton"))->text(), QStringLiteral("Закрыть"));
        CloseStudyWindow(w, focus, click);
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY(!w);  // closed for good
        QVERIFY(fx->form->isVisible());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // Cancel keeps the rows done; closing the window while it works stops it too.
    void cancelAndClose() {
        BackgroundWork::SetDelay(0);
        TConvergenceForm* seen = nullptr;
        During cancel([&] {
            seen = ConvergenceWindow();
            QProgressDialog* box = ProgressBox();
            if (!seen || !box || Table(seen)->rowCount() < 1) return false;
            box->findChild<QPushButton*>()->click();
            return true;
        });
        TConvergenceForm* w = Converge("4", "7", QString::number(1 << 20));
        QVERIFY(cancel.done);
        QCOMPARE(w, seen);
        QVERIFY(w->Rows().size() >= 1 && w->Rows().size() < 10);
        QCOMPARE(Table(w)->rowCount(), int(w->Rows().size()));
        QVERIFY(w->findChild<QLabel*>(QStringLiteral("StatusLabel"))->text().startsWith(QStringLiteral("Прервано")));
        QVERIFY(SameBits(*w->Rows()[0].integral, GaussIntegral(1 << 20, SourceFunc, 4, 7)));
        QCOMPARE(rec->boxes.size(), size_t(0));
        w->close();
        QTRY_VERIFY(!ConvergenceWindow());

        QPointer<TConvergenceForm> closing;
        During close([&] {
            TConvergenceForm* open = ConvergenceWindow();
            if (!open || Table(open)->rowCount() < 1) return false;
            closing = open;
            open->close();
            return true;
        });
        Converge("4", "7", QString::number(1 << 20));
        QVERIFY(close.done);
        QTRY_VERIFY(!closing);
        QCOMPARE(rec->boxes.size(), size_t(0));
    }
};

UI_TEST_MAIN(ConvergenceTest)
#include "ConvergenceTest.moc"
