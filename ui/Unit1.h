#pragma once
// The main window: four input fields, the chart, the two commands.
#include <QWidget>

#include "Chart.h"
#include "ui_Unit1.h"

class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    LineSeries* Series1;
    LineSeries* Series2;
    // The nodes of the last Approximate that built them, marked while the
    // chart menu's "Узлы" is checked.
    MarkSeries* Nodes;

    void Button1Click();
    void Button2Click();
    void Edit1KeyPress(QChar& Key);
    void Edit2KeyPress(QChar& Key);
    void Edit3KeyPress(QChar& Key);
    void Edit4KeyPress(QChar& Key);
};
