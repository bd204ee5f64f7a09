// The Approximate and Integral commands: validation, results and faults.
#include <QApplication>
#include <cmath>

#include "platform/TextConvert.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

// Runs the window's two commands by filling the four fields and clicking the buttons, then checks
// what is left behind: the points of both series, the label, the keyboard focus and the recorded
// message boxes. The checks separate three outcomes: a finished command, input refused with a
// notice, and a conversion or calculation that ends in an error box. The two table-driven tests
// first run both commands on the defaults, so that there are points and a label text which a
// refused command could damage.
const QString kZeroDivide = QStringLiteral("Floating point division by zero.");


}  // namespace

// Qt Test pairs the slots by name: notices_data() and faults_data() fill the tables, and notices()
// and faults() run once per row. QFETCH looks a value up by its column's name, so variable names
// and types must match the addColumn calls.
class CommandTest : public WindowTest {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and each table row, so no row
    // sees the fields or boxes of another.
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void defaultsApproximate() {
        Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(0));
        LineSeries* s1 = fx->Series(1);
        LineSeries* s2 = fx->Series(2);
        QCOMPARE(s1->Count(), size_t(101));
        QCOMPARE(s2->Count(), size_t(101));
        QCOMPARE(s1->X(0), 4.0);
        QCOMPARE(s1->X(100), 7.0);
        double apart = 0;
        for (size_t i = 0; i <= 100; ++i) {
            // The step is (7 - 4) / 100 = 0.03. The tolerance allows for rounding in the samples.
            QVERIFY(std::fabs(s1->X(i) - (4 + 0.03 * double(i))) < 1e-12);
            QCOMPARE(s2->X(i), s1->X(i));
            const double d = std::fabs(s1->Y(i) - s2->Y(i));
            // Six nodes over [4, 7] lie 0.6 apart, which is 20 steps of 0.03. So samples 0, 20,
            // ..., 100 fall on nodes, where the polynomial must meet the function; between them
            // only the largest gap is kept.
            if (i % 20 == 0)
                QVERIFY2(d < 1e-12, qPrintable(QString("node at x=%1 differs by %2").arg(s1->X(i)).arg(d)));
            else
                apart = std::max(apart, d);
        }
        QVERIFY(apart > 1e-3);  // two curves, not one drawn twice
        // A finished command moves the focus on to the other button; the notice and fault tests
        // rely on this to tell that a command stopped early.
        QCOMPARE(QApplication::focusWidget(), Button("Button2"));
        QVERIFY(fx->Label("Label5")->text().isEmpty());

        // The chart shows all the points.
        Chart* c = fx->Chart1();
        QCOMPARE(c->xAxis->range().lower, 4.0);
        QCOMPARE(c->xAxis->range().upper, 7.0);
    }

    void smallestStepCountAndReversedInterval() {
        fx->SetFields("7", "4", "50", "2");
        Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(0));
        // A > B: the points arrive from 7 down and the series sort them.
        LineSeries* s1 = fx->Series(1);
        // M = 2 steps give M + 1 = 3 samples: 7, 5.5 and 4, with a step of -1.5.
        QCOMPARE(s1->Count(), size_t(3));
        QCOMPARE(s1->X(0), 4.0);
        QCOMPARE(s1->X(1), 5.5);
        QCOMPARE(s1->X(2), 7.0);
        QCOMPARE(fx->Series(2)->Count(), size_t(3));
    }

    void defaultsIntegral() {
        // The separator must be set before the click, because the command formats the result into
        // the label with it.
        SeparatorGuard sep(',');
        Button("Button2")->click();
        QCOMPARE(fx->Label("Label5")->text(), QStringLiteral("Интеграл= 6,1184460"));
        // The label grows to its text.
        QCOMPARE(fx->Label("Label5")->pos(), QPoint(272, 488));
        QVERIFY(fx->Label("Label5")->width() >= fx->Label("Label5")->sizeHint().width());
        QVERIFY(fx->Label("Label5")->width() > 100);
        // Edit3 plays no part.
        fx->Edit(3)->clear();
        // With B equal to A the interval has no width, so the integral is 0 without a fault, while
        // the approximation faults on the same input.
        fx->Edit(2)->setText("4");
        Button("Button2")->click();
        QCOMPARE(fx->Label("Label5")->text(), QStringLiteral("Интеграл= 0,0000000"));
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    void decimalSeparatorOfTheField() {
        fx->Edit(1)->setText("4,5");
        {
            // The inner block ends this guard before the next one sets the point, so the same text
            // is read once under each separator.
            SeparatorGuard sep(',');
            Button("Button1")->click();
            QCOMPARE(rec->boxes.size(), size_t(0));
            QCOMPARE(fx->Series(1)->X(0), 4.5);
        }
        SeparatorGuard sep('.');
        Button("Button1")->click();
        // The count covers both clicks: the one box belongs to the second.
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].text, QStringLiteral("'4,5' is not a valid floating point value."));
    }

    void notices_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("notice");
        // The fields are listed as A, B, n, M, the order SetFields takes them in.
        auto row = [](const char* tag, const char* button, QStringList fields, const QString& notice) {
            QTest::newRow(tag) << QString::fromLatin1(button) << fields << notice;
        };
        row("approx A empty", "Button1", {"", "7", "6", "100"}, kAllFields);
        row("approx n empty", "Button1", {"4", "7", "", "100"}, kAllFields);
        row("approx M empty", "Button1", {"4", "7", "6", ""}, kAllFields);
        // The empty M is reported although A is no number, so the check for empty fields comes
        // before any conversion.
        row("approx empty before bad text", "Button1", {"abc", "7", "6", ""}, kAllFields);
        row("approx n = 1", "Button1", {"4", "7", "1", "100"}, kNodes);
        row("approx n = 51", "Button1", {"4", "7", "51", "100"}, kNodes);
        row("approx n = -5", "Button1", {"4", "7", "-5", "100"}, kNodes);
        // The text $33 is read as hexadecimal, 3 * 16 + 3 = 51, one above the largest node count
        // accepted.
        row("approx n hex $33", "Button1", {"4", "7", "$33", "100"}, kNodes);
        row("approx M = 1", "Button1", {"4", "7", "6", "1"}, kSteps);
        row("approx n before M", "Button1", {"4", "7", "0", "0"}, kNodes);
        row("integral B empty", "Button2", {"4", "", "6", "100"}, kFields);
        row("integral M empty", "Button2", {"4", "7", "6", ""}, kFields);
        row("integral M = 1", "Button2", {"4", "7", "6", "1"}, kSteps);
        // The smallest 32-bit integer still converts, so it is refused as a step count and not as
        // bad text. The empty n does not matter to this command.
        row("integral M = -2147483648", "Button2", {"4", "7", "", "-2147483648"}, kSteps);
    }

    void notices() {
        QFETCH(QString, button);
        QFETCH(QStringList, fields);
        QFETCH(QString, notice);
        // Something on the chart and in the label that the notice must leave.
        Button("Button1")->click();
        Button("Button2")->click();
        const QString label = fx->Label("Label5")->text();
        // The commands above have moved the focus, so it is put back to a known place; a command
        // that ran to its end would move it to Button2.
        Button("Button1")->setFocus();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);

        Button(button)->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Notice);
        QCOMPARE(rec->boxes[0].caption, Application::Title());
        QCOMPARE(rec->boxes[0].text, notice);
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        QCOMPARE(fx->Series(2)->Count(), size_t(101));
        QCOMPARE(fx->Label("Label5")->text(), label);
        QCOMPARE(QApplication::focusWidget(), Button("Button1"));
    }

    // Both ends of the allowed range of n, 2 and 50, must pass without a box; M = 2 is likewise
    // the smallest step count.
    void nodeCountLimitsAccepted() {
        fx->SetFields("4", "7", "50", "100");
        Button("Button1")->click();
        fx->SetFields("4", "7", "2", "2");
        Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(fx->Series(2)->Count(), size_t(3));
    }

    void faults_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("points1");  // -1: the chart keeps what it had
        QTest::addColumn<int>("points2");
        auto row = [](const char* tag, const char* button, QStringList fields, const QString& error, int p1, int p2) {
            QTest::newRow(tag) << QString::fromLatin1(button) << fields << error << p1 << p2;
        };
        // The function's first point is stored before the polynomial divides 0 by 0, hence 1 and 0
        // points.
        row("A = B", "Button1", {"4", "4", "6", "100"}, "Invalid floating point operation.", 1, 0);
        // Three nodes on [-1, 1] are -1, 0 and 1. The middle one faults while the nodes are made,
        // before the chart is touched.
        row("node at 0", "Button1", {"-1", "1", "3", "100"}, kZeroDivide, -1, -1);
        // The nodes are only -1 and 1, but sample 50 is -1 + 50 * 0.02 = 0, so samples 0 to 49
        // remain in both series.
        row("sample at 0", "Button1", {"-1", "1", "2", "100"}, kZeroDivide, 50, 50);
        // Here the old points are already gone when the first sample faults, hence 0 and not -1.
        row("value beyond double", "Button1", {"1E-200", "1", "2", "10"}, "Floating point overflow.", 0, 0);
        row("A not a number", "Button1", {"abc", "7", "6", "100"}, "'abc' is not a valid floating point value.", -1, -1);
        // Two blanks pass the check for empty fields and fail only in the conversion, so this
        // gives an error box and not a notice.
        row("blanks are not empty", "Button1", {"4", "  ", "6", "100"}, "'  ' is not a valid floating point value.", -1, -1);
        // The comma is the decimal separator in this test, yet n must be an integer; its error
        // stops the command before M is read.
        row("first bad text wins", "Button1", {"4", "7", "1,5", "x"}, "'1,5' is not a valid integer value.", -1, -1);
        // This is 2^31, one more than a 32-bit integer holds, so the conversion fails before the
        // range check.
        row("M beyond integers", "Button1", {"4", "7", "6", "2147483648"}, "'2147483648' is not a valid integer value.", -1, -1);
        // Two steps on [-1, 3] are 2 wide, with midpoints 0 and 2, so the first one faults.
        row("integral midpoint at 0", "Button2", {"-1", "3", "", "2"}, kZeroDivide, -1, -1);
        row("integral bad M", "Button2", {"4", "7", "6", "1e3"}, "'1e3' is not a valid integer value.", -1, -1);
        row("integral bad B", "Button2", {"4", "--7", "6", "10"}, "'--7' is not a valid floating point value.", -1, -1);
    }

    void faults() {
        QFETCH(QString, button);
        QFETCH(QStringList, fields);
        QFETCH(QString, error);
        QFETCH(int, points1);
        QFETCH(int, points2);
        SeparatorGuard sep(',');
        Button("Button1")->click();
        Button("Button2")->click();
        const QString label = fx->Label("Label5")->text();
        QWidget* focus = fx->Edit(4);
        focus->setFocus();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);

        Button(button)->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].caption, Application::Title());
        QCOMPARE(rec->boxes[0].text, error);
        QCOMPARE(fx->Series(1)->Count(), size_t(points1 < 0 ? 101 : points1));
        QCOMPARE(fx->Series(2)->Count(), size_t(points2 < 0 ? 101 : points2));
        // The count alone could come from a new run of 100 steps; the first x shows that the
        // default points are still there.
        if (points1 < 0) QCOMPARE(fx->Series(1)->X(0), 4.0);
        QCOMPARE(fx->Label("Label5")->text(), label);
        QCOMPARE(QApplication::focusWidget(), focus);
        // The window runs on.
        QVERIFY(fx->form->isVisible());
    }

    void faultKeepsThePointsBeforeIt() {
        fx->SetFields("-1", "1", "2", "100");
        Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(fx->Series(1)->X(0), -1.0);
        // The last point kept is sample 49, at -1 + 49 * 0.02 = -0.02.
        QVERIFY(std::fabs(fx->Series(1)->X(49) + 0.02) < 1e-15);
        QVERIFY(std::fabs(fx->Series(2)->X(49) + 0.02) < 1e-15);
        // The points that came are drawn, without a replot by the command.
        QTRY_COMPARE(fx->Chart1()->xAxis->range().lower, -1.0);
        // The axis ends at the last point stored, not at B = 1.
        QVERIFY(std::fabs(fx->Chart1()->xAxis->range().upper + 0.02) < 1e-15);
        // The next command starts clean.
        fx->SetFields("4", "7", "6", "100");
        Button("Button1")->click();
        // Still the one box of the first command; the count of 101 below shows that its 50 points
        // were removed and not added to.
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
    }

private:
    // The tables hold button names as QString while the fixture takes a C string. The temporary
    // byte array lives until the call returns, so the pointer stays valid for the lookup.
    QAbstractButton* Button(const QString& name) const { return fx->Button(name.toLatin1().constData()); }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
UI_TEST_MAIN(CommandTest)
#include "CommandTest.moc"
