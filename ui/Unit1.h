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

    void Button1Click();
    void Button2Click();
    void Edit1KeyPress(QChar& Key);
    void Edit2KeyPress(QChar& Key);
    void Edit3KeyPress(QChar& Key);
    void Edit4KeyPress(QChar& Key);
    // "Сходимость…" in the menu of Label5 and Button2.
    void ConvergenceItemClick();

private:
    // A, B and M as the Integral command reads them; false after its notice.
    bool ReadIntegralFields(Extended& A, Extended& B, int& M);
};
