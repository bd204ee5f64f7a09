/*
 * Supplies the lesson's table of functions and turns a formula's text into a function to study.
 * The table holds formulas as plain text, and only an entry with a function of its own also points
 * to it. FunctionOf parses a text and returns either the function or the message for its parse
 * error, so the caller must check which one it holds.
 */
#include "ui/Functions.h"

#include "platform/TextConvert.h"
#include "ui/FormulaText.h"

const std::vector<LessonFunction>& LessonFunctions() {
    // Built on the first call and kept until the program ends, so references to entries stay valid
    // between calls. Entries that leave out the last value get a null `own`.
    static const std::vector<LessonFunction> functions{
        {QStringLiteral("e^x/x^3 − sin^3(x), функция программы"),
         QStringLiteral("На [4; 7] всё сходится быстро; в 0 у неё полюс."), QStringLiteral("exp(x)/x^3-sin(x)^3"), 4, 7,
         &ProgramFunction()},
        {QStringLiteral("Функция Рунге 1/(1 + 25x²)"),
         QStringLiteral("По равноотстоящим узлам погрешность растёт с n, по узлам Чебышёва падает."),
         QStringLiteral("1/(1+25*x^2)"), -1, 1},
        {QStringLiteral("|x|"), QStringLiteral("Излом в 0: интерполяция и формула Гаусса сходятся медленно."),
         QStringLiteral("abs(x)"), -1, 1},
        {QStringLiteral("e^x"), QStringLiteral("Гладкая: всё сходится сразу."), QStringLiteral("exp(x)"), -1, 1},
        {QStringLiteral("sin(x)"), QStringLiteral("Гладкая и периодическая."), QStringLiteral("sin(x)"), -3, 3},
        {QStringLiteral("√x"), QStringLiteral("Производная бесконечна на конце: формула Гаусса теряет порядок."),
         QStringLiteral("sqrt(x)"), 0, 1},
        {QStringLiteral("x^5"),
         QStringLiteral("Многочлен: формула Гаусса по трём точкам точна, интерполяция по шести узлам тоже."),
         QStringLiteral("x^5"), -1, 1},
    };
    return functions;
}

std::variant<StudiedFunction, QString> FunctionOf(const QString& formula) {
    // The flag is true where the decimal separator is a comma, so the reading of a formula can
    // depend on that setting.
    std::variant<Formula, FormulaError> read = Formula::Parse(formula.toStdString(), DecimalSeparator() == ',');
    if (const FormulaError* error = std::get_if<FormulaError>(&read)) return FormulaErrorText(*error);
    // The error case has returned above, so the variant holds a Formula here and std::get cannot
    // throw.
    return FormulaFunction(std::move(std::get<Formula>(read)));
}
