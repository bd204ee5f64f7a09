#pragma once
// Shared pieces of the window tests: the real application object, a
// recorder for the boxes, and access to the form's controls by name.
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/Chart.h"
#include "platform/Controls.h"
#include "numerics/Extended.h"
#include "platform/Memory.h"
#include "platform/MessageBoxes.h"
#include "ui/ChartCommands.h"
#include "ui/Unit1.h"

// The notices as the boxes show them (the carriage return as a line break).
inline const QString kRealNotice = QStringLiteral("Вводить можно только цифры,запятую и минус!");
inline const QString kIntNotice = QStringLiteral("Вводить можно только цифры!");
inline const QString kAllFields = QStringLiteral("Ошибка ввода данных!\nВсе поля должны быть заполнены!");
inline const QString kFields = QStringLiteral("Ошибка ввода данных!\nПоля должны быть заполнены!");
inline const QString kNodes = QStringLiteral("Количество узловых точек должно быть не менее 2 и не более 50");
inline const QString kSteps = QStringLiteral("Количество шагов должно быть не менее 2 и не более 2147483647");

// The names the chart's legend shows, in its order.
inline QStringList LegendTexts(Chart* chart) {
    QStringList texts;
    for (int i = 0; i < chart->legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(chart->legend->item(i)))
            texts << item->plottable()->name();
    return texts;
}

struct ShownBox {
    BoxKind kind;
    QString caption;
    QString text;
};

// Takes the place of the boxes while it lives.
class BoxRecorder {
public:
    BoxRecorder() {
        SetBoxHook([this](BoxKind kind, const QString& caption, const QString& text) {
            boxes.push_back({kind, caption, text});
        });
    }
    ~BoxRecorder() { SetBoxHook({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<ShownBox> boxes;
};

// A fresh, shown and active main window.
class FormFixture {
public:
    FormFixture() : form(std::make_unique<TForm1>()) {
        form->show();
        active = QTest::qWaitForWindowActive(form.get());
    }

    template <typename T = QWidget>
    T* Get(const char* name) const {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    KeyEdit* Edit(int i) const { return Get<KeyEdit>(QByteArray("Edit" + QByteArray::number(i)).constData()); }
    QAbstractButton* Button(const char* name) const { return Get<QAbstractButton>(name); }
    QLabel* Label(const char* name) const { return Get<QLabel>(name); }
    Chart* Chart1() const { return Get<Chart>("Chart1"); }
    LineSeries* Series(int i) const { return Chart1()->Series(i - 1); }

    void SetFields(const QString& a, const QString& b, const QString& n, const QString& m) const {
        Edit(1)->setText(a);
        Edit(2)->setText(b);
        Edit(3)->setText(n);
        Edit(4)->setText(m);
    }

    std::unique_ptr<TForm1> form;
    bool active = false;
};

// The base of the window tests: each case opens a fresh, active window,
// with a recorder in place of the boxes where the case reads them, and
// leaves the box delay and the memory budget as it found them.
class WindowTest : public QObject {
protected:
    bool OpenWindow(bool recordBoxes = true) {
        fx = std::make_unique<FormFixture>();
        if (recordBoxes) rec = std::make_unique<BoxRecorder>();
        return fx->active;
    }
    void CloseWindow() {
        BackgroundWork::SetDelay(500);
        SetMemoryBudget(0);
        rec.reset();
        fx.reset();
    }

    std::unique_ptr<FormFixture> fx;
    std::unique_ptr<BoxRecorder> rec;
};

// The test's main with the program's own application object.
#define UI_TEST_MAIN(TestClass)                  \
    int main(int argc, char** argv) {            \
        SetFloatingPointPolicy();                \
        Application app(argc, argv);             \
        TestClass test;                          \
        return QTest::qExec(&test, argc, argv);  \
    }
