#include "ui/Functions.h"

#include "platform/TextConvert.h"
#include "ui/FormulaText.h"

const std::vector<LessonFunction>& LessonFunctions() {
    static const std::vector<LessonFunction> functions{
        {QStringLiteral("e^x/x^3 − sin^3(x), функция программы"), QStringLiteral("exp(x)/x^3-sin(x)^3"), 4, 7},
        {QStringLiteral("Функция Рунге 1/(1 + 25x²): равноотстоящие узлы расходятся, узлы Чебышёва сходятся"),
         QStringLiteral("1/(1+25*x^2)"), -1, 1},
        {QStringLiteral("|x|: излом, все методы сходятся медленно"), QStringLiteral("abs(x)"), -1, 1},
        {QStringLiteral("e^x: гладкая, всё сходится сразу"), QStringLiteral("exp(x)"), -1, 1},
        {QStringLiteral("sin(x)"), QStringLiteral("sin(x)"), -3, 3},
        {QStringLiteral("√x: особенность на конце, формула Гаусса теряет порядок"), QStringLiteral("sqrt(x)"), 0, 1},
        {QStringLiteral("x^5: формула Гаусса по 3 точкам точна, интерполяция по 6 узлам тоже"),
         QStringLiteral("x^5"), -1, 1},
    };
    return functions;
}

std::variant<StudiedFunction, QString> FunctionOf(const QString& formula) {
    std::variant<Formula, FormulaError> read = Formula::Parse(formula.toStdString(), DecimalSeparator() == ',');
    if (const FormulaError* error = std::get_if<FormulaError>(&read)) return FormulaErrorText(*error);
    return FormulaFunction(std::move(std::get<Formula>(read)));
}
