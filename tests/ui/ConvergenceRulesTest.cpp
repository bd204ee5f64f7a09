// The rules of the convergence window side by side: each on the window's M,
// the buttons that choose the table's rule, the chart's lines, the copied
// table's columns, and where each rule meets f's pole.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <qcustomplot.h>

#include <cmath>

#include "ConvergenceWindow.h"
#include "function/SourceFunc.h"
#include "numerics/Rules.h"
#include "platform/TextConvert.h"
#include "UiTest.h"

class ConvergenceRulesTest : public WindowTest {
    Q_OBJECT
private:
    TConvergenceForm* Converge(const QString& a, const QString& b, const QString& m) { return ::Converge(*fx, a, b, m); }

private slots:
    void init() {
        QVERIFY(WindowTest::OpenWindow());
        SetDecimalSeparator('.');
    }
    void cleanup() { CloseWindow(); }

    // The five rules on the same M: the buttons name them, show the
    // program's first and switch the table, its Runge and Richardson
    // columns to the order of the rule chosen; the chart has every rule's
    // true error; the copied header names every rule.
    void rulesSideBySide() {
        const QuadratureRule* rules[] = {&kMidpointRule, &kTrapezoidRule, &kSimpsonRule, &kGauss2Rule, &kGauss3Rule};
        const QStringList names{QStringLiteral("средних прямоугольников"), QStringLiteral("трапеций"),
                                QStringLiteral("Симпсона"), QStringLiteral("Гаусса, 2 точки"),
                                QStringLiteral("Гаусса, 3 точки")};
        TConvergenceForm* w = Converge("4", "7", "100");
        QVERIFY(w);
        QCOMPARE(TConvergenceForm::RuleCount(), 5);
        QRadioButton* buttons[5];
        for (int r = 0; r < 5; ++r) {
            buttons[r] = w->findChild<QRadioButton*>(QStringLiteral("RuleButton%1").arg(r));
            QVERIFY(buttons[r]);
            QCOMPARE(buttons[r]->text(), names[r]);
            QCOMPARE(buttons[r]->isChecked(), r == 4);
        }
        // Each rule's integrals are its own, on the window's M, bit for bit;
        // the first orders are the rules' own.
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(w->Rows(r).size(), size_t(10));
            for (const ConvergenceRow& row : w->Rows(r))
                QVERIFY(row.integral && SameBits(*row.integral, RuleIntegral(*rules[r], row.M, SourceFunc, 4, 7)));
            if (r < 4) QCOMPARE(std::lround(double(*w->Rows(r)[2].order)), long(rules[r]->order));
            QCOMPARE(Plot(w)->graph(r)->dataCount(), 10);
            QVERIFY(Plot(w)->graph(r)->name().endsWith(names[r]));
        }
        // From the keyboard: Tab from the copy button to the rule shown,
        // the arrows to Simpson's rule.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* copy = w->findChild<QPushButton*>(QStringLiteral("CopyButton"));
        copy->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(copy));
        QTest::keyClick(copy, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(buttons[4]));
        QTest::keyClick(buttons[4], Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(buttons[2]->isChecked());
        QCOMPARE(&w->Rows(), &w->Rows(2));
        QCOMPARE(Table(w)->rowCount(), 10);
        for (int k = 0; k < 10; ++k)
            QVERIFY(SameBits(StrToFloat(Cell(w, k, 2).toStdString()), *w->Rows(2)[size_t(k)].integral));
        const ConvergenceRow& second = w->Rows(2)[1];
        QVERIFY(SameBits(*second.runge, *second.difference / 15));
        QVERIFY(SameBits(StrToFloat(Cell(w, 1, 7).toStdString()), *second.integral + *second.runge));
        QVERIFY(Table(w)->horizontalHeaderItem(4)->toolTip().contains(QStringLiteral("/ 15")));
        QCOMPARE(Plot(w)->graph(kRungeLine)->dataCount(), 9);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QCOMPARE(&w->Rows(), &w->Rows(0));
        QVERIFY(SameBits(StrToFloat(Cell(w, 9, 2).toStdString()), *w->Rows(0)[9].integral));
        QVERIFY(Table(w)->horizontalHeaderItem(4)->toolTip().contains(QStringLiteral("/ 3")));
        // The copy has every rule whichever is chosen, each rule's columns
        // named with it, its integral first.
        const QStringList lines = w->TableText().split(u'\n', Qt::SkipEmptyParts);
        const QStringList header = lines[0].split(u'\t');
        QCOMPARE(header.size(), 1 + 5 * kRuleColumns);
        for (int r = 0; r < 5; ++r) {
            const int c = 1 + r * kRuleColumns;
            QCOMPARE(header[c], QStringLiteral("Интеграл полностью (формула ") + names[r] + u')');
            for (int i = 0; i < kRuleColumns; ++i) QVERIFY(header[c + i].endsWith(names[r] + u')'));
            for (int k = 0; k < 10; ++k)
                QVERIFY(SameBits(StrToFloat(lines[k + 1].split(u'\t')[c].toStdString()), *w->Rows(r)[size_t(k)].integral));
        }
    }

    // f's pole at A = 0: the trapezoid and Simpson's rule evaluate there
    // and fault on every row, the others never reach it; each row shows its
    // rule's fault, the copy too.
    void poleAtAnEnd() {
        TConvergenceForm* w = Converge("0", "1", "2");
        QVERIFY(w);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QVERIFY(Reference(w).contains(QStringLiteral("содержит 0")));
        for (int r = 0; r < 5; ++r) {
            const bool atEnds = r == 1 || r == 2;
            for (const ConvergenceRow& row : w->Rows(r)) {
                QCOMPARE(bool(row.integral), !atEnds);
                if (atEnds) QCOMPARE(QString::fromStdString(row.fault), QStringLiteral("Floating point division by zero."));
            }
        }
        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RuleButton1")), Qt::LeftButton);
        QCOMPARE(Cell(w, 0, 1), QStringLiteral("Floating point division by zero."));
        QCOMPARE(Table(w)->columnSpan(0, 1), 8);
        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RuleButton0")), Qt::LeftButton);
        QVERIFY(!Cell(w, 0, 2).isEmpty());
        QCOMPARE(Table(w)->columnSpan(0, 1), 1);
        const QStringList cells = w->TableText().split(u'\n')[1].split(u'\t');
        QCOMPARE(cells[1 + kRuleColumns], QStringLiteral("Floating point division by zero."));
        QVERIFY(SameBits(StrToFloat(cells[1].toStdString()), *w->Rows(0)[0].integral));
    }

};

UI_TEST_MAIN(ConvergenceRulesTest)
#include "ConvergenceRulesTest.moc"
