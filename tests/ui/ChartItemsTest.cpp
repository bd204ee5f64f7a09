// The chart menu's "Узлы" and "Погрешность": off at start, what each
// draws when checked, and the chart as it was once both are off again.
#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QLocale>
#include <QMimeData>
#include <QRegularExpression>
#include <bit>
#include <charconv>

#include "platform/KeptInput.h"
#include "platform/TextConvert.h"

#include "numerics/Approximation.h"
#include "function/SourceFunc.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {

// The points as "Копировать точки" puts them on the clipboard.
QByteArray Copied(Chart* chart) {
    CopyChartPoints(chart);
    return QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
}

QAction* Item(Chart* chart, const QString& text) {
    return chart->MenuItem(text);
}

// The nodes the command builds, sorted by x as the chart keeps them.
std::vector<Point> ExpectedNodes(Extended A, Extended B, int n) {
    TNodeArray X{}, Y{};
    MakeNodes(SourceFunc, A, B, n, X, Y);
    std::vector<Point> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back({double(X[i]), double(Y[i])});
    std::sort(nodes.begin(), nodes.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return nodes;
}

bool SameNodes(const MarkSeries& marks, const std::vector<Point>& nodes) {
    if (marks.Count() != nodes.size()) return false;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (marks.At(i).x != nodes[i].x || marks.At(i).y != nodes[i].y) return false;
    return true;
}

// The error line's values as the command forms them, one sample at a time:
// |f(t) - P(t)| in extended, then as a double.
std::vector<Point> ExpectedError(Extended A, Extended B, int n, int M, size_t count) {
    TNodeArray X{}, Y{};
    MakeNodes(SourceFunc, A, B, n, X, Y);
    std::vector<Point> out;
    for (uint32_t s = 0; s < count; ++s) {
        const Extended t = (Extended(s) * (B - A)) / M + A;
        out.push_back({double(t), double(fabsl(SourceFunc(t) - NewtonPolynomial(X, Y, n, t)))});
    }
    std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return out;
}

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

bool SameLine(const LineSeries& s, const std::vector<Point>& points) {
    if (s.Count() != points.size()) return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (!Same(s.X(i), points[i].x) || !Same(s.Y(i), points[i].y)) return false;
    return true;
}




}  // namespace

class ChartItemsTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void itemsAreOffAtStart() {
        Chart* c = fx->Chart1();
        for (const char* text : {"Узлы", "Погрешность"}) {
            QAction* item = Item(c, QString::fromUtf8(text));
            QVERIFY2(item, text);
            QVERIFY(item->isCheckable());
            QVERIFY(!item->isChecked());
        }
        QCOMPARE(LegendTexts(c), QStringList({"Исходная функция", "Аппроксимация"}));
        QVERIFY(!fx->form->Nodes->Shown());
    }

    // The nodes of the last command that built them, also for A > B, and
    // kept with the earlier lines by a command that faults on its nodes.
    void nodesFollowTheCommands() {
        Chart* c = fx->Chart1();
        QAction* item = Item(c, QStringLiteral("Узлы"));
        fx->Button("Button1")->click();
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(fx->form->Nodes->Shown());
        QCOMPARE(LegendTexts(c), QStringList({"Исходная функция", "Аппроксимация", "Узлы"}));
        QVERIFY(SameNodes(*fx->form->Nodes, ExpectedNodes(4, 7, 6)));

        fx->SetFields("7", "4", "9", "50");
        fx->Button("Button1")->click();
        QVERIFY(SameNodes(*fx->form->Nodes, ExpectedNodes(7, 4, 9)));
        QCOMPARE(fx->Series(1)->Count(), size_t(51));

        fx->SetFields("-1", "1", "3", "100");  // a node at 0
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(1));
        QVERIFY(SameNodes(*fx->form->Nodes, ExpectedNodes(7, 4, 9)));
        QCOMPARE(fx->Series(1)->Count(), size_t(51));

        // Built while hidden, they show when checked again.
        item->trigger();
        QVERIFY(!fx->form->Nodes->Shown());
        QCOMPARE(LegendTexts(c), QStringList({"Исходная функция", "Аппроксимация"}));
        fx->SetFields("4", "7", "6", "100");
        fx->Button("Button1")->click();
        item->trigger();
        QVERIFY(SameNodes(*fx->form->Nodes, ExpectedNodes(4, 7, 6)));
    }

    // The circles are drawn at the nodes in the polynomial's colour.
    void nodesAreDrawn() {
        Chart* c = fx->Chart1();
        fx->SetFields("4", "7", "4", "2");  // nodes between the samples
        fx->Button("Button1")->click();
        Item(c, QStringLiteral("Узлы"))->trigger();
        c->replot();
        const QImage image = c->grab().toImage();
        for (const Point& p : ExpectedNodes(4, 7, 4)) {
            const QPoint at(int(c->xAxis->coordToPixel(p.x)), int(c->yAxis->coordToPixel(p.y)));
            bool green = false;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    const QColor col = image.pixelColor(at + QPoint(dx, dy));
                    green |= col.green() > 90 && col.red() < 90 && col.blue() < 90;
                }
            QVERIFY2(green, qPrintable(QString("no mark at x = %1").arg(p.x)));
        }
    }

    // Switched on and off again, the items leave the picture, the copied
    // points and the readout as they were.
    void offAgainIsAsBefore() {
        Chart* c = fx->Chart1();
        fx->Button("Button1")->click();
        c->replot();
        const QImage before = c->grab().toImage();
        const QByteArray table = Copied(c);
        for (QAction* item : Items()) item->trigger();
        c->replot();
        QVERIFY(c->grab().toImage() != before);
        for (QAction* item : Items()) item->trigger();
        c->replot();
        QCOMPARE(c->grab().toImage(), before);
        QCOMPARE(Copied(c), table);
        QCOMPARE(LegendTexts(c), QStringList({"Исходная функция", "Аппроксимация"}));
    }

    // The error of every sample bit for bit as formed in extended, whether
    // the item was on during the command or checked after it, also where a
    // fault stopped the command; the legend names its largest value.
    void errorLine_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("before");  // checked before the command
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("faults");
        QTest::newRow("defaults, on before") << QStringList{"4", "7", "6", "100"} << true << 101 << 0;
        QTest::newRow("defaults, on after") << QStringList{"4", "7", "6", "100"} << false << 101 << 0;
        QTest::newRow("A > B, n = 50") << QStringList{"7", "4", "50", "5000"} << true << 5001 << 0;
        QTest::newRow("long, on after") << QStringList{"4", "7", "20", "300000"} << false << 300001 << 0;
        QTest::newRow("sample at 0, on before") << QStringList{"-1", "1", "2", "100"} << true << 50 << 1;
        QTest::newRow("sample at 0, on after") << QStringList{"-1", "1", "2", "100"} << false << 50 << 1;
        QTest::newRow("A = B") << QStringList{"4", "4", "6", "100"} << true << 0 << 1;
    }
    // The right axis, shown and fitted in one go, takes the margin it
    // needs: the same as when worked out again later, not room for labels
    // it does not draw.
    void rightAxisMarginAsLaidOutAgain() {
        Chart* c = fx->Chart1();
        fx->Button("Button1")->click();
        Item(c, QStringLiteral("Погрешность"))->trigger();
        QTRY_VERIFY(c->yAxis2->visible() && fx->Series(3)->Count() > 0);
        c->replot();
        QCoreApplication::processEvents();
        const int first = c->axisRect()->margins().right();
        const QString label = c->yAxis2->label();
        c->yAxis2->setLabel(label + u'.');  // the axis's margin worked out again
        c->yAxis2->setLabel(label);
        c->replot();
        QCOMPARE(first, c->axisRect()->margins().right());
    }
    // Powers of ten on the logarithmic axis are written with an "e", which
    // the chart draws as 10 with a superscript, also where the locale
    // writes the exponent "E", as Russian does.
    void powersOfTenWhateverTheLocale() {
        Chart* c = fx->Chart1();
        c->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        fx->Button("Button1")->click();
        Item(c, QStringLiteral("Погрешность"))->trigger();
        QTRY_VERIFY(c->yAxis2->visible() && fx->Series(3)->Count() > 0);
        c->replot();
        const QVector<QString> labels = c->yAxis2->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels) QVERIFY2(QRegularExpression(QStringLiteral("^1e[-+]\\d+$")).match(label).hasMatch(), qPrintable(label));
    }
    void errorLine() {
        QFETCH(QStringList, fields);
        QFETCH(bool, before);
        QFETCH(int, points);
        QFETCH(int, faults);
        const SeparatorGuard sep(',');
        BackgroundWork::SetDelay(0);  // the progress box shows
        Chart* c = fx->Chart1();
        QAction* item = Item(c, QStringLiteral("Погрешность"));
        if (before) item->trigger();
        fx->SetFields(fields[0], fields[1], fields[2], fields[3]);
        fx->Button("Button1")->click();
        if (!before) item->trigger();
        QCOMPARE(rec->boxes.size(), size_t(faults));
        QCOMPARE(c->SeriesCount(), 3);
        const LineSeries& e = *fx->Series(3);
        QVERIFY(e.Shown());
        QCOMPARE(e.Axis(), ValueAxis::RightLogarithmic);
        QVERIFY(c->yAxis2->visible());
        QCOMPARE(c->yAxis2->label(), QStringLiteral("|f − P|"));
        QCOMPARE(e.Count(), size_t(points));
        const std::vector<Point> want =
            ExpectedError(StrToFloat(fields[0].toStdString()), StrToFloat(fields[1].toStdString()),
                          fields[2].toInt(), fields[3].toInt(), size_t(points));
        QVERIFY(SameLine(e, want));

        const QStringList legend = LegendTexts(c);
        QCOMPARE(legend.size(), 3);
        if (points == 0) {
            QCOMPARE(legend[2], QStringLiteral("|f − P|"));
            return;
        }
        size_t at = 0;
        for (size_t i = 1; i < want.size(); ++i)
            if (want[i].y > want[at].y) at = i;
        QCOMPARE(legend[2], ErrorLine::LegendText(want[at].y, want[at].x));
        const QRegularExpression form(QStringLiteral("^\\|f − P\\|, макс\\. \\d,\\d{6}E[-+]\\d+ при x = -?[\\d,]+$"));
        QVERIFY2(form.match(legend[2]).hasMatch(), qPrintable(legend[2]));

        // The readout over the largest error shows the same number.
        QTRY_VERIFY(c->xAxis->range().contains(want[at].x));
        const QRect plot = c->axisRect()->rect();
        const int column = int(std::lround(c->xAxis->coordToPixel(want[at].x)));
        const QPoint over(std::clamp(column, plot.left(), plot.right()), plot.center().y());
        MoveMouse(c, over);
        QVERIFY(c->ReadoutShown());
        const QList<QByteArray> lines = c->ReadoutText().toUtf8().split('\n');
        QCOMPARE(lines.size(), 4);
        const size_t i = c->ReadoutIndex();
        QVERIFY(lines[3].startsWith("|f(x) − P(x)| = "));
        double shown = 0;
        QVERIFY(ParseNumber(lines[3].mid(QByteArray("|f(x) − P(x)| = ").size()), shown));
        QVERIFY(std::abs(shown - e.Y(i)) <= 1e-6 * e.Y(i));
        if (i == at) QVERIFY(std::abs(shown - want[at].y) <= 1e-6 * want[at].y);
    }

    // Near the nodes the line shows the extended error, far below what two
    // doubles can tell apart.
    void errorAtTheNodesIsExtended() {
        Item(fx->Chart1(), QStringLiteral("Погрешность"))->trigger();
        fx->SetFields("4", "7", "6", "100");  // every 20th sample is a node
        fx->Button("Button1")->click();
        const LineSeries& e = *fx->Series(3);
        int tiny = 0, zero = 0;
        for (size_t i = 0; i < e.Count(); i += 20) {
            QVERIFY2(e.Y(i) < 1e-17, qPrintable(QString::number(e.Y(i))));
            tiny += e.Y(i) > 0;
            zero += e.Y(i) == 0;
        }
        QVERIFY(tiny > 0);
        QVERIFY(zero > 0);  // at A, exact: a gap in the line, 0 in the table
        QVERIFY(QString::fromUtf8(Copied(fx->Chart1())).split(u'\n')[1].endsWith(QStringLiteral("\t0")));
    }

    // The copied points carry the error as a fourth column while it shows.
    void fourthColumnReadsBack() {
        const SeparatorGuard sep(',');
        Chart* c = fx->Chart1();
        fx->SetFields("7", "4", "9", "1000");
        fx->Button("Button1")->click();
        Item(c, QStringLiteral("Погрешность"))->trigger();
        QList<QByteArray> rows = Copied(c).split('\n');
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.takeFirst(), QStringLiteral("x\tИсходная функция\tАппроксимация\t|f − P|").toUtf8());
        QCOMPARE(size_t(rows.size()), fx->Series(1)->Count());
        for (size_t i = 0; i < size_t(rows.size()); ++i) {
            const QList<QByteArray> cells = rows[qsizetype(i)].split('\t');
            QCOMPARE(cells.size(), 4);
            for (int k = 0; k < 4; ++k) {
                double v = 0;
                QVERIFY2(ParseNumber(cells[k], v), cells[k].constData());
                const LineSeries& s = *fx->Series(k == 0 ? 1 : k);
                QVERIFY(Same(v, k == 0 ? s.X(i) : s.Y(i)));
            }
        }
        Item(c, QStringLiteral("Погрешность"))->trigger();
        QVERIFY(!Copied(c).contains("|f − P|"));
        QCOMPARE(fx->Series(3)->Count(), size_t(0));  // nor its memory
        QVERIFY(!c->yAxis2->visible());
    }

    // The error line counts in the memory budget while it shows.
    void errorLineCountsInTheBudget() {
        SetMemoryBudget(60 * 4 * sizeof(double));
        fx->Button("Button1")->click();
        QCOMPARE(fx->Series(1)->Count(), size_t(80));  // x and two lines
        Item(fx->Chart1(), QStringLiteral("Погрешность"))->trigger();  // 80 more do not fit
        QCOMPARE(rec->boxes.size(), size_t(2));
        QCOMPARE(rec->boxes[1].text, QStringLiteral("Out of memory."));
        QCOMPARE(fx->Series(3)->Count(), size_t(0));
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(3));
        QCOMPARE(rec->boxes[2].text, QStringLiteral("Out of memory."));
        for (int k = 1; k <= 3; ++k) QCOMPARE(fx->Series(k)->Count(), size_t(60));
    }

    // Keys the window takes in one go, as when it was busy a moment: F10,
    // "Копировать точки" by its letter, F10 and a checkable item by its
    // letter. The copy runs once, first, inside no other work, and the
    // item's line is computed after it; for few samples and for enough that
    // the copy still runs when the line's turn comes.
    void copyThenItemByLetter_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("line");  // the series the item computes, 0 for none
        QTest::addColumn<int>("M");
        for (int M : {1000, 200000}) {
            const QByteArray m = " M=" + QByteArray::number(M);
            QTest::newRow("Узлы" + m) << QStringLiteral("Узлы") << 0 << M;
            QTest::newRow("Погрешность" + m) << QStringLiteral("Погрешность") << 3 << M;
            QTest::newRow("Полином по узлам Чебышёва" + m) << QStringLiteral("Полином по узлам Чебышёва") << 4 << M;
        }
    }
    void copyThenItemByLetter() {
        QFETCH(QString, item);
        QFETCH(int, line);
        QFETCH(int, M);
        BackgroundWork::SetDelay(0);  // a command's box shows at once
        fx->SetFields("4", "7", "6", QString::number(M));
        fx->Button("Button1")->click();
        QTRY_COMPARE(QApplication::activeWindow(), fx->form.get());
        Chart* c = fx->Chart1();
        QMenu* menu = c->ContextMenu();
        QAction* copy = Item(c, QStringLiteral("Копировать точки"));
        QAction* toggled = Item(c, item);
        QApplication::clipboard()->clear();
        struct Copy {
            bool boxShown;
            size_t linePoints;
        };
        std::vector<Copy> copies;
        QObject context;
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &context, [&] {
            if (!QApplication::clipboard()->mimeData()->hasText()) return;
            copies.push_back({ProgressBox() != nullptr, line ? fx->Series(line)->Count() : 0});
        });
        auto letter = [](const QAction* a) { return QString(a->text().at(a->text().indexOf(u'&') + 1)); };
        fx->Edit(3)->setFocus();
        QTest::keyClick(fx->Edit(3), Chart::kMenuKey);
        QVERIFY(menu->isVisible());
        QTest::sendKeyEvent(QTest::Click, menu, Qt::Key_unknown, letter(copy), Qt::NoModifier);
        QVERIFY(!menu->isVisible());
        QTest::keyClick(fx->Edit(3), Chart::kMenuKey);
        QVERIFY(menu->isVisible());
        QTest::sendKeyEvent(QTest::Click, menu, Qt::Key_unknown, letter(toggled), Qt::NoModifier);
        QVERIFY(toggled->isChecked());
        QTRY_COMPARE(copies.size(), size_t(1));
        QVERIFY(!copies[0].boxShown);
        QCOMPARE(copies[0].linePoints, size_t(0));
        if (line) QTRY_COMPARE(fx->Series(line)->Count(), size_t(M + 1));
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QCOMPARE(copies.size(), size_t(1));
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

    // Two chart commands chosen while a command runs, after a click and a
    // key were kept: once it has ended, the first command runs, then the
    // second, then the click and the key.
    void chartCommandsRunInTurnAheadOfTheKeys() {
        BackgroundWork::SetDelay(0);
        constexpr int M = 500000;  // the copy fits a sheet, asks nothing
        fx->SetFields("4", "7", "6", QString::number(M));
        Chart* c = fx->Chart1();
        QAction* copy = Item(c, QStringLiteral("Копировать точки"));
        QAction* error = Item(c, QStringLiteral("Погрешность"));
        KeyEdit* edit = fx->Edit(3);
        QTest::mouseMove(edit, QPoint(1, 1), 500);  // no double click with the last test's
        QApplication::clipboard()->clear();
        // What the others had done when the copy ran and when the key arrived.
        struct Seen {
            QString field;
            size_t errorPoints;
        };
        std::vector<Seen> atCopy, atKey;
        QObject context;
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &context, [&] {
            if (QApplication::clipboard()->mimeData()->hasText()) atCopy.push_back({edit->text(), fx->Series(3)->Count()});
        });
        QObject::connect(edit, &QLineEdit::textChanged, &context,
                         [&] { atKey.push_back({edit->text(), fx->Series(3)->Count()}); });
        bool chosen = false;
        During during([&] {
            if (!ProgressBox()) return false;
            if (!chosen) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
                copy->trigger();
                error->trigger();
                chosen = true;
            }
            return false;
        });
        fx->Button("Button1")->click();
        QVERIFY(chosen);
        QTRY_COMPARE(edit->text(), QStringLiteral("61"));
        QTRY_VERIFY(KeptInput::Instance().Idle());
        QCOMPARE(atCopy.size(), size_t(1));
        QCOMPARE(atCopy[0].field, QStringLiteral("6"));
        QCOMPARE(atCopy[0].errorPoints, size_t(0));
        QCOMPARE(atKey.size(), size_t(1));
        QCOMPARE(atKey[0].errorPoints, size_t(M + 1));
        QCOMPARE(rec->boxes.size(), size_t(0));
    }

private:
    std::vector<QAction*> Items() const {
        std::vector<QAction*> items;
        for (const char* text : {"Узлы", "Погрешность"}) items.push_back(Item(fx->Chart1(), QString::fromUtf8(text)));
        return items;
    }
};

UI_TEST_MAIN(ChartItemsTest)
#include "ChartItemsTest.moc"
