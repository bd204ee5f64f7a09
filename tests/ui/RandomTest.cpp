// Random use of the real window: field texts set directly, keys typed into
// the fields, the Enter chain, Tab, and both commands, each outcome checked
// against a small model of the window built on the step-by-step procedures.
// RANDOM_TEST_SEED and RANDOM_TEST_ACTIONS choose the run; a failure prints
// the seed and the action it stopped at.
#include <QApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <optional>

#include "numerics/Approximation.h"
#include "reference/Literal.h"
#include "platform/TextConvert.h"
#include "platform/BoxText.h"
#include "platform/NumberText.h"
#include "UiTest.h"

namespace {

// Commands stay short: no progress box, no memory refusal.
constexpr int kMaxSteps = 2000;

// Base 0 lets the value be written as decimal, 0x hexadecimal or octal with a leading 0, so "010"
// reads as 8. An unset, malformed, negative or too large value gives the fallback.
unsigned EnvOr(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned v = qEnvironmentVariable(name).toUInt(&ok, 0);
    return ok ? v : fallback;
}

// The tab stops in order; the model's focus is an index into it.
const char* const kTabOrder[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Button1", "Button2", "BitBtn1"};
// The values are indexes into kTabOrder and must keep its order. Code below also relies on the
// four fields coming first: a stop less than kButton1 is a field.
enum Stop { kEdit1, kEdit2, kEdit3, kEdit4, kButton1, kButton2, kBitBtn1 };

// What the window should show.
struct Model {
    // These must equal what the form shows at its start, since even untouched fields are compared
    // after the first action.
    QString fields[4] = {"4", "7", "6", "100"};
    int focus = kEdit1;
    QString label;
    std::vector<double> x1, y1, x2, y2;
    std::vector<ShownBox> boxes;  // since the last check
    int approximations = 0, integrals = 0;  // commands that ran to their end

    void Notice(const QString& text) { boxes.push_back({BoxKind::Notice, Application::Title(), text}); }
    void Error(const std::exception& fault) {
        boxes.push_back({BoxKind::Error, Application::Title(), QString::fromStdString(ErrorBoxText(fault.what()))});
    }

    // Button1Click done step by step.
    void Approximate() {
        // The order of the checks shows in the boxes: each failing one returns at once, so a run
        // adds at most one box.
        for (const QString& f : fields)
            if (f.isEmpty()) return Notice(kAllFields);
        Extended A, B;
        int n, M;
        try {
            // Converted in field order, so with two bad texts the error shown is that of the
            // first.
            A = StrToFloat(fields[0].toStdString());
            B = StrToFloat(fields[1].toStdString());
            n = StrToInt(fields[2].toStdString());
            M = StrToInt(fields[3].toStdString());
        } catch (const std::exception& fault) {
            return Error(fault);
        }
        // Nodes are checked before steps: 51 nodes with 1 step gives kNodes alone.
        if (n > 50 || n < 2) return Notice(kNodes);
        if (M < 2) return Notice(kSteps);
        TNodeArray X{}, Y{};
        try {
            MakeNodes(literal::SourceFunc, A, B, n, X, Y);
        } catch (const std::exception& fault) {
            // Leaving here keeps the points of the previous run in both series.
            return Error(fault);
        }
        // Declared outside the try, so the points gathered before a fault are still there to be
        // put in the series.
        literal::Points points;
        bool faulted = false;
        try {
            literal::Samples(literal::SourceFunc, A, B, n, M, X, Y, points);
        } catch (const std::exception& fault) {
            Error(fault);
            faulted = true;
        }
        Sorted(points.x1, points.y1, x1, y1);
        Sorted(points.x2, points.y2, x2, y2);
        // Focus moves on only after a run without a fault; a faulted one changes the series but
        // leaves the focus where it was.
        if (!faulted) focus = kButton2, ++approximations;
    }

    // Button2Click done step by step.
    void Integral() {
        // Edit3 is not looked at, so an integral runs even with the node count empty or malformed.
        if (fields[0].isEmpty() || fields[1].isEmpty() || fields[3].isEmpty()) return Notice(kFields);
        try {
            const Extended A = StrToFloat(fields[0].toStdString());
            const Extended B = StrToFloat(fields[1].toStdString());
            const int M = StrToInt(fields[3].toStdString());
            if (M < 2) return Notice(kSteps);
            // The whole text is built before the assignment, so a fault in the conversion or the
            // sum leaves the earlier label in place.
            label = QStringLiteral("Интеграл= ") +
                    QString::fromStdString(FixedText(literal::GaussIntegral(M, literal::SourceFunc, A, B)));
            ++integrals;
        } catch (const std::exception& fault) {
            Error(fault);
        }
    }

    // The key filter of field i (0-based) and the edit box after it.
    void Typed(int i, QChar c) {
        // Edit1 and Edit2 take reals, Edit3 and Edit4 integers.
        const bool real = i < 2;
        if (c == QChar(13)) {
            // Enter goes to the next stop; from Edit4, index 3, that is 4, which is Button1.
            focus = i + 1;
        } else if (c == QChar(8)) {
            // Removing the last character is right only with the cursor at the end, which the test
            // sets before typing. On an empty field it does nothing.
            fields[i].chop(1);
        } else if (c.isDigit() && c.unicode() < 128) {
            // isDigit also holds for digits of other scripts; the bound leaves just 0 to 9.
            fields[i] += c;
        } else if (real && (c == u',' || c == u'-')) {
            // Neither place nor number is checked, so "--,," can be typed, and it is left to the
            // conversion in a command to refuse it.
            fields[i] += c;
        } else {
            // A refused key adds a box and leaves the text as it was.
            Notice(real ? kRealNotice : kIntNotice);
        }
    }

    // Points arrive in order of t; a series keeps them by x.
    static void Sorted(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& ox,
                       std::vector<double>& oy) {
        // Sorts indexes rather than values so that each y stays with its x. Being stable, it keeps
        // equal x in order of arrival: x {3, 1, 3} with y {7, 8, 9} becomes x {1, 3, 3} with y {8,
        // 7, 9}.
        std::vector<size_t> order(x.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
        ox.clear(), oy.clear();
        for (size_t i : order) ox.push_back(x[i]), oy.push_back(y[i]);
    }
};

// A key as QTest types it, and the character the filter sees.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QChar typed;
};
// Ctrl+V and Ctrl+X count as characters 22 and 24, which Typed refuses with a notice, so the model
// expects no paste and no cut.
const Key kKeys[] = {
    {Qt::Key_0, {}, u'0'},     {Qt::Key_1, {}, u'1'},     {Qt::Key_2, {}, u'2'},         {Qt::Key_3, {}, u'3'},
    {Qt::Key_4, {}, u'4'},     {Qt::Key_5, {}, u'5'},     {Qt::Key_6, {}, u'6'},         {Qt::Key_7, {}, u'7'},
    {Qt::Key_8, {}, u'8'},     {Qt::Key_9, {}, u'9'},     {Qt::Key_Comma, {}, u','},     {Qt::Key_Minus, {}, u'-'},
    {Qt::Key_Backspace, {}, QChar(8)},                  {Qt::Key_Period, {}, u'.'},    {Qt::Key_Plus, {}, u'+'},
    {Qt::Key_E, {}, u'e'},     {Qt::Key_Space, {}, u' '}, {Qt::Key_Escape, {}, QChar(27)},
    {Qt::Key_V, Qt::ControlModifier, QChar(22)},        {Qt::Key_X, Qt::ControlModifier, QChar(24)},
    {Qt::Key_H, Qt::ControlModifier, QChar(8)},  // Ctrl+H is a backspace
};

// All random choices come from this one engine. A seed repeats a run only while the number and
// order of draws stay the same, so an added draw changes every action after it.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}
    // Gives 0 to n - 1, so Chance(30) holds for the draws 0 to 29.
    int Below(int n) { return int(rng_.bounded(quint32(n))); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(int(N))]; }

    QString Digits(int max) {
        QString s;
        // The length is drawn once, from 0 to max, so the result may be empty.
        for (int k = Below(max + 1); k > 0; --k) s += QChar(u'0' + Below(10));
        return s;
    }
    // [blanks][sign]digits[sep digits][E[sign]digits][blanks], parts at random.
    QString RealShaped() {
        static const char* const usual[] = {"4", "7", "-1", "1", "5", "2,5", "-2,5", "0,5", "10", "3", "-3", "8",
                                            "0", "1E1", "1e-3", ",", "6,25", "12", "-0", "9,75", "2"};
        if (Chance(60)) return QString::fromUtf8(Pick(usual));
        // Blanks need a first draw of 0 and then a second of 1 or 2, which comes to 2 cases in 9.
        QString s = QString(Below(3) == 0 ? Below(3) : 0, ' ');
        if (Chance(30)) s += QLatin1Char(Chance(50) ? '-' : '+');
        s += Digits(3);
        if (Chance(40)) s += QLatin1Char(Chance(80) ? ',' : '.') + Digits(3);
        // Digits may return nothing, so a bare exponent such as "5E-" can come out.
        if (Chance(15)) {
            s += QLatin1Char(Chance(50) ? 'E' : 'e');
            if (Chance(50)) s += QLatin1Char(Chance(50) ? '-' : '+');
            s += Digits(2);
        }
        if (Chance(10)) s += QString(1 + Below(2), ' ');
        return s;
    }
    QString IntShaped(int low, int high) {
        static const char* const odd[] = {"0", "1", "-3", "$10", "0x1F", "X8", " 6", "6 ", "+5", "51", "0010"};
        // The + 1 makes high itself possible: for 1 and 51 the draw is 0 to 50, giving 1 to 51, so
        // both node counts just outside the accepted 2 to 50 turn up.
        if (Chance(80)) return QString::number(low + Below(high - low + 1));
        return QString::fromUtf8(Pick(odd));
    }
    QString Junk() {
        static const char* const chars[] = {"a", "x", "$", ".", ",", "+", "-", " ", "e", "E", "ж", "1", "5", "\t", "'"};
        QString s;
        // Zero pieces is a valid draw, and one way a field becomes empty and leads to the
        // missing-field notices.
        for (int k = Below(5); k > 0; --k) s += QString::fromUtf8(Pick(chars));
        return s;
    }
    QString Field(int i) {
        if (Chance(8)) return Junk();
        if (i < 2) return RealShaped();
        return i == 2 ? IntShaped(1, 51) : IntShaped(1, kMaxSteps);
    }

private:
    QRandomGenerator rng_;
};

}  // namespace

// Applies each random action to the real form and to the Model, then compares boxes, field texts,
// label, series and focus before the next one. The two are never synchronized from the form's
// side, so a difference stops the run at the action that caused it.
class RandomTest : public QObject {
    Q_OBJECT
private slots:
    void randomUseMatchesTheModel() {
        const unsigned seed = EnvOr("RANDOM_TEST_SEED", 20261217);
        const int actions = int(EnvOr("RANDOM_TEST_ACTIONS", 500));
        FormFixture fx;
        QVERIFY(fx.active);
        BoxRecorder rec;
        // The separator is set apart from both form and model, so the model has no field for it
        // and a change needs no step there.
        SetDecimalSeparator(',');
        Generator g(seed);
        Model m;

        // Declared before the loop and the reporter, which refers to them and reads them when the
        // function ends.
        int index = -1, notices = 0, errors = 0;
        QString action;
        // Names the seed and the action when a check below fails.
        struct Reporter {
            const unsigned& seed;
            const int& index;
            const QString& action;
            // QVERIFY and QCOMPARE return from the function on failure, so a destructor is what
            // runs whichever check it was. The members are references, so it prints the values at
            // that moment.
            ~Reporter() {
                if (QTest::currentTestFailed())
                    qWarning("random use failed: RANDOM_TEST_SEED=%u, action %d: %s", seed, index,
                             qPrintable(action));
            }
        } reporter{seed, index, action};

        for (index = 0; index < actions; ++index) {
            // Out of 100: 8 set all fields, 22 set one field, 22 type, 18 press Enter, 6 press
            // Tab, 20 click a command and 4 change the separator.
            const int kind = g.Below(100);
            // The ranges fit the checks in Approximate: A is 1,5 to 5,5, B is 7 to 12 and so
            // greater, nodes are 2 to 50 and steps 2 to kMaxSteps.
            if (kind < 8) {
                // A set of fields both commands run to their end with.
                const QString texts[] = {QString::number(1 + g.Below(5)) + QStringLiteral(",5"),
                                         QString::number(7 + g.Below(6)), QString::number(2 + g.Below(49)),
                                         QString::number(2 + g.Below(kMaxSteps - 1))};
                action = QStringLiteral("fields set to \"%1\"").arg(QStringList(std::begin(texts), std::end(texts)).join("\", \""));
                for (int i = 0; i < 4; ++i) fx.Edit(i + 1)->setText(texts[i]), m.fields[i] = texts[i];
            } else if (kind < 30) {
                const int i = g.Below(4);
                const QString text = g.Field(i);
                action = QStringLiteral("Edit%1 set to \"%2\"").arg(i + 1).arg(text);
                // setText sends no key, so the field can get texts that the key filter would
                // refuse.
                fx.Edit(i + 1)->setText(text);
                m.fields[i] = text;
            } else if (kind < 52) {
                const int i = g.Below(4);
                KeyEdit* e = fx.Edit(i + 1);
                e->setFocus(Qt::MouseFocusReason);
                // Drops any selection and puts the cursor at the end, where Typed appends and
                // chops.
                e->end(false);
                m.focus = i;
                action = QStringLiteral("typed into Edit%1:").arg(i + 1);
                for (int k = 1 + g.Below(4); k > 0; --k) {
                    if (g.Chance(10)) {
                        action += QStringLiteral(" ж");
                        // The letter has no Qt::Key of its own here, so its text is sent with the
                        // event. Both kinds of field refuse it.
                        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QStringLiteral("ж"), {});
                        m.Typed(i, QChar(0x436));
                        continue;
                    }
                    const Key& key = g.Pick(kKeys);
                    // Logged as a code number, since some of the characters are control ones: the
                    // key 5 appears as 53.
                    action += QStringLiteral(" %1").arg(key.typed.unicode());
                    QTest::keyClick(e, key.key, key.modifiers);
                    m.Typed(i, key.typed);
                }
            } else if (kind < 70) {
                // Skips the checks too, as nothing was done; the action still counts towards the
                // total.
                if (m.focus == kBitBtn1) continue;  // Enter there closes the window
                action = QStringLiteral("Enter on %1").arg(kTabOrder[m.focus]);
                // Only a button starts a command, so on a field StepsSmall is not called and Edit4
                // stays as it is.
                if (m.focus >= kButton1 && !StepsSmall(fx, m, g)) action += QStringLiteral(" (Edit4 set to \"%1\" first)").arg(m.fields[3]);
                QWidget* w = fx.Get(kTabOrder[m.focus]);
                const int focus = m.focus;
                QTest::keyClick(w, Qt::Key_Return);
                if (focus < kButton1) m.Typed(focus, QChar(13));
                else if (focus == kButton1) m.Approximate();
                else m.Integral();
            } else if (kind < 76) {
                const bool back = g.Chance(40);
                action = back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab");
                QTest::keyClick(fx.Get(kTabOrder[m.focus]), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                // Adding 6 modulo 7 is one step back: from Edit1, 0, to BitBtn1, 6. Forward from 6
                // wraps to 0.
                m.focus = (m.focus + (back ? 6 : 1)) % 7;
            } else if (kind < 96) {
                const bool first = g.Chance(55);
                action = first ? QStringLiteral("click Button1") : QStringLiteral("click Button2");
                if (!StepsSmall(fx, m, g)) action += QStringLiteral(" (Edit4 set to \"%1\" first)").arg(m.fields[3]);
                // click() does not move the focus, so the model keeps its own unless Approximate
                // runs to its end.
                fx.Button(first ? "Button1" : "Button2")->click();
                if (first) m.Approximate();
                else m.Integral();
            } else {
                // Affects only later conversions; the checks below expect the label and fields to
                // stay as they are.
                const char separator = g.Chance(50) ? ',' : '.';
                action = QStringLiteral("decimal separator '%1'").arg(separator);
                SetDecimalSeparator(separator);
            }

            // The outcome.
            QVERIFY(fx.form->isVisible());
            // Compared first, because the loop then indexes both lists by the model's size.
            QCOMPARE(rec.boxes.size(), m.boxes.size());
            for (size_t b = 0; b < m.boxes.size(); ++b) {
                QCOMPARE(rec.boxes[b].kind, m.boxes[b].kind);
                QCOMPARE(rec.boxes[b].caption, m.boxes[b].caption);
                QCOMPARE(rec.boxes[b].text, m.boxes[b].text);
            }
            for (const ShownBox& b : m.boxes) ++(b.kind == BoxKind::Notice ? notices : errors);
            // Both lists are emptied together so that the next action is compared on its own boxes
            // alone.
            rec.boxes.clear();
            m.boxes.clear();
            for (int i = 0; i < 4; ++i) QCOMPARE(fx.Edit(i + 1)->text(), m.fields[i]);
            QCOMPARE(fx.Label("Label5")->text(), m.label);
            QCOMPARE(fx.Series(1)->Count(), m.x1.size());
            QCOMPARE(fx.Series(2)->Count(), m.x2.size());
            // The match is exact, without tolerance, so the form and the step-by-step procedures
            // must round alike.
            QVERIFY(SamePoints(fx.Series(1), m.x1, m.y1));
            QVERIFY(SamePoints(fx.Series(2), m.x2, m.y2));
            // Retried, since focus may arrive only after events are processed.
            QTRY_COMPARE(QApplication::focusWidget(), fx.Get(kTabOrder[m.focus]));
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            // No window but the form may remain visible, modal or not.
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY2(w == fx.form.get() || !w->isVisible(), qPrintable(w->metaObject()->className()));
        }
        qInfo("%d random actions, seed %u: %d notices, %d error boxes, %d approximations and %d integrals to the end",
              actions, seed, notices, errors, m.approximations, m.integrals);
    }

private:
    // Before a command: a step count that converts and is large becomes a
    // small one, so that every command stays short.
    static bool StepsSmall(FormFixture& fx, Model& m, Generator& g) {
        // Returns true when Edit4 was left alone. A text that does not convert is left too, since
        // the command then stops at an error or earlier. A text of "2500" is replaced by a number
        // from 2 to 2000, in the form and the model both.
        try {
            if (StrToInt(m.fields[3].toStdString()) <= kMaxSteps) return true;
        } catch (const std::exception&) {
            return true;
        }
        m.fields[3] = QString::number(2 + g.Below(kMaxSteps - 1));
        fx.Edit(4)->setText(m.fields[3]);
        return false;
    }

    static bool SamePoints(const LineSeries* s, const std::vector<double>& x, const std::vector<double>& y) {
        // Guards the indexing below, which runs over x.
        if (s->Count() != x.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (s->X(i) != x[i] || s->Y(i) != y[i]) return false;
        return true;
    }
};

UI_TEST_MAIN(RandomTest)
#include "RandomTest.moc"
