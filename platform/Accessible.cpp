#include "platform/Accessible.h"

#include <QAccessibleWidget>

#include "platform/Chart.h"

namespace {

// The chart: a chart with its description, and the readout as its value.
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(Chart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override {
        const auto* chart = static_cast<const Chart*>(widget());
        if (t == QAccessible::Value) return chart->ReadoutShown() ? chart->ReadoutText() : QString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* chart = qobject_cast<Chart*>(widget)) return new ChartAccessible(chart);
    // A window of the program's own, made straight from QWidget, is a
    // frame; Qt would call it a client area.
    if (widget->isWindow() && widget->metaObject()->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }
