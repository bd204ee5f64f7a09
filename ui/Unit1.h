#pragma once
// The main window: four input fields, the chart, the two commands.
#include <QWidget>
#include <memory>

#include "function/StudiedFunction.h"
#include "numerics/Polinom_Hytona.h"
#include "platform/Chart.h"
#include "ui/ChebyshevLine.h"
#include "ui/ErrorLine.h"
#include "ui/LastApproximation.h"

namespace Ui {
class TForm1;
}  // namespace Ui

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    LineSeries* Series1;
    LineSeries* Series2;
    // The nodes of the last Approximate that built them, marked while the
    // chart menu's "Узлы" is checked.
    MarkSeries* Nodes;
    // The chart menu's "Погрешность".
    std::unique_ptr<ErrorLine> Error;
    // The chart menu's "Полином по узлам Чебышёва".
    std::unique_ptr<ChebyshevLine> Chebyshev;

    // The window "Погрешность по числу узлов", once opened.
    class TErrorByNodes* ErrorByNodes = nullptr;
    // The window "Разделённые разности", once opened.
    class TDividedDifferences* DividedDifferences = nullptr;
    // The function the commands study: the program's own until another is chosen.
    StudiedFunction Function = ProgramFunction();
    // What the last Approximate computed from, with its nodes.
    LastApproximation Last;

    void Button1Click();
    void ErrorByNodesClick();
    void DividedDifferencesClick();
    void Button2Click();
    void Edit1KeyPress(QChar& Key);
    void Edit2KeyPress(QChar& Key);
    void Edit3KeyPress(QChar& Key);
    void Edit4KeyPress(QChar& Key);
    // "Сходимость…" in the menu of Label5 and Button2.
    void ConvergenceItemClick();
    // "Функция…" in the menu of Label4 and the chart's.
    void FunctionItemClick();

private:
    // Label4 names the function the commands study.
    void ShowFunction();

    // A, B and M as the Integral command reads them; false after its notice.
    bool ReadIntegralFields(Extended& A, Extended& B, int& M);

    // How Approximate reads its input: the four fields read and converted; false
    // after the notice when one is empty.
    bool ReadApproximateFields(Extended& A, Extended& B, int& n, int& M);
    std::unique_ptr<Ui::TForm1> ui;
};
