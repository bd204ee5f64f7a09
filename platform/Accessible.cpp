#include "platform/Accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMutex>
#include <set>

#include "platform/Chart.h"

namespace {

// The chart: a chart named by its title. Its description gives each line's
// count of points, or the readout while it shows; its value is the
// readout's x, and its text value the readout itself.
class ChartAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ChartAccessible(Chart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override {
        const Chart* chart = Owner();
        if (t == QAccessible::Value) return chart->ReadoutShown() ? chart->ReadoutText() : QString();
        if (t == QAccessible::Description && chart->ReadoutShown()) return chart->ReadoutText();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override {
        const Chart* chart = Owner();
        if (!chart->ReadoutShown() || chart->SeriesCount() == 0) return QVariant();
        const LineSeries* first = chart->Series(0);
        return chart->ReadoutIndex() < first->Count() ? QVariant(first->X(chart->ReadoutIndex())) : QVariant();
    }
    // The readout follows the mouse and the keys only.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return End(true); }
    QVariant minimumValue() const override { return End(false); }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    const Chart* Owner() const { return static_cast<const Chart*>(widget()); }
    QVariant End(bool last) const {
        const Chart* chart = Owner();
        if (chart->SeriesCount() == 0 || chart->Series(0)->Count() == 0) return QVariant();
        const LineSeries* first = chart->Series(0);
        return first->X(last ? first->Count() - 1 : 0);
    }
};

struct WindowClasses {
    QMutex mutex;
    std::set<const QMetaObject*> classes;
};
WindowClasses& Windows() {
    static WindowClasses windows;
    return windows;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* chart = qobject_cast<Chart*>(widget)) return new ChartAccessible(chart);
    if (widget->isWindow()) {
        WindowClasses& windows = Windows();
        const QMutexLocker lock(&windows.mutex);
        if (windows.classes.count(widget->metaObject())) return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

void AccessibleAsWindow(const QMetaObject& windowClass) {
    WindowClasses& windows = Windows();
    const QMutexLocker lock(&windows.mutex);
    windows.classes.insert(&windowClass);
}
