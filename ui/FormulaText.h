#pragma once
// What the formula dialog says of a formula it cannot read: the fault and
// where it is.
#include <QString>

#include "function/Formula.h"

// "Неизвестное имя «sinx» в позиции 1", "Пустая формула", ...
QString FormulaErrorText(const FormulaError& error);
