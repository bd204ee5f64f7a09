#pragma once
// The convergence window as its tests see it: opened from the menu item with
// the fields given, its table, chart and labels by name.
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <qcustomplot.h>

#include <cstring>

#include "ui/Convergence.h"
#include "UiTest.h"

// The chart's lines: each rule's true error, the program's rule last, then
// the chosen rule's Runge estimate and Richardson's error.
inline constexpr int kProgramLine = 4, kRungeLine = 5, kRichardsonLine = 6;
// The copied table: M, then seven columns a rule, the program's rule last.
inline constexpr int kRuleColumns = 7, kProgramColumn = 1 + 4 * kRuleColumns;

inline bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

inline TConvergenceForm* ConvergenceWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TConvergenceForm*>(w); c && c->isVisible()) return c;
    return nullptr;
}

// "Сходимость…" chosen with the fields A, B and M; returns once the window
// has done its rows.
inline TConvergenceForm* Converge(FormFixture& fx, const QString& a, const QString& b, const QString& m) {
    fx.SetFields(a, b, QStringLiteral("6"), m);
    fx.form->findChild<QAction*>(QStringLiteral("ConvergenceItem"))->trigger();
    return ConvergenceWindow();
}

inline QTableWidget* Table(TConvergenceForm* w) { return w->findChild<QTableWidget*>(QStringLiteral("Table")); }
inline QString Cell(TConvergenceForm* w, int row, int column) {
    const QTableWidgetItem* item = Table(w)->item(row, column);
    return item ? item->text() : QString();
}
inline QString Reference(TConvergenceForm* w) { return w->findChild<QLabel*>(QStringLiteral("ReferenceLabel"))->text(); }
inline QCustomPlot* Plot(TConvergenceForm* w) { return w->findChild<QCustomPlot*>(QStringLiteral("ErrorPlot")); }
