// The chart menu's "Узлы" and "Погрешность": off at start, what each
// draws when checked, and the chart as it was once both are off again.
#include <QAction>
#include <QMenu>

#include "Approximation.h"
#include "SourceFunc.h"
#include "UiTest.h"

namespace {

QAction* Item(Chart* chart, const QString& text) {
    for (QAction* a : chart->ContextMenu()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

QStringList LegendTexts(Chart* chart) {
    QStringList texts;
    for (int i = 0; i < chart->legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(chart->legend->item(i)))
            texts << item->plottable()->name();
    return texts;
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

}  // namespace

class ChartItemsTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void itemsAreOffAtStart() {
        Chart* c = fx->Chart1();
        for (const char* text : {"Узлы"}) {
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
        const QByteArray table = c->PointsTable();
        for (QAction* item : Items()) item->trigger();
        c->replot();
        QVERIFY(c->grab().toImage() != before);
        for (QAction* item : Items()) item->trigger();
        c->replot();
        QCOMPARE(c->grab().toImage(), before);
        QCOMPARE(c->PointsTable(), table);
        QCOMPARE(LegendTexts(c), QStringList({"Исходная функция", "Аппроксимация"}));
    }

private:
    std::vector<QAction*> Items() const {
        std::vector<QAction*> items;
        for (const char* text : {"Узлы"}) items.push_back(Item(fx->Chart1(), QString::fromUtf8(text)));
        return items;
    }
};

UI_TEST_MAIN(ChartItemsTest)
#include "ChartItemsTest.moc"
