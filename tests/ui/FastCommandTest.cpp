// The commands' fast paths against the commands done step by step: the same
// points, label, fault and focus; cancelling a long command; the memory budget.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

#include "numerics/Approximation.h"
#include "platform/Background.h"
#include "numerics/Gauss_Krist_3.h"
#include "reference/Literal.h"
#include "platform/Memory.h"
#include "function/SourceFunc.h"
#include "platform/TextConvert.h"
#include "platform/BoxText.h"
#include "platform/NumberText.h"
#include "UiTest.h"

namespace {

// Presses Return on the window's two command buttons and compares the chart's points, Label5, the
// error box and the focus with what the reference routines in `literal` give for the same fields.
// The expected result is worked out before the key press, because a command that fails early
// leaves the old points on the chart, and `Expected` starts from those. Long commands are watched
// by `Canceller`, whose timer fires while the command keeps events running. The delay and the
// memory budget are set inside the tests that need them, before the key press.
struct Expected {
    std::vector<double> x1, y1, x2, y2;
    std::optional<QString> error;
};

// The Approximate command done step by step on plain vectors that start
// with the chart's current points.
Expected LiteralApproximate(const LineSeries* s1, const LineSeries* s2, Extended A, Extended B, int n, int M) {
    Expected e;
    for (size_t i = 0; i < s1->Count(); ++i) e.x1.push_back(s1->X(i)), e.y1.push_back(s1->Y(i));
    for (size_t i = 0; i < s2->Count(); ++i) e.x2.push_back(s2->X(i)), e.y2.push_back(s2->Y(i));
    TNodeArray X{}, Y{};
    try {
        // A fault among the nodes returns at once, with the copies made above still in place: the
        // command is then expected to leave both series as they were and only show the box.
        MakeNodes(literal::SourceFunc, A, B, n, X, Y);
    } catch (const std::exception& fault) {
        e.error = QString::fromStdString(ErrorBoxText(fault.what()));
        return e;
    }
    literal::SampleLines points;
    try {
        // Samples adds to `points` as it goes, so a fault midway leaves the points before it. The
        // catch below does not return: those partial series are sorted and expected on the chart
        // together with the error.
        literal::Samples(literal::SourceFunc, A, B, n, M, X, Y, points);
    } catch (const std::exception& fault) {
        e.error = QString::fromStdString(ErrorBoxText(fault.what()));
    }
    // Points arrive in order of t; the series keeps them by x.
    auto sorted = [](std::vector<double> x, std::vector<double> y, std::vector<double>& ox, std::vector<double>& oy) {
        std::vector<size_t> order(x.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The sort must be stable: points with equal x keep their order of arrival, which
        // SamePoints then checks through y. Arriving x of 7, 6, 6, 5 give the order 3, 1, 2, 0, so
        // the two sixes are not swapped although the rest is reversed.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
        ox.clear(), oy.clear();
        for (size_t i : order) ox.push_back(x[i]), oy.push_back(y[i]);
    };
    sorted(points.x1, points.y1, e.x1, e.y1);
    sorted(points.x2, points.y2, e.x2, e.y2);
    return e;
}

bool SamePoints(const LineSeries* s, const std::vector<double>& x, const std::vector<double>& y) {
    // The counts are compared first, so the loop does not read past the end of x or of the series.
    // The values are compared without a tolerance: one differing last bit fails the test, and so
    // does a NaN, even against a NaN.
    if (s->Count() != x.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (s->X(i) != x[i] || s->Y(i) != y[i]) return false;
    return true;
}

// Presses Cancel on the progress box once it shows and `ready` holds.
class Canceller : public QObject {
public:
    explicit Canceller(std::function<bool()> ready = [] { return true; }) {
        // `ready` is captured by copy because the parameter is gone when the timer fires. sawBox
        // is set before `ready` is asked, so a Canceller whose `ready` returns false still records
        // that the box was shown, without pressing anything.
        connect(&timer_, &QTimer::timeout, this, [this, ready] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible()) {
                    sawBox = true;
                    if (auto* button = box->findChild<QPushButton*>(); button && ready()) button->click();
                }
        });
        timer_.start(20);
    }
    bool sawBox = false;

private:
    QTimer timer_;
};

}  // namespace

class FastCommandTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(OpenWindow());
        // The point is set for rows such as "1.0000000000000004"; the tests with rows written as
        // "0,5" switch to the comma themselves before they read a field.
        SetDecimalSeparator('.');
        // Something on the chart and in the label, so that what a command
        // leaves alone shows.
        fx->Button("Button1")->click();
        fx->Button("Button2")->click();
        QCOMPARE(rec->boxes.size(), size_t(0));
    }
    void cleanup() { CloseWindow(); }

    void approximateEqualsTheStepByStepCommand_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("defaults") << QStringList{"4", "7", "6", "100"};
        QTest::newRow("A > B") << QStringList{"7", "4", "6", "100"};
        QTest::newRow("a node at 0") << QStringList{"-1", "1", "3", "100"};
        QTest::newRow("A = B") << QStringList{"5", "5", "4", "10"};
        // 200000 steps over an interval of 2 are 0.00001 each, so sample 100000, counted from 0,
        // lies at 0, where the function divides by x^3. The 100000 points before it must stay.
        QTest::newRow("a sample at 0 in the middle") << QStringList{"-1", "1", "2", "200000"};
        QTest::newRow("n = 50, M = 10^5") << QStringList{"4", "7", "50", "100000"};
        QTest::newRow("polynomial beyond doubles midway") << QStringList{"-1e150", "-1e155", "3", "50000"};
        QTest::newRow("A > B, a sample at 0 in the middle") << QStringList{"1", "-1", "2", "200000"};
        // B - A rounds to 1: the last sample is 0, the last node is not.
        QTest::newRow("a sample at 0 last") << QStringList{"-1", "1E-30", "42", "200000"};
        // Three doubles between A and B: runs of equal x across the chunks.
        QTest::newRow("A > B, equal x in long runs") << QStringList{"1.0000000000000004", "1", "4", "600000"};
        QTest::newRow("equal x in long runs") << QStringList{"1", "1.0000000000000004", "4", "600000"};
    }
    void approximateEqualsTheStepByStepCommand() {
        QFETCH(QStringList, fields);
        const Expected e =
            LiteralApproximate(fx->Series(1), fx->Series(2), StrToFloat(fields[0].toStdString()),
                               StrToFloat(fields[1].toStdString()), StrToInt(fields[2].toStdString()),
                               StrToInt(fields[3].toStdString()));
        const QString label = fx->Label("Label5")->text();
        fx->Button("Button1")->setFocus();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);

        QVERIFY(SamePoints(fx->Series(1), e.x1, e.y1));
        QVERIFY(SamePoints(fx->Series(2), e.x2, e.y2));
        QCOMPARE(fx->Label("Label5")->text(), label);
        if (e.error) {
            QCOMPARE(rec->boxes.size(), size_t(1));
            QCOMPARE(rec->boxes[0].text, *e.error);
            // The focus shows how the command ended: it stays on Button1 after a fault and moves
            // on to Button2 after success.
            QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button1"));
        } else {
            QCOMPARE(rec->boxes.size(), size_t(0));
            QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
        }
    }

    void integralEqualsTheStepByStepRule_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("defaults") << QStringList{"4", "7", "100"};
        QTest::newRow("A > B") << QStringList{"7", "4", "1000"};
        QTest::newRow("A = B") << QStringList{"3", "3", "10"};
        // Two subintervals of -1 to 3 are -1 to 1 and 1 to 3; the midpoint of the first is 0,
        // where the function divides by zero.
        QTest::newRow("midpoint at 0") << QStringList{"-1", "3", "2"};
        QTest::newRow("many subintervals") << QStringList{"0,5", "9", "1000000"};
        QTest::newRow("e^x beyond range late") << QStringList{"11000", "11400", "100000"};
    }
    void integralEqualsTheStepByStepRule() {
        QFETCH(QStringList, fields);
        SetDecimalSeparator(',');
        const Extended A = StrToFloat(fields[0].toStdString()), B = StrToFloat(fields[1].toStdString());
        const int M = StrToInt(fields[2].toStdString());
        const QString before = fx->Label("Label5")->text();
        // `label` starts as the present text and is replaced only if GaussIntegral returns. When
        // it throws, the assignment does not happen, and the old text is what the command must
        // leave.
        QString label = before, error;
        try {
            label = QStringLiteral("Интеграл= ") +
                    QString::fromStdString(FixedText(literal::GaussIntegral(M, literal::SourceFunc, A, B)));
        } catch (const std::exception& fault) {
            error = QString::fromStdString(ErrorBoxText(fault.what()));
        }
        fx->Button("Button2")->setFocus();
        fx->SetFields(fields[0], fields[1], "", fields[2]);
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QCOMPARE(fx->Label("Label5")->text(), label);
        QCOMPARE(rec->boxes.size(), size_t(error.isEmpty() ? 0 : 1));
        if (!error.isEmpty()) QCOMPARE(rec->boxes[0].text, error);
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    void cancelledIntegralChangesNothing() {
        BackgroundWork::SetDelay(0);
        const QString label = fx->Label("Label5")->text();
        fx->Button("Button2")->setFocus();
        fx->SetFields("4", "7", "6", "2147483647");
        Canceller cancel;
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(cancel.sawBox);
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(fx->Label("Label5")->text(), label);
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    void cancelledApproximateKeepsThePointsSoFar() {
        // So many steps that the command cannot end before the Cancel; the
        // budget keeps what it would reserve small.
        SetMemoryBudget(uint64_t(1) << 30);
        BackgroundWork::SetDelay(0);
        fx->Button("Button1")->setFocus();
        fx->SetFields("4", "7", "50", "2147483647");
        Canceller cancel([this] { return fx->Series(1)->Count() > 0; });
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QVERIFY(cancel.sawBox);
        QCOMPARE(rec->boxes.size(), size_t(0));
        const size_t kept = fx->Series(1)->Count();
        // 2^30 / 32 is 33554432 samples. At the three doubles a sample that
        // outOfMemoryAtTheSampleWhereTheBudgetEnds reckons with, the budget holds 44739242, so a
        // count under this bound means the command stopped before the memory ran out.
        QVERIFY(kept > 0 && kept < (size_t(1) << 30) / 32);
        // Both series must be equally long: a Cancel takes effect between samples, not between the
        // two points of one.
        QCOMPARE(fx->Series(2)->Count(), kept);
        // The first points, as the command computed them.
        QCOMPARE(fx->Series(1)->X(0), 4.0);
        QCOMPARE(fx->Series(1)->Y(0), double(SourceFunc(4)));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button1"));
    }

    void longApproximateEndsWithTheFocusOnButton2() {
        BackgroundWork::SetDelay(0);
        fx->Button("Button1")->setFocus();
        fx->SetFields("4", "7", "50", "300000");
        // `ready` returns false, so this one only records the box and lets the command run to its
        // end: 300000 steps give 300001 samples, both ends included.
        Canceller watch([] { return false; });
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QVERIFY(watch.sawBox);
        QCOMPARE(fx->Series(1)->Count(), size_t(300001));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button2"));
    }

    // The fault the command meets first wins over the memory it would need
    // later: with A = B the first polynomial divides 0 by 0.
    void earlierFaultWinsOverAHugeStepCount_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("A = B = 5, n = 6") << QStringList{"5", "5", "6", "2147483646"};
        // 2147483647 + 1 samples no longer fit a 32-bit int, while the row above has the largest M
        // whose sample count does.
        QTest::newRow("A = B = -2,5, n = 50") << QStringList{"-2,5", "-2,5", "50", "2147483647"};
    }
    void earlierFaultWinsOverAHugeStepCount() {
        QFETCH(QStringList, fields);
        SetDecimalSeparator(',');
        fx->Button("Button1")->setFocus();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Invalid floating point operation."));
        // The function's point is added before the polynomial is computed, so at the faulty first
        // sample Series 1 has one point and Series 2 none. The points from init are gone.
        QCOMPARE(fx->Series(1)->Count(), size_t(1));
        QCOMPARE(fx->Series(1)->X(0), double(StrToFloat(fields[0].toStdString())));
        QCOMPARE(fx->Series(2)->Count(), size_t(0));
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button1"));
    }

    // "Out of memory." at the first sample whose points do not fit: the
    // points before it stay, and a fault at an earlier sample wins.
    void outOfMemoryAtTheSampleWhereTheBudgetEnds_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<qulonglong>("fit");  // samples the budget holds
        QTest::addColumn<QString>("error");
        QTest::addColumn<qulonglong>("points");
        const QString memory = QStringLiteral("Out of memory."), zero = QStringLiteral("Floating point division by zero.");
        QTest::newRow("defaults, M = 10^5") << QStringList{"4", "7", "6", "100000"} << 1000ull << memory << 1000ull;
        QTest::newRow("room for all but the last")
            << QStringList{"4", "7", "6", "300000"} << 300000ull << memory << 300000ull;
        QTest::newRow("A > B") << QStringList{"7", "4", "6", "100000"} << 70000ull << memory << 70000ull;
        // Sample 100000, at x = 0, is the 100001st. With room for it the division is reached, and
        // its fault is shown.
        QTest::newRow("a fault before the budget ends")
            << QStringList{"-1", "1", "2", "200000"} << 100001ull << zero << 100000ull;
        // With room for one sample less, the same sample 100000 does not fit, so memory is
        // reported instead; the points kept are the same 100000.
        QTest::newRow("the budget ends before the fault")
            << QStringList{"-1", "1", "2", "200000"} << 100000ull << memory << 100000ull;
    }
    void outOfMemoryAtTheSampleWhereTheBudgetEnds() {
        QFETCH(QStringList, fields);
        QFETCH(qulonglong, fit);
        QFETCH(QString, error);
        QFETCH(qulonglong, points);
        fx->Series(1)->Clear();
        fx->Series(2)->Clear();
        const Expected all =
            LiteralApproximate(fx->Series(1), fx->Series(2), StrToFloat(fields[0].toStdString()),
                               StrToFloat(fields[1].toStdString()), StrToInt(fields[2].toStdString()),
                               StrToInt(fields[3].toStdString()));
        // Three doubles are counted for each sample: a fit of 1000 gives 24000 bytes. The budget
        // is set after the reference run, so the expected points are worked out without it.
        SetMemoryBudget(fit * 3 * sizeof(double));
        fx->Button("Button1")->setFocus();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].text, error);
        // The first `points` samples in order of t, kept by x.
        const bool falling = StrToFloat(fields[0].toStdString()) > StrToFloat(fields[1].toStdString());
        for (int i : {1, 2}) {
            const LineSeries* s = fx->Series(i);
            const auto& x = i == 1 ? all.x1 : all.x2;
            const auto& y = i == 1 ? all.y1 : all.y2;
            QCOMPARE(s->Count(), size_t(points));
            for (size_t k = 0; k < points; ++k) {
                // Both sides are sorted by x, but with A > B the first samples in t have the
                // largest x and so lie at the end of `all`. For 100001 points of which 70000 fit,
                // k = 0 is compared with index 30001 and k = 69999 with 100000.
                const size_t at = falling ? x.size() - points + k : k;
                if (s->X(k) != x[at] || s->Y(k) != y[at]) QFAIL(qPrintable(QString("series %1, point %2").arg(i).arg(k)));
            }
        }
        QTRY_COMPARE(QApplication::focusWidget(), fx->Button("Button1"));
    }

    void shortCommandsShowNoBox() {
        // No SetDelay(0) here, unlike in the tests that want the box: two commands of 100 steps
        // must end before it is due.
        Canceller watch;
        fx->Button("Button1")->click();
        fx->Button("Button2")->click();
        QVERIFY(!watch.sawBox);
    }
};

UI_TEST_MAIN(FastCommandTest)
#include "FastCommandTest.moc"
