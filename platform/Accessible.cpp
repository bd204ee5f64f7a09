#include "platform/Accessible.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QMutex>
#include <QPointer>
#include <set>

#include "platform/Chart.h"
#include "platform/Controls.h"
#include "platform/FieldAccessible.h"
#include "platform/DesktopKeys.h"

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

// A part of a window's status line, which is no widget: the line itself,
// and the message in it. Orca speaks a notification as it shows, and one
// inside a status bar without naming its role.
class StatusPart : public QAccessibleInterface {
public:
    StatusPart(QWidget* window, QAccessible::Role role, QAccessibleInterface* parent)
        : window_(window), role_(role), parent_(parent) {}

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? child_ : nullptr; }
    int childCount() const override { return child_ ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override { return child && child == child_ ? 0 : -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return QRect(); }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

    QAccessibleInterface* child_ = nullptr;
    QString text_;

private:
    QPointer<QWidget> window_;
    QAccessible::Role role_;
    QAccessibleInterface* parent_;
};

// One of the program's windows: a frame, inactive while a menu is open,
// with a status line as its last child once it has said something.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window),
          status_(new StatusPart(window, QAccessible::StatusBar, this)),
          message_(new StatusPart(window, QAccessible::Notification, status_)) {
        status_->child_ = message_;
        statusId_ = QAccessible::registerAccessibleInterface(status_);
        messageId_ = QAccessible::registerAccessibleInterface(message_);
    }
    ~WindowAccessible() override {
        QAccessible::deleteAccessibleInterface(messageId_);
        QAccessible::deleteAccessibleInterface(statusId_);
    }

    QAccessible::State state() const override {
        // Qt tells the window active again as a menu takes the keyboard and
        // as it gives it back; Orca would then announce the window.
        QAccessible::State state = QAccessibleWidget::state();
        if (QApplication::activePopupWidget()) state.active = false;
        return state;
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (Said() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        if (Said() && index == QAccessibleWidget::childCount()) return status_;
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == status_) return Said() ? QAccessibleWidget::childCount() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    void Say(const QString& text) {
        const bool first = !Said();
        message_->text_ = text;
        if (first) {
            QAccessibleEvent created(status_, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&created);
        } else {
            QAccessibleEvent renamed(message_, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        QAccessibleEvent shown(message_, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

private:
    bool Said() const { return !message_->text_.isEmpty(); }

    StatusPart* status_;
    StatusPart* message_;
    QAccessible::Id statusId_ = 0, messageId_ = 0;
};

// As a menu closes, Qt gives the focus back to the control that had it
// without telling screen readers, which then stay on the menu gone, or on
// the window once Qt tells it active: tell them of the control again.
class FocusBack : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason &&
            watched == QApplication::focusWidget() && !QApplication::activePopupWidget()) {
            QAccessibleEvent focus(watched, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
        return false;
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
    if (auto* edit = qobject_cast<KeyEdit*>(widget)) return new FieldAccessible(edit);
    if (widget->isWindow()) {
        WindowClasses& windows = Windows();
        const QMutexLocker lock(&windows.mutex);
        if (windows.classes.count(widget->metaObject())) return new WindowAccessible(widget);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
    qApp->installEventFilter(new FocusBack(qApp));
    InstallDesktopKeys();
}

void AccessibleAsWindow(const QMetaObject& windowClass) {
    WindowClasses& windows = Windows();
    const QMutexLocker lock(&windows.mutex);
    windows.classes.insert(&windowClass);
}

void Announce(QWidget* source, const QString& text) {
    if (text.isEmpty()) return;
    if (auto* window = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(source->window())))
        window->Say(text);
}
