// The guide F1 opens: every text it quotes in «…» is the program's own (its
// forms, the texts of ui/*.cpp, the error messages), and F1 from each window
// shows one help window, which Esc closes and a study window does not block.
// That it keeps the program from ending no more than it should is checked on
// a real display, by the installed program (tests/install/installed.sh).
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QWindow>

#include "platform/HelpWindow.h"
#include "ui/Convergence.h"
#include "ui/DividedDifferences.h"
#include "ui/ErrorByNodes.h"
#include "ui/Help.h"
#include "UiTest.h"

namespace {

QString ReadSource(const QString& path) {
    QFile file(QStringLiteral(NEWTON_GAUSS_SOURCE_DIR "/") + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Unescaped(QString text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A text as the window shows it: no mnemonic marks, "…" for an argument,
// every run of blanks one space.
QString AsShown(QString text) {
    text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    text.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral("…"));
    return text.simplified();
}

// The program's own texts: the forms' strings, the QStringLiteral texts of
// ui/*.cpp (pieces of one literal joined) and the string literals of the
// error messages.
QStringList ProgramTexts() {
    QStringList texts;
    const QDir ui(QStringLiteral(NEWTON_GAUSS_SOURCE_DIR "/ui"));
    static const QRegularExpression uiString(QString::fromUtf8(R"(<string(?! notr="true")[^>]*>([^<]*)</string>)"));
    for (const QString& name : ui.entryList({QStringLiteral("*.ui")})) {
        for (const auto& m : uiString.globalMatch(ReadSource(QStringLiteral("ui/") + name))) {
            QString text = m.captured(1);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            texts << AsShown(text);
        }
    }
    static const QRegularExpression literal(QString::fromUtf8(R"re("((?:[^"\\]|\\.)*)")re"));
    auto pieces = [](const QString& code) {
        QString text;
        for (const auto& m : literal.globalMatch(code)) text += Unescaped(m.captured(1));
        return AsShown(text);
    };
    static const QRegularExpression qstring(QString::fromUtf8(R"re(QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re"));
    for (const QString& name : ui.entryList({QStringLiteral("*.cpp")}))
        for (const auto& m : qstring.globalMatch(ReadSource(QStringLiteral("ui/") + name))) texts << pieces(m.captured(1));
    for (const QString& path : {QStringLiteral("numerics/Exceptions.h"), QStringLiteral("platform/TextConvert.cpp")})
        for (const auto& m : literal.globalMatch(ReadSource(path))) texts << AsShown(Unescaped(m.captured(1)));
    texts.removeAll(QString());
    return texts;
}

bool IsProgramText(const QStringList& texts, const QString& quote) {
    const QString shown = quote.simplified();
    for (const QString& text : texts)
        if (text.contains(shown)) return true;
    // A number the guide quotes may be an argument the program fills in
    // ("%1", "…" in the program's texts), as the node limit is.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    if (!shown.contains(number)) return false;
    QString pattern;
    qsizetype at = 0;
    for (const auto& m : number.globalMatch(shown)) {
        pattern += QRegularExpression::escape(shown.mid(at, m.capturedStart() - at));
        pattern += QStringLiteral("(?:") + m.captured() + QStringLiteral("|…)");
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(shown.mid(at));
    const QRegularExpression withArguments(pattern);
    for (const QString& text : texts)
        if (withArguments.match(text).hasMatch()) return true;
    return false;
}

// The texts the guide quotes, as the help window shows it.
QStringList Quotes(const QString& guide) {
    static const QRegularExpression quoted(QStringLiteral("«([^»]*)»"));
    QStringList quotes;
    for (const auto& m : quoted.globalMatch(guide)) quotes << m.captured(1);
    return quotes;
}

}  // namespace

class GuideTest : public WindowTest {
    Q_OBJECT
private:
    static QTextBrowser* Help() { return OpenHelpWindow(); }

    // F1 in `window`; returns the help window it shows.
    static QTextBrowser* PressF1(QWidget* window) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_F1);
        return Help() && Help()->isVisible() ? Help() : nullptr;
    }

    static int HelpWindows() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("HelpWindow") && w->isVisible()) ++count;
        return count;
    }

    // The study window `kind` opened from the main window with the default fields.
    QWidget* OpenStudyWindow(const QString& kind) {
        TForm1* form = fx->form.get();
        if (kind == QStringLiteral("main")) return form;
        if (kind == QStringLiteral("Сходимость")) {
            fx->SetFields(QStringLiteral("4"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("2"));
            form->ConvergenceItemClick();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TConvergenceForm*>(w) && w->isVisible()) return w;
            return nullptr;
        }
        if (kind == QStringLiteral("Погрешность по числу узлов")) {
            form->ErrorByNodesClick();
            return form->ErrorByNodes;
        }
        form->DividedDifferencesClick();
        return form->DividedDifferences;
    }

private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        if (Help()) delete Help();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TConvergenceForm*>(w)) delete w;
        CloseWindow();
    }

    // Every «…» of the guide, as the help window shows it, is found among
    // the program's texts; a text the program does not have is not.
    void quotesAreTheProgramsTexts() {
        QTextBrowser* help = PressF1(fx->form.get());
        QVERIFY(help);
        const QStringList texts = ProgramTexts();
        QVERIFY2(texts.contains(QStringLiteral("Сходимость…")), "the program's texts were not read");
        QVERIFY(!IsProgramText(texts, QStringLiteral("Сходимость ряда")));
        const QStringList quotes = Quotes(help->toPlainText());
        QVERIFY2(quotes.size() >= 50, qPrintable(QString::number(quotes.size())));
        QStringList strangers;
        for (const QString& quote : quotes)
            if (!IsProgramText(texts, quote)) strangers << quote;
        QVERIFY2(strangers.isEmpty(), qPrintable(QStringLiteral("not the program's: «") +
                                                 strangers.join(QStringLiteral("», «")) + u'»'));
    }

    // F1 from every window shows the one help window, titled in Russian,
    // with the guide; F1 again raises the same; Esc closes it.
    void f1FromEveryWindow_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("main window") << "main";
        QTest::newRow("Сходимость") << "Сходимость";
        QTest::newRow("Погрешность по числу узлов") << "Погрешность по числу узлов";
        QTest::newRow("Разделённые разности") << "Разделённые разности";
    }
    void f1FromEveryWindow() {
        QFETCH(QString, kind);
        QWidget* window = OpenStudyWindow(kind);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTextBrowser* help = PressF1(window);
        QVERIFY(help);
        QCOMPARE(help->windowTitle(), QStringLiteral("Справка"));
        QCOMPARE(help->source(), QUrl(QString::fromLatin1(kGuideSource)));
        QVERIFY(help->toPlainText().contains(QStringLiteral("Аппроксимировать")));
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // Again from the window, and from the main window where it takes input.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(PressF1(window), help);
        if (window->windowModality() == Qt::NonModal) {
            fx->form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
            QCOMPARE(PressF1(fx->form.get()), help);
        }
        QCOMPARE(HelpWindows(), 1);
        // Esc through the window system, as a key the user types: a window-modal
        // study window must not block it.
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!Help());
        QVERIFY(window->isVisible());
    }
};

UI_TEST_MAIN(GuideTest)
#include "GuideTest.moc"
