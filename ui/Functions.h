#pragma once
// The functions a lesson studies, as the dialog "Функция" offers them, and
// the function of a formula the user types.
#include <QString>
#include <variant>
#include <vector>

#include "function/StudiedFunction.h"

struct LessonFunction {
    QString name;     // as the list shows it
    QString note;     // what it shows in the lesson
    QString formula;  // as the field shows it, in the formula language
    Extended A, B;    // the interval it is usually studied on
    // The function itself where it has one of its own (its own kernels),
    // taken while its formula stands as given; others are read as typed.
    const StudiedFunction* own = nullptr;
};

// The lesson's functions, the program's own first. Adding one is adding an
// entry here.
const std::vector<LessonFunction>& LessonFunctions();

// The function of `formula` as typed, or the message that says what is wrong
// with it and where.
std::variant<StudiedFunction, QString> FunctionOf(const QString& formula);
