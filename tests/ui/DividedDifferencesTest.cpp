// The window "Разделённые разности": opened from the chart menu, the table
// of the last built nodes against the numerics' own, the true digits that
// follow the values, the Chebyshev nodes' table, the copy read back, the
// note where a step faulted, cells with no value in 256 bits, and closing
// by Esc and "Закрыть".
#include <QCheckBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "numerics/PreciseNewton.h"
#include "platform/DigitsDelegate.h"
#include "platform/TextConvert.h"
#include "ui/DividedDifferences.h"
#include "function/SourceFunc.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

Extended Read(const QString& text) { return StrToFloat(text.toStdString()); }

// The count a cell shows: its true digits, none where it has no count.
int CountOf(const QTableWidgetItem* item) {
    const QVariant count = item ? item->data(DigitsDelegate::kTrueDigitsRole) : QVariant();
    return count.isValid() ? count.toInt() : -1;
}

// What the window should count: the numerics' true digits, no more than
// the 19 an extended holds.
int Expected(const TrueDigitsTable& digits, int k, int i) { return std::min(digits.columns[size_t(k)][size_t(i)], 19); }


// The window's controls, by the names its form gives them.
QTableWidget* Table(const QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("Table")); }
QLabel* NoteLabel(const QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("NoteLabel")); }
QCheckBox* ChebyshevBox(const QWidget* w) { return w->findChild<QCheckBox*>(QStringLiteral("ChebyshevBox")); }

}  // namespace

class DividedDifferencesTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(OpenWindow());
        SetDecimalSeparator('.');
    }
    void cleanup() {
        delete fx->form->DividedDifferences;
        fx->form->DividedDifferences = nullptr;
        CloseWindow();
    }

    // Before any Approximate there are no nodes, and the window says so.
    void noNodesYet() {
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QVERIFY(w && w->isVisible());
        QCOMPARE(Table(w)->rowCount(), 0);
        QVERIFY(NoteLabel(w)->text().contains(QStringLiteral("Аппроксимировать")));
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // The nodes of the last Approximate, not the fields as they are now; every
    // cell reads back to the numerics' entry, the top row to the coefficients.
    void tableOfTheLastNodes_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("n");
        QTest::newRow("defaults") << "4" << "7" << 6;
        QTest::newRow("50 nodes") << "4" << "7" << 50;
        QTest::newRow("two nodes, negative") << "-3" << "-0,5" << 2;
    }
    void tableOfTheLastNodes() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, n);
        SetDecimalSeparator(',');
        fx->SetFields(a, b, QString::number(n), QStringLiteral("100"));
        fx->Button("Button1")->click();
        fx->Edit(3)->setText(QStringLiteral("9"));  // not read by the window
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QVERIFY(w && w->isVisible());
        QCOMPARE(rec->boxes.size(), size_t(0));
        TNodeArray X{}, Y{};
        MakeNodes(SourceFunc, Read(a), Read(b), n, X, Y);
        const DividedDifferenceTable expected = DividedDifferences(X, Y, n);
        QCOMPARE(Table(w)->rowCount(), n);
        QCOMPARE(Table(w)->columnCount(), n + 2);
        QCOMPARE(Table(w)->horizontalHeaderItem(0)->text(), QStringLiteral("i"));
        QCOMPARE(Table(w)->horizontalHeaderItem(3)->text(), QStringLiteral("Порядок 1"));
        for (int i = 0; i < n; ++i) {
            QCOMPARE(Table(w)->item(i, 0)->text(), QString::number(i));
            QVERIFY(SameBits(Read(Table(w)->item(i, 1)->text()), X[size_t(i)]));
            QVERIFY(SameBits(Read(Table(w)->item(i, 2)->text()), Y[size_t(i)]));
            for (int k = 0; k < n; ++k) {
                const QTableWidgetItem* item = Table(w)->item(i, 2 + k);
                if (i + k >= n) {
                    QVERIFY(!item || item->text().isEmpty());
                    continue;
                }
                QVERIFY2(SameBits(Read(item->text()), expected.columns[size_t(k)][size_t(i)]),
                         qPrintable(QStringLiteral("%1, %2").arg(i).arg(k)));
            }
        }
        QVERIFY(!NoteLabel(w)->text().contains(QStringLiteral("Floating")));

        // The copy: the header, then i, x, f(x) and the differences, each
        // with its count of true digits, with the regional separator; Ctrl+C
        // in the table gives the same.
        QTRY_VERIFY(!w->Digits().columns.empty());
        w->CopyTable();
        const QByteArray copied = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
        QList<QByteArray> rows = copied.split('\n');
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.size(), n + 1);
        const QList<QByteArray> header = rows[0].split('\t');
        QCOMPARE(header.size(), 2 * n + 2);
        QCOMPARE(header[2], QByteArray("f(x_i)"));
        QCOMPARE(QString::fromUtf8(header[3]), QStringLiteral("f(x_i), верных цифр"));
        QCOMPARE(QString::fromUtf8(header[2 * n + 1]), QStringLiteral("Порядок %1, верных цифр").arg(n - 1));
        for (int i = 0; i < n; ++i) {
            const QList<QByteArray> cells = rows[i + 1].split('\t');
            QCOMPARE(cells.size(), 2 * (n - i) + 2);
            QCOMPARE(cells[0], QByteArray::number(i));
            QVERIFY(SameBits(Read(QString::fromUtf8(cells[1])), X[size_t(i)]));
            for (int k = 0; i + k < n; ++k) {
                QVERIFY(SameBits(Read(QString::fromUtf8(cells[2 + 2 * k])), expected.columns[size_t(k)][size_t(i)]));
                QCOMPARE(cells[3 + 2 * k], QByteArray::number(CountOf(Table(w)->item(i, 2 + k))));
            }
        }
        if (n > 2) QVERIFY(copied.contains(','));
        QApplication::clipboard()->clear();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Table(w)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Table(w)));
        QTest::keyClick(Table(w), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), copied);
        SetDecimalSeparator('.');
    }

    // On [4, 7] with 50 nodes: the values show at once, their true digits
    // once the event loop is back. They are the numerics' count, shown in
    // each cell's tip, and fall with the order, from all but the last digit
    // or two of f(x_i) to none from order 18 on.
    void trueDigitsFollowTheValues() {
        fx->SetFields("4", "7", "50", "100");
        fx->Button("Button1")->click();
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QVERIFY(w && w->isVisible());
        QVERIFY(!Table(w)->item(0, 2)->text().isEmpty());
        QVERIFY(!Table(w)->item(0, 51)->text().isEmpty());
        QVERIFY(w->Digits().columns.empty());
        QCOMPARE(CountOf(Table(w)->item(0, 2)), -1);
        QVERIFY(!w->TableText().split('\n')[1].split('\t')[3].size());
        QTRY_VERIFY(!w->Digits().columns.empty());
        QCOMPARE(rec->boxes.size(), size_t(0));

        TNodeArray X{}, Y{};
        MakeNodes(SourceFunc, 4, 7, 50, X, Y);
        const TrueDigitsTable digits = TrueDigits(ProgramFunction().PreciseEvaluation(), X, DividedDifferences(X, Y, 50));
        for (int k = 0; k < 50; ++k)
            for (int i = 0; i + k < 50; ++i) {
                const QTableWidgetItem* item = Table(w)->item(i, 2 + k);
                QCOMPARE(CountOf(item), Expected(digits, k, i));
            }
        QCOMPARE(Table(w)->item(0, 2 + 5)->toolTip(),
                 QStringLiteral("Верных цифр: %1").arg(CountOf(Table(w)->item(0, 2 + 5))));
        for (int i = 0; i < 50; ++i) QVERIFY(CountOf(Table(w)->item(i, 2)) >= 17);
        QVERIFY(CountOf(Table(w)->item(0, 2 + 5)) >= 11);
        QVERIFY(CountOf(Table(w)->item(0, 2 + 10)) <= 9);
        for (int k = 18; k < 50; ++k) QCOMPARE(CountOf(Table(w)->item(0, 2 + k)), 0);
        QVERIFY(NoteLabel(w)->text().contains(QStringLiteral("256 битах")));
        // The window paints the noise apart without trouble.
        Table(w)->viewport()->repaint();
    }

    // The box shows the Chebyshev nodes' table of the same command, its
    // digits following again; unchecked, the equally spaced nodes' again.
    void chebyshevNodes() {
        fx->SetFields("4", "7", "8", "100");
        fx->Button("Button1")->click();
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QTRY_VERIFY(!w->Digits().columns.empty());
        QCOMPARE(ChebyshevBox(w)->text(), QStringLiteral("Узлы Чебышёва"));
        ChebyshevBox(w)->click();
        TNodeArray X{}, Y{};
        MakeChebyshevNodes(SourceFunc, 4, 7, 8, X, Y);
        const DividedDifferenceTable expected = DividedDifferences(X, Y, 8);
        QCOMPARE(Table(w)->rowCount(), 8);
        for (int i = 0; i < 8; ++i) {
            QVERIFY(SameBits(Read(Table(w)->item(i, 1)->text()), X[size_t(i)]));
            QVERIFY(SameBits(Read(Table(w)->item(i, 2)->text()), Y[size_t(i)]));
        }
        QVERIFY(SameBits(Read(Table(w)->item(0, 9)->text()), expected.columns[7][0]));
        QVERIFY(NoteLabel(w)->text().contains(QStringLiteral("узлы Чебышёва")));
        QVERIFY(w->Digits().columns.empty());
        QTRY_VERIFY(!w->Digits().columns.empty());
        const TrueDigitsTable digits = TrueDigits(ProgramFunction().PreciseEvaluation(), X, expected);
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i + k < 8; ++i) {
                const QTableWidgetItem* item = Table(w)->item(i, 2 + k);
                QCOMPARE(CountOf(item), Expected(digits, k, i));
            }
        QVERIFY(w->TableText().contains(QStringLiteral("верных цифр").toUtf8()));

        ChebyshevBox(w)->click();
        TNodeArray Xe{}, Ye{};
        MakeNodes(SourceFunc, 4, 7, 8, Xe, Ye);
        for (int i = 0; i < 8; ++i) QVERIFY(SameBits(Read(Table(w)->item(i, 1)->text()), Xe[size_t(i)]));
        QTRY_VERIFY(!w->Digits().columns.empty());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // The program's f on an interval holding its pole: the samples fault
    // at 0, the nodes do not, and the table and its digits come as always,
    // for Chebyshev's nodes too. A formula with no value in 256 bits at a
    // node it has one for in 80 (the typed 0.1 is a little below the
    // extended 0.1): that cell and the differences made from it have no
    // count, and the others theirs.
    void noValueInManyBits() {
        fx->SetFields("-1", "1", "4", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QTRY_VERIFY(!w->Digits().columns.empty());
        for (int k = 0; k < 4; ++k) QVERIFY(CountOf(Table(w)->item(0, 2 + k)) >= 0);
        ChebyshevBox(w)->click();
        QTRY_VERIFY(!w->Digits().columns.empty());
        for (int k = 0; k < 4; ++k) QVERIFY(CountOf(Table(w)->item(0, 2 + k)) >= 0);
        ChebyshevBox(w)->click();

        auto formula = Formula::Parse("sqrt(0.1-x)", false);
        fx->form->Function = FormulaFunction(std::get<Formula>(std::move(formula)));
        fx->SetFields("0.1", "-0.9", "4", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        Open();
        QCOMPARE(Table(w)->item(0, 2)->text(), QStringLiteral("0"));
        QTRY_VERIFY(!w->Digits().columns.empty());
        for (int k = 0; k < 4; ++k) QCOMPARE(CountOf(Table(w)->item(0, 2 + k)), -1);
        for (int i = 1; i < 4; ++i) QVERIFY(CountOf(Table(w)->item(i, 2)) >= 17);
        QVERIFY(CountOf(Table(w)->item(1, 3)) >= 10);
        const QList<QByteArray> row = w->TableText().split('\n')[1].split('\t');
        QCOMPARE(row[2], QByteArray("0"));
        QCOMPARE(row[3], QByteArray());
        Table(w)->viewport()->repaint();
        QCOMPARE(rec->boxes.size(), size_t(1));
        fx->form->Function = ProgramFunction();
    }

    // f has a value at both ends of [-1, 1] but none at ±0.707, the two
    // Chebyshev nodes: their table says why it is not there, and the box
    // unchecked gives the equally spaced nodes' table back.
    void chebyshevNodesThatFault() {
        auto formula = Formula::Parse("sqrt(x^2-0.6)", false);
        fx->form->Function = FormulaFunction(std::get<Formula>(std::move(formula)));
        fx->SetFields("-1", "1", "2", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));  // a sample inside
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QCOMPARE(Table(w)->rowCount(), 2);
        ChebyshevBox(w)->click();
        QCOMPARE(Table(w)->rowCount(), 0);
        QCOMPARE(NoteLabel(w)->text(), QStringLiteral("Узлы Чебышёва не построены: Invalid floating point operation."));
        QVERIFY(w->TableText().isEmpty());
        ChebyshevBox(w)->click();
        QCOMPARE(Table(w)->rowCount(), 2);
        QTRY_VERIFY(!w->Digits().columns.empty());
        QCOMPARE(rec->boxes.size(), size_t(1));
        fx->form->Function = ProgramFunction();
    }

    // A = B: the nodes are built, then the polynomial's first step is 0/0.
    // The table says where, as the error box words it, and goes no further.
    void noteWhereAStepFaulted() {
        fx->SetFields("5", "5", "4", "100");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Invalid floating point operation."));
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QVERIFY(w && w->isVisible());
        QVERIFY(w->Differences().fault);
        QCOMPARE(Table(w)->rowCount(), 4);
        QCOMPARE(Table(w)->item(0, 3)->text(), QStringLiteral("Invalid floating point operation."));
        for (int i = 1; i < 3; ++i) QVERIFY(!Table(w)->item(i, 3) || Table(w)->item(i, 3)->text().isEmpty());
        for (int i = 0; i < 4; ++i) QVERIFY(SameBits(Read(Table(w)->item(i, 2)->text()), SourceFunc(5)));
        QVERIFY(NoteLabel(w)->text().contains(
            QStringLiteral("Шаг в строке 0, порядок 1: Invalid floating point operation.")));
        const QList<QByteArray> rows = w->TableText().split('\n');
        QVERIFY(rows[1].endsWith("\tInvalid floating point operation."));
        QVERIFY(w->TableText().contains(QStringLiteral("Шаг в строке 0, порядок 1").toUtf8()));
        QCOMPARE(rec->boxes.size(), size_t(1));
    }

    // "Закрыть" and Esc close it; it opens again from the menu.
    void escAndCloseButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("click");
        QTest::newRow("Esc in the table") << "Table" << false;
        QTest::newRow("Esc on the copy button") << "CopyButton" << false;
        QTest::newRow("a click on Закрыть") << "CloseWindowButton" << true;
    }
    void escAndCloseButton() {
        QFETCH(QString, focus);
        QFETCH(bool, click);
        Open();
        TDividedDifferences* w = fx->form->DividedDifferences;
        QVERIFY(w && w->isVisible());
        auto* close = w->findChild<QPushButton*>(QStringLiteral("CloseWindowButton"));
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        for (const char* name : {"Table", "CopyButton", "CloseWindowButton"})
            QVERIFY2(!w->findChild<QWidget*>(name)->accessibleName().isEmpty(), name);
        CloseStudyWindow(w, focus, click);
        if (QTest::currentTestFailed()) return;
        QVERIFY(fx->form->isVisible());
        QCOMPARE(rec->boxes.size(), size_t(0));
        Open();
        QVERIFY(w->isVisible());
    }

private:
    void Open() { fx->Chart1()->MenuItem(QStringLiteral("Разделённые разности…"))->trigger(); }
};

UI_TEST_MAIN(DividedDifferencesTest)
#include "DividedDifferencesTest.moc"
