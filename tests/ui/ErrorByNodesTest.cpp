// The window "Погрешность по числу узлов": opened from the chart menu, every
// n against the program's own routine, a faulting n in the table, the line
// in 256 bits that follows, the copied table read back, and the fields read
// as Approximate reads them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>
#include <bit>
#include <charconv>

#include "numerics/Approximation.h"
#include "numerics/Chebyshev.h"
#include "numerics/PreciseNewton.h"
#include "function/StudiedFunction.h"
#include "ui/ErrorByNodes.h"
#include "function/SourceFunc.h"
#include "platform/KeptInput.h"
#include "platform/TextConvert.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {


bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The largest error through the n Chebyshev nodes, step by step.
LargestError ChebyshevError(Extended A, Extended B, int n, int M) {
    TNodeArray X{}, Y{};
    MakeChebyshevNodes(SourceFunc, A, B, n, X, Y);
    return MaxSampleError(SourceFunc, A, B, n, M, X, Y);
}


// The window's controls, by the names its form gives them.
QTableWidget* Table(const QWidget* w) { return w->findChild<QTableWidget*>(QStringLiteral("Table")); }
Chart* Chart1(const QWidget* w) { return w->findChild<Chart*>(QStringLiteral("Chart1")); }

}  // namespace

class ErrorByNodesTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        delete fx->form->ErrorByNodes;
        fx->form->ErrorByNodes = nullptr;
        CloseWindow();
    }

    // A = -1, B = 48: only n = 50 puts a node on 0.
    void everyNAndOneFault() {
        const char old = DecimalSeparator();
        SetDecimalSeparator(',');
        BackgroundWork::SetDelay(0);
        fx->SetFields("-1", "48", "6", "100");
        Open();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(Table(w)->rowCount(), 49);
        QCOMPARE(w->Series1->Count(), size_t(48));
        for (int n = 2; n <= 49; ++n) {
            const LargestError e = MaxSampleError(SourceFunc, -1, 48, n, 100);
            QCOMPARE(w->Series1->X(size_t(n - 2)), double(n));
            QVERIFY(Same(w->Series1->Y(size_t(n - 2)), e.value));
            QCOMPARE(Table(w)->item(n - 2, 0)->text(), QString::number(n));
            QCOMPARE(Table(w)->item(n - 2, 1)->text(), ErrorLine::ErrorText(e.value));
            QCOMPARE(Table(w)->item(n - 2, 2)->text(), ErrorLine::XText(e.x));
        }
        QCOMPARE(Table(w)->item(48, 1)->text(), QStringLiteral("Floating point division by zero."));
        QCOMPARE(Table(w)->item(48, 2)->text(), QString());
        QCOMPARE(Chart1(w)->yAxis2->label(), QStringLiteral("Наибольшая |f − P|"));
        // No Chebyshev node falls on 0: every n has its point.
        QCOMPARE(w->Series2->Count(), size_t(49));
        for (int n = 2; n <= 50; ++n) {
            const LargestError e = ChebyshevError(-1, 48, n, 100);
            QCOMPARE(w->Series2->X(size_t(n - 2)), double(n));
            QVERIFY(Same(w->Series2->Y(size_t(n - 2)), e.value));
            QCOMPARE(Table(w)->item(n - 2, 3)->text(), ErrorLine::ErrorText(e.value));
            QCOMPARE(Table(w)->item(n - 2, 4)->text(), ErrorLine::XText(e.x));
        }
        // The fields' n is marked.
        QCOMPARE(w->FieldN->Count(), size_t(1));
        QCOMPARE(w->FieldN->At(0).x, 6.0);
        QCOMPARE(w->FieldN->At(0).y, w->Series1->Y(4));

        // The copied table: a header, then n, the error and its x, which
        // read back bit for bit.
        w->CopyTable();
        QList<QByteArray> rows = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")).split('\n');
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.takeFirst(),
                 QStringLiteral("n\tНаибольшая |f − P|\tx\tУзлы Чебышёва: наибольшая |f − P|\tx (Чебышёв)\t"
                                "f и P в 256 битах: наибольшая |f − P|").toUtf8());
        QCOMPARE(rows.size(), 49);
        for (int n = 2; n <= 49; ++n) {
            const QList<QByteArray> cells = rows[n - 2].split('\t');
            QCOMPARE(cells.size(), 6);
            QCOMPARE(cells[0], QByteArray::number(n));
            const LargestError e = MaxSampleError(SourceFunc, -1, 48, n, 100);
            double value = 0, x = 0;
            QVERIFY(ParseNumber(cells[1], value) && Same(value, e.value));
            QVERIFY(ParseNumber(cells[2], x) && Same(x, e.x));
        }
        for (int n = 2; n <= 50; ++n) {
            const QList<QByteArray> cells = rows[n - 2].split('\t');
            const LargestError e = ChebyshevError(-1, 48, n, 100);
            double value = 0, x = 0;
            QVERIFY(ParseNumber(cells[3], value) && Same(value, e.value));
            QVERIFY(ParseNumber(cells[4], x) && Same(x, e.x));
        }
        QVERIFY(rows[48].startsWith(QStringLiteral("50\tFloating point division by zero.\t\t").toUtf8()));

        // The line in 256 bits follows: n = 50 has a node on the pole and
        // no point, the others theirs.
        QCOMPARE(w->Series3->Count(), size_t(0));
        QTRY_COMPARE(w->Series3->Count(), size_t(48));
        QCOMPARE(w->Series3->X(47), 49.0);
        QCOMPARE(Table(w)->item(48, 5)->text(), QString());
        QVERIFY(!Table(w)->item(47, 5)->text().isEmpty());
        QCOMPARE(rec->boxes.size(), size_t(0));
        SetDecimalSeparator(old);
    }

    // On [4, 7] the model's error turns at some 25 nodes where rounding
    // takes over; the line in 256 bits, which follows the model's values,
    // goes on falling: at few nodes the two agree, at many it is far below.
    void preciseLineFollows() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "6", "100");
        Open();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QCOMPARE(w->Series1->Count(), size_t(49));
        QCOMPARE(w->Series3->Count(), size_t(0));
        QCOMPARE(Table(w)->item(0, 5)->text(), QString());
        QTRY_COMPARE(w->Series3->Count(), size_t(49));
        QCOMPARE(rec->boxes.size(), size_t(0));
        const auto precise = PreciseSampleErrors(ProgramFunction().PreciseEvaluation(), 4, 7, 2, 50, 100);
        for (int n = 2; n <= 50; ++n) {
            const size_t row = size_t(n - 2);
            QCOMPARE(w->Series3->X(row), double(n));
            QVERIFY(Same(w->Series3->Y(row), precise[row]->value));
            QCOMPARE(Table(w)->item(n - 2, 5)->text(), ErrorLine::ErrorText(precise[row]->value));
            if (n <= 8) QVERIFY(std::abs(w->Series3->Y(row) / w->Series1->Y(row) - 1) < 1e-6);
            if (n >= 30) QVERIFY(w->Series3->Y(row) < w->Series1->Y(row) / 1000);
        }
        const QList<QByteArray> rows = w->TableText().split('\n');
        for (int n = 2; n <= 50; ++n) {
            double value = 0;
            QVERIFY(ParseNumber(rows[n - 1].split('\t')[5], value) && Same(value, precise[size_t(n - 2)]->value));
        }
    }

    // The line in 256 bits has a progress box of its own; its Cancel stops
    // that line alone, the model's values kept, with no message.
    void cancelThePreciseLine() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "6", "20000");
        bool cancelled = false;
        During cancel([&] {
            QProgressDialog* box = ProgressBox();
            if (!box || !box->labelText().contains(QStringLiteral("256 битах"))) return false;
            QTest::keyClick(box, Qt::Key_Escape);
            cancelled = true;
            return true;
        });
        Open();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QCOMPARE(w->Series1->Count(), size_t(49));
        QTRY_VERIFY(cancelled);
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(w->Series1->Count(), size_t(49));
        QCOMPARE(w->Series2->Count(), size_t(49));
        QCOMPARE(w->Series3->Count(), size_t(0));
        QVERIFY(!Table(w)->item(48, 1)->text().isEmpty());
        QCOMPARE(Table(w)->item(48, 5)->text(), QString());
    }

    // Every sample set on the pole at 0: no n has a value in either
    // computation, and the window says so without a box.
    void poleAtASample() {
        fx->SetFields("-1", "1", "6", "100");
        Open();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QCOMPARE(w->Series1->Count(), size_t(0));
        QCOMPARE(Table(w)->item(0, 1)->text(), QStringLiteral("Floating point division by zero."));
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QCOMPARE(w->Series3->Count(), size_t(0));
        QCOMPARE(Table(w)->item(0, 5)->text(), QString());
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // The largest error is that of the Approximate command's error line.
    void sameAsTheErrorLine() {
        fx->SetFields("4", "7", "9", "1000");
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (Chart::ItemName(a) == QStringLiteral("Погрешность")) a->trigger();
        fx->Button("Button1")->click();
        const LineSeries& e = *fx->Series(3);
        double max = 0;
        for (size_t i = 0; i < e.Count(); ++i) max = std::max(max, e.Y(i));
        Open();
        QCOMPARE(fx->form->ErrorByNodes->Series1->Y(9 - 2), max);
    }

    // Read and checked as Approximate reads them; n is not checked.
    void fields_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("opens");
        QTest::newRow("n beyond 50") << QStringList{"4", "7", "99", "10"} << QString() << true;
        QTest::newRow("empty n") << QStringList{"4", "7", "", "10"} << kAllFields << false;
        QTest::newRow("M = 1") << QStringList{"4", "7", "6", "1"} << kSteps << false;
        QTest::newRow("bad A") << QStringList{"x", "7", "6", "10"} << "'x' is not a valid floating point value." << false;
        QTest::newRow("bad n") << QStringList{"4", "7", "y", "10"} << "'y' is not a valid integer value." << false;
    }
    void fields() {
        QFETCH(QStringList, fields);
        QFETCH(QString, box);
        QFETCH(bool, opens);
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        Open();
        QCOMPARE(rec->boxes.size(), size_t(box.isEmpty() ? 0 : 1));
        if (!box.isEmpty()) QCOMPARE(rec->boxes[0].text, box);
        QCOMPARE(fx->form->ErrorByNodes != nullptr, opens);
        if (opens) {
            QCOMPARE(fx->form->ErrorByNodes->Series1->Count(), size_t(49));
            QCOMPARE(fx->form->ErrorByNodes->FieldN->Count(), size_t(0));
        }
    }

    // The progress box's Cancel stops it without a message, the n done so
    // far kept.
    void cancelKeepsTheNDone() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "6", "20000000");
        QTimer timer;
        bool cancelled = false;
        connect(&timer, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
                    QTest::keyClick(box, Qt::Key_Escape);
                    cancelled = true;
                    timer.stop();
                }
        });
        timer.start(5);
        Open();
        QVERIFY(cancelled);
        QCOMPARE(rec->boxes.size(), size_t(0));
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QVERIFY(w->Series1->Count() < 49);
        QCOMPARE(Table(w)->item(48, 1)->text(), QString());
    }

    // So many samples that one n takes a while: the progress moves within
    // the first n, and a cancel then stops that n, before any row is done.
    void cancelWithinOneN() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "6", "400000000");
        bool cancelled = false;
        During cancel([&] {
            QProgressDialog* box = ProgressBox();
            if (!box || box->value() == 0) return false;
            QTest::keyClick(box, Qt::Key_Escape);
            cancelled = true;
            return true;
        });
        Open();
        QVERIFY(cancelled);
        QCOMPARE(rec->boxes.size(), size_t(0));
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QCOMPARE(w->Series1->Count(), size_t(0));
        QCOMPARE(w->Series2->Count(), size_t(0));
        for (int column = 1; column <= 4; ++column) QCOMPARE(Table(w)->item(0, column)->text(), QString());
    }

    // "Закрыть" and Esc, wherever the focus is, close the window; it opens
    // again from the menu.
    void escAndCloseButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("click");
        QTest::newRow("Esc in the table") << "Table" << false;
        QTest::newRow("Esc on the chart") << "Chart1" << false;
        QTest::newRow("Esc on the copy button") << "CopyButton" << false;
        QTest::newRow("a click on Закрыть") << "CloseWindowButton" << true;
    }
    void escAndCloseButton() {
        QFETCH(QString, focus);
        QFETCH(bool, click);
        // No progress box: as it closes it gives the main window the focus
        // back, which would race the activation below.
        BackgroundWork::SetDelay(60000);
        fx->SetFields("4", "7", "6", "100");
        Open();
        TErrorByNodes* w = fx->form->ErrorByNodes;
        QVERIFY(w && w->isVisible());
        auto* close = w->findChild<QPushButton*>(QStringLiteral("CloseWindowButton"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        CloseStudyWindow(w, focus, click);
        if (QTest::currentTestFailed()) return;
        QVERIFY(fx->form->isVisible());
        QCOMPARE(rec->boxes.size(), size_t(0));
        Open();
        QVERIFY(w->isVisible());
    }

private:
    void Open() { fx->Chart1()->MenuItem(QStringLiteral("Погрешность по числу узлов…"))->trigger(); }
};

UI_TEST_MAIN(ErrorByNodesTest)
#include "ErrorByNodesTest.moc"
