/*
 * Turns a formula error into one Russian sentence, chosen by its kind and filled with the
 * position, the offending token or the limit that was passed.
 */
#include "ui/FormulaText.h"

namespace {

// The quotes set the token apart from the sentence around it, which matters for a lone sign such
// as «)».
QString Quoted(const std::string& token) { return u'«' + QString::fromStdString(token) + u'»'; }

// 10 000: thousands apart by a space.
QString Grouped(int n) {
    QString digits = QString::number(n);
    // Goes from the right, so an insertion does not shift the places still to come: 1234567
    // becomes 1234 567, then 1 234 567. Stopping at i > 0 keeps 100 free of a leading space.
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u' ');
    return digits;
}

}  // namespace

QString FormulaErrorText(const FormulaError& e) {
    using K = FormulaError::Kind;
    const QString at = QString::number(e.position);
    switch (e.kind) {
    case K::Empty: return QStringLiteral("Пустая формула");
    // One arg call with both texts fills the markers in a single pass, so a token that contains %2
    // itself is left as typed.
    case K::UnexpectedCharacter: return QStringLiteral("Недопустимый символ %1 в позиции %2").arg(Quoted(e.token), at);
    case K::UnknownName: return QStringLiteral("Неизвестное имя %1 в позиции %2").arg(Quoted(e.token), at);
    case K::MissingOperand: return QStringLiteral("Не хватает операнда в позиции %1").arg(at);
    case K::MissingOpenParenthesis: return QStringLiteral("Лишняя закрывающая скобка в позиции %1").arg(at);
    case K::MissingCloseParenthesis:
        return QStringLiteral("Не хватает закрывающей скобки к скобке в позиции %1").arg(at);
    case K::MissingFunctionParenthesis:
        return QStringLiteral("После %1 нужна открывающая скобка, позиция %2").arg(Quoted(e.token), at);
    case K::ImplicitProduct:
        return QStringLiteral("Между %1 и %2 нужен знак операции, позиция %3").arg(Quoted(e.previous), Quoted(e.token), at);
    case K::NumberOutOfRange: return QStringLiteral("Число %1 в позиции %2 вне диапазона").arg(Quoted(e.token), at);
    case K::TooLong: return QStringLiteral("Формула длиннее %1 символов").arg(Grouped(Formula::kMaxLength));
    case K::TooDeep:
        return QStringLiteral("Скобки вложены глубже %1 уровней, позиция %2").arg(QString::number(Formula::kMaxDepth), at);
    case K::TooManyPending:
        return QStringLiteral("Операции вложены глубже %1 уровней, позиция %2").arg(QString::number(Formula::kMaxDepth), at);
    }
    // Reached only by a kind outside the cases above.
    return QString();
}
