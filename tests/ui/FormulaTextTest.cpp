// The formula dialog's messages for formulas it cannot read, from the reader
// itself.
#include <QTest>

#include "function/Formula.h"
#include "ui/FormulaText.h"

// Runs Formula::Parse on unreadable formulas and compares the wording FormulaErrorText makes of
// each error with the Russian message expected. The data slot supplies formula and message pairs,
// and Qt Test calls the checking slot once per row. Expected positions count from 1.
class FormulaTextTest : public QObject {
    Q_OBJECT
private slots:
    void messages_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const QString& formula, const QString& message) {
            QTest::newRow(name) << formula << message;
        };
        row("empty", " ", QStringLiteral("Пустая формула"));
        row("character", "x+#", QStringLiteral("Недопустимый символ «#» в позиции 3"));
        // The null QString is a marker: messages() swaps it for the bytes "x+\xFF", whose third
        // byte is the bad one, hence position 3.
        row("not utf-8", QString(), QStringLiteral("Недопустимый символ «\uFFFD» в позиции 3"));
        row("name", "sinx", QStringLiteral("Неизвестное имя «sinx» в позиции 1"));
        row("cyrillic name", QStringLiteral("2*синус(x)"), QStringLiteral("Неизвестное имя «синус» в позиции 3"));
        row("operand", "2+*3", QStringLiteral("Не хватает операнда в позиции 3"));
        // The missing operand is placed one past the end: "2*" has two characters, so position 3.
        row("operand at the end", "2*", QStringLiteral("Не хватает операнда в позиции 3"));
        // The position is that of the unclosed bracket, the seventh character, not the end of the
        // text.
        row("close", "(x+1)*(x", QStringLiteral("Не хватает закрывающей скобки к скобке в позиции 7"));
        row("open", "(x+1))", QStringLiteral("Лишняя закрывающая скобка в позиции 6"));
        row("function", "sin x", QStringLiteral("После «sin» нужна открывающая скобка, позиция 5"));
        row("product", "2x", QStringLiteral("Между «2» и «x» нужен знак операции, позиция 2"));
        row("product of parentheses", "(x)(x)", QStringLiteral("Между «)» и «(» нужен знак операции, позиция 4"));
        row("number", "1e5000", QStringLiteral("Число «1e5000» в позиции 1 вне диапазона"));
        // One character over the limit. The digits also form a number out of range, so the length
        // message must win.
        row("long", QString(10001, u'1'), QStringLiteral("Формула длиннее 10 000 символов"));
        // With 200 levels allowed, the 201st bracket is the first too deep.
        row("deep", QString(300, u'(') + u'x', QStringLiteral("Скобки вложены глубже 200 уровней, позиция 201"));
        row("operations", QString(300, u'-') + u'x', QStringLiteral("Операции вложены глубже 200 уровней, позиция 201"));
    }
    void messages() {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        // A byte that is not UTF-8 cannot come from a QString.
        const std::string text = formula.isNull() ? std::string("x+\xFF") : formula.toStdString();
        const auto result = Formula::Parse(text, false);
        // Must precede std::get, which throws if the formula was read after all; QVERIFY leaves
        // the slot on failure.
        QVERIFY(std::holds_alternative<FormulaError>(result));
        QCOMPARE(FormulaErrorText(std::get<FormulaError>(result)), message);
    }
};

QTEST_GUILESS_MAIN(FormulaTextTest)
#include "FormulaTextTest.moc"
