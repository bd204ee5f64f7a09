#pragma once
// The texts the platform's machinery shows, as the windows hand them to it:
// the progress box, the failure to save a file, counted points.
#include <QString>
#include <cstdint>

#include "platform/Background.h"
#include "platform/WholeFile.h"
#include "ui/NumberTexts.h"  // CountText, for the counts in these texts and beside them

// The Russian word for a count: `one` for 1, 21, 31 ...; `few` for 2 to 4,
// 22 to 24 ...; `many` for the rest, 11 to 14 included.
QString Plural(uint64_t count, const QString& one, const QString& few, const QString& many);

// "N точка", "N точки", "N точек".
QString PointsCount(uint64_t count);

// "Осталось примерно 5 с", "... 2 мин 5 с", "... 1 ч 2 мин".
QString TimeLeftText(int64_t seconds);

// The progress box's texts: "Отмена" and the time left.
const ProgressTexts& ProgressBoxTexts();

// "Не удалось сохранить «path»: reason", and the reasons of the program's own.
const FileTexts& SaveFailureTexts();
