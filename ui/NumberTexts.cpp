/*
 * Gives each kind of number its text by fixing the formatter and digit count for it, then
 * converting the result to a QString; counts go through QLocale instead.
 */
#include "ui/NumberTexts.h"

#include <QLocale>
#include <string>

#include "platform/NumberText.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString IntegralText(Extended value) { return Text(FixedText(value)); }

QString FullText(Extended value) { return Text(ShortestText(value)); }

QString TypedText(Extended value) { return Text(PlainText(value)); }

QString EstimateText(Extended value) { return Text(RoundedText(value, 3)); }

// The dereferenced value selects the Extended overload, so this does not call itself.
QString FullText(const std::optional<Extended>& value) { return value ? FullText(*value) : QString(); }

QString EstimateText(const std::optional<Extended>& value) { return value ? EstimateText(*value) : QString(); }

QString ErrorText(double value) { return Text(ScientificText(value, 6)); }

QString XText(double x) { return Text(RoundedDoubleText(x, 7)); }

QString ExactText(double value) { return Text(ShortestDoubleText(value)); }

// The locale is fixed to Russian, so the grouping does not follow the system's settings.
QString CountText(uint64_t count) { return QLocale(QLocale::Russian).toString(qulonglong(count)); }
