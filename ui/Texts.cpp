/*
 * Builds the Russian wording for counts, time left, the progress box and failed saves. The two
 * sets of texts are made on first use and shared by reference, and the progress box's set carries
 * TimeLeftText as a function to call.
 */
#include "ui/Texts.h"

QString Plural(uint64_t count, const QString& one, const QString& few, const QString& many) {
    const uint64_t tens = count % 100, ones = count % 10;
    // Tested before the last digit: 111 ends in 1 but has tens 11, so it takes `many`, while 121
    // takes `one`.
    if (tens >= 11 && tens <= 14) return many;
    if (ones == 1) return one;
    return ones >= 2 && ones <= 4 ? few : many;
}

QString PointsCount(uint64_t count) {
    return CountText(count) + u' ' +
           Plural(count, QStringLiteral("точка"), QStringLiteral("точки"), QStringLiteral("точек"));
}

QString TimeLeftText(int64_t seconds) {
    if (seconds < 60) return QStringLiteral("Осталось примерно %1 с").arg(seconds);
    if (seconds < 3600) return QStringLiteral("Осталось примерно %1 мин %2 с").arg(seconds / 60).arg(seconds % 60);
    // For 3725 seconds this gives 1 hour and 62 % 60 = 2 minutes; the remaining 5 seconds are
    // dropped.
    return QStringLiteral("Осталось примерно %1 ч %2 мин").arg(seconds / 3600).arg(seconds / 60 % 60);
}

const ProgressTexts& ProgressBoxTexts() {
    static const ProgressTexts texts{QStringLiteral("Отмена"), TimeLeftText};
    return texts;
}

const FileTexts& SaveFailureTexts() {
    static const FileTexts texts{QStringLiteral("Не удалось сохранить «%1»: %2"), QStringLiteral("ошибка записи"),
                                 QStringLiteral("запись прервана")};
    return texts;
}
