// The window's layout, the key filters of the fields, focus and closing.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

#include "UiTest.h"

// Opens the window, compares its geometry, fonts, texts and chart settings with fixed values, then
// drives it with key, mouse and input method events and reads back the field texts, the focus and
// whether the window is still shown. Each test and data row opens a window of its own, so a test
// may close or resize it. The tests of the key filters and commands create a BoxRecorder before
// the events they judge and count the boxes afterwards, also where none may appear.
class FormTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow(false)); }
    void cleanup() { CloseWindow(); }

    void windowAndControls() {
        TForm1& f = *fx->form;
        QCOMPARE(f.objectName(), QStringLiteral("Form1"));
        QCOMPARE(f.windowTitle(), QStringLiteral("Form1"));
        // Offscreen windows have no frame: the client is the outer size.
        QCOMPARE(f.frameGeometry(), QRect(191, 148, 830, 576));
        QVERIFY(f.maximumSize().width() > 830);  // sizable
        QCOMPARE(qApp->applicationName(), Application::Title());

        // A null `text` or a zero `pixelSize` skips that check; the chart's row uses both.
        struct Control {
            const char* name;
            QRect rect;
            const char* text;
            int pixelSize;
        };
        const Control controls[] = {
            {"Edit1", {24, 56, 57, 37}, "4", 24},
            {"Edit2", {104, 56, 57, 37}, "7", 24},
            {"Edit3", {376, 56, 57, 37}, "6", 24},
            {"Edit4", {648, 56, 89, 37}, "100", 24},
            {"Chart1", {8, 104, 801, 297}, nullptr, 0},
            {"Button1", {8, 416, 257, 49}, "Аппроксимировать", 24},
            {"Button2", {8, 480, 257, 49}, "Вычислить интеграл", 24},
            {"Label5", {272, 488, 6, 29}, "", 24},
            {"BitBtn1", {640, 456, 169, 65}, "&Close", 24},
        };
        for (const Control& c : controls) {
            QWidget* w = fx->Get(c.name);
            QVERIFY2(w, c.name);
            QCOMPARE(w->geometry(), c.rect);
            if (c.text) {
                // What is neither a line edit nor a button is taken for a label here, so a row for
                // another kind of widget must have a null `text`: the last cast would give a null
                // pointer.
                const QString text = qobject_cast<QLineEdit*>(w)         ? qobject_cast<QLineEdit*>(w)->text()
                                     : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                                         : qobject_cast<QLabel*>(w)->text();
                QCOMPARE(text, QString::fromUtf8(c.text));
            }
            if (c.pixelSize) {
                QCOMPARE(w->font().pixelSize(), c.pixelSize);
                // family() gives the name the font was asked for, not the font drawn. Which real
                // font is used for it is what QFontInfo tells further down.
                QCOMPARE(w->font().family(), QStringLiteral("MS Sans Serif"));
            }
        }
        QCOMPARE(f.font().pixelSize(), 11);

        // Labels keep their place and fit their text.
        struct Caption {
            const char* name;
            QPoint pos;
            const char* text;
            int pixelSize;
            QColor color;
        };
        const Caption captions[] = {
            {"Label1", {24, 16}, "Интервал", 32, Qt::black},
            {"Label2", {248, 16}, "Кол-во узловых точек", 32, Qt::black},
            {"Label3", {648, 16}, "Шагов", 32, Qt::black},
            {"Label4", {280, 416}, "Исходная функция f(x)=e^x/x^3-sin^3(x)", 24, Qt::blue},
        };
        for (const Caption& c : captions) {
            QLabel* l = fx->Label(c.name);
            QCOMPARE(l->pos(), c.pos);
            QCOMPARE(l->text(), QString::fromUtf8(c.text));
            QCOMPARE(l->font().pixelSize(), c.pixelSize);
            QCOMPARE(l->palette().color(QPalette::WindowText), c.color);
            // Only the positions of the captions are fixed; their widths depend on the font, so
            // each is measured against its own size hint, which is the room the text needs.
            QVERIFY(l->width() >= l->sizeHint().width());
        }
        QCOMPARE(fx->Label("Label5")->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Neighbours do not run into each other with the fonts of this desktop.
        QVERIFY(fx->Label("Label2")->geometry().right() < fx->Label("Label3")->x());
        // Either condition keeps the two apart. At its designed width of 438 Label4 reaches from
        // 280 to 717, past the 640 where BitBtn1 begins, so there it has to end above y = 456.
        QVERIFY(fx->Label("Label4")->geometry().bottom() < fx->Button("BitBtn1")->y() ||
                fx->Label("Label4")->geometry().right() < fx->Button("BitBtn1")->x());

        QCOMPARE(QFontInfo(fx->Edit(1)->font()).family(), QStringLiteral("Liberation Sans"));

        QVERIFY(!fx->Button("BitBtn1")->icon().isNull());
        QCOMPARE(fx->Button("BitBtn1")->iconSize(), QSize(18, 18));
    }

    // Also run where the machine has no fonts at all (the test named
    // ui_form_tests_carried_fonts): the window then has only its own.
    // A larger window widens and heightens the chart; the controls under it
    // move down with the bottom edge, Close also right with the right edge.
    // Back at its own size every control stands where it stood.
    void chartGrowsWithTheWindow() {
        TForm1& f = *fx->form;
        QMap<QString, QRect> before;
        // Only direct children are recorded: their geometry is relative to the form, while that of
        // widgets inside the chart would be relative to the chart. The object name is the key for
        // finding them again.
        for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) before[w->objectName()] = w->geometry();
        QCOMPARE(before["Chart1"], QRect(8, 104, 801, 297));
        const QSize own = f.size();  // 830 x 576 with the frame
        const int dx = 370, dy = 224;
        f.resize(own + QSize(dx, dy));
        QTRY_COMPARE(fx->Chart1()->geometry(), QRect(8, 104, 801 + dx, 297 + dy));
        // Names missing here get the null point from value() and so must not move at all. BitBtn1
        // goes from (640, 456) to (1010, 680); Button1 keeps its x and goes from y = 416 to 640.
        const QMap<QString, QPoint> moved = {
            {"Button1", {0, dy}}, {"Button2", {0, dy}}, {"Label4", {0, dy}}, {"Label5", {0, dy}}, {"BitBtn1", {dx, dy}}};
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The chart was compared above; translated() shifts a rectangle without changing its
            // size, so it would not fit a control that grows.
            if (it.key() == QStringLiteral("Chart1")) continue;
            QCOMPARE(f.findChild<QWidget*>(it.key())->geometry(), it.value().translated(moved.value(it.key())));
        }
        QCOMPARE(fx->Chart1()->axisRect()->rect().width() > 801, true);  // the plot itself grows
        f.resize(own);
        QTRY_COMPARE(fx->Chart1()->geometry(), before["Chart1"]);
        QCOMPARE(f.frameGeometry().size(), QSize(830, 576));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(f.findChild<QWidget*>(it.key())->geometry(), it.value());
    }

    void layoutWithTheCarriedFonts() {
        // FONTCONFIG_FILE in the environment marks the run without the machine's fonts. DejaVu
        // Sans still being listed there would mean that they are in use, and then finding
        // Liberation Sans would not prove that the window brought it along.
        if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
            QVERIFY2(!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")),
                     "the machine's fonts are still there");
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")));
        for (QWidget* w : fx->form->findChildren<QWidget*>()) {
            if (w->font().family() == QStringLiteral("MS Sans Serif"))
                QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("Liberation Sans"));
        }
        // chartSettings finds that the legend asks for Arial, so this checks that Arial too is
        // resolved to Liberation Sans.
        QCOMPARE(QFontInfo(fx->Chart1()->legend->font()).family(), QStringLiteral("Liberation Sans"));
        // The labels as wide as designed, give or take the fonts' difference
        // (a stand-in font makes Label2 370 px wide).
        struct Width {
            const char* name;
            int designed;
        };
        for (const Width& w : {Width{"Label1", 137}, Width{"Label2", 310}, Width{"Label3", 84}, Width{"Label4", 438}}) {
            const int width = fx->Label(w.name)->width();
            // Integer arithmetic, so the multiplication has to come before the division: 310 * 12
            // / 100 is 37, while 12 / 100 would be 0. Label2 may thus be 273 to 347 px wide, and a
            // width of 370 fails.
            QVERIFY2(std::abs(width - w.designed) <= w.designed * 12 / 100,
                     qPrintable(QString("%1 is %2 px wide, designed %3").arg(w.name).arg(width).arg(w.designed)));
        }
        QVERIFY(fx->Label("Label2")->geometry().right() < fx->Label("Label3")->x());
        for (const char* name : {"Button1", "Button2", "BitBtn1"}) {
            QAbstractButton* b = fx->Button(name);
            QVERIFY2(b->sizeHint().width() <= b->width(), name);  // the caption fits
        }
    }

    void russianContextMenu() {
        // createStandardContextMenu() hands the menu over to the caller, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(fx->Edit(1)->createStandardContextMenu());
        QStringList texts;
        // Action texts can carry a shortcut after a tab and an & before the mnemonic. Both are cut
        // off, so that "&Copy\tCtrl+C" would compare as "Copy".
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0).remove(u'&');
        QCOMPARE(texts, QStringList({"Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить",
                                     "Удалить", "Выделить всё"}));
        // The boxes keep their "OK".
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    }

    void chartSettings() {
        Chart* c = fx->Chart1();
        QCOMPARE(c->title(), QStringLiteral("TChart"));
        QCOMPARE(c->focusPolicy(), Qt::NoFocus);
        QCOMPARE(c->SeriesCount(), 2);
        QCOMPARE(fx->Series(1)->Title(), QStringLiteral("Исходная функция"));
        QCOMPARE(fx->Series(1)->Color(), QColor(Qt::red));
        QCOMPARE(fx->Series(2)->Title(), QStringLiteral("Аппроксимация"));
        QCOMPARE(fx->Series(2)->Color(), QColor(0, 128, 0));
        QCOMPARE(fx->Series(1)->Count(), size_t(0));
        QCOMPARE(fx->Series(2)->Count(), size_t(0));
        for (int i = 1; i <= 2; ++i) {
            // Lines without point markers, and adaptive sampling, with which QCustomPlot draws
            // dense data from fewer points; the commands can put hundreds of thousands of points
            // on the chart.
            QCPGraph* g = fx->Series(i)->Graph();
            QCOMPARE(g->scatterStyle().shape(), QCPScatterStyle::ssNone);
            QCOMPARE(g->lineStyle(), QCPGraph::lsLine);
            QVERIFY(g->adaptiveSampling());
        }
        QCOMPARE(c->legend->font().family(), QStringLiteral("Arial"));
        QCOMPARE(c->legend->font().pixelSize(), 19);
        QCOMPARE(c->legend->textColor(), QColor(Qt::black));
        QVERIFY(c->legend->visible());
        QCOMPARE(c->legend->itemCount(), 2);
        // The legend sits under the plot, the title over it.
        QVERIFY(c->legend->outerRect().top() >= c->axisRect()->outerRect().bottom());
        // Reads a drawn pixel near the corner, so it tests the background as painted, not a colour
        // setting.
        QCOMPARE(c->grab().toImage().pixelColor(3, 3), QColor(Qt::white));
    }

    void tabOrderAndFirstFocus() {
        QCOMPARE(QApplication::focusWidget(), fx->Edit(1));
        QCOMPARE(fx->Edit(1)->selectedText(), QStringLiteral("4"));
        // Edit1 has the focus at the start, so the list begins with its successor and ends with
        // Edit1, which shows that Tab wraps round from BitBtn1.
        const char* order[] = {"Edit2", "Edit3", "Edit4", "Button1", "Button2", "BitBtn1", "Edit1"};
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), fx->Get(name));
            // Getting the focus by Tab selects all the text of an edit. For the buttons the cast
            // gives null and there is nothing to compare.
            if (auto* e = qobject_cast<QLineEdit*>(fx->Get(name))) QCOMPARE(e->selectedText(), e->text());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), fx->Get("BitBtn1"));
        // A click puts the cursor into an edit without selecting its text.
        QTest::mouseClick(fx->Edit(3), Qt::LeftButton, {}, QPoint(40, 18));
        QCOMPARE(QApplication::focusWidget(), fx->Edit(3));
        QVERIFY(!fx->Edit(3)->hasSelectedText());
    }

    void keyFilters_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("result");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        // An empty notice stands for a key that the filter lets through; keyFilters then expects
        // no box.
        const QString ok;
        struct Row {
            const char* tag;
            int field;
            int key;
            const char* text;
            int mods;
            QString notice;
            const char* result;
        };
        // Each row types one key behind the text "12". Control characters are filtered as well:
        // Escape is refused with a notice, and so are Ctrl+X and Ctrl+Z, instead of cutting or
        // undoing, while Ctrl+H, the character 8, deletes like Backspace. A comma passes in Edit1
        // and is refused in Edit3 and Edit4. Keys without text, such as Left and F2, pass.
        const Row rows[] = {
            {"Edit1 digit", 1, Qt::Key_5, "5", none, ok, "125"},
            {"Edit1 comma", 1, Qt::Key_Comma, ",", none, ok, "12,"},
            {"Edit1 minus", 1, Qt::Key_Minus, "-", none, ok, "12-"},
            {"Edit1 backspace", 1, Qt::Key_Backspace, "\b", none, ok, "1"},
            {"Edit1 point", 1, Qt::Key_Period, ".", none, kRealNotice, "12"},
            {"Edit1 plus", 1, Qt::Key_Plus, "+", none, kRealNotice, "12"},
            {"Edit1 letter e", 1, Qt::Key_E, "e", none, kRealNotice, "12"},
            {"Edit1 letter c", 1, Qt::Key_C, "c", none, kRealNotice, "12"},
            {"Edit1 space", 1, Qt::Key_Space, " ", none, kRealNotice, "12"},
            {"Edit1 cyrillic", 1, Qt::Key_unknown, "ж", none, kRealNotice, "12"},
            {"Edit1 escape", 1, Qt::Key_Escape, "\x1b", none, kRealNotice, "12"},
            {"Edit1 ctrl+x", 1, Qt::Key_X, "x", ctrl, kRealNotice, "12"},
            {"Edit1 delete", 1, Qt::Key_Delete, "\x7f", none, ok, "12"},  // at the end: nothing to delete
            {"Edit1 left", 1, Qt::Key_Left, "", none, ok, "12"},
            {"Edit1 F2", 1, Qt::Key_F2, "", none, ok, "12"},
            {"Edit2 digit", 2, Qt::Key_0, "0", none, ok, "120"},
            {"Edit2 minus", 2, Qt::Key_Minus, "-", none, ok, "12-"},
            {"Edit2 point", 2, Qt::Key_Period, ".", none, kRealNotice, "12"},
            {"Edit2 escape", 2, Qt::Key_Escape, "\x1b", none, kRealNotice, "12"},
            {"Edit2 ctrl+a", 2, Qt::Key_A, "a", ctrl, kRealNotice, "12"},
            {"Edit3 digit", 3, Qt::Key_9, "9", none, ok, "129"},
            {"Edit3 backspace", 3, Qt::Key_Backspace, "\b", none, ok, "1"},
            {"Edit3 ctrl+h is a backspace", 3, Qt::Key_H, "h", ctrl, ok, "1"},
            {"Edit3 minus", 3, Qt::Key_Minus, "-", none, kIntNotice, "12"},
            {"Edit3 comma", 3, Qt::Key_Comma, ",", none, kIntNotice, "12"},
            {"Edit3 escape", 3, Qt::Key_Escape, "\x1b", none, kIntNotice, "12"},
            {"Edit4 digit", 4, Qt::Key_1, "1", none, ok, "121"},
            {"Edit4 letter", 4, Qt::Key_X, "x", none, kIntNotice, "12"},
            {"Edit4 comma", 4, Qt::Key_Comma, ",", none, kIntNotice, "12"},
            {"Edit4 escape", 4, Qt::Key_Escape, "\x1b", none, kIntNotice, "12"},
            {"Edit4 ctrl+z", 4, Qt::Key_Z, "z", ctrl, kIntNotice, "12"},
        };
        for (const Row& r : rows)
            QTest::newRow(r.tag) << r.field << r.key << QString::fromUtf8(r.text) << r.mods << r.notice
                                 << QString::fromUtf8(r.result);
    }

    void keyFilters() {
        QFETCH(int, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, notice);
        QFETCH(QString, result);
        KeyEdit* e = fx->Edit(field);
        e->setText(QStringLiteral("12"));
        e->setFocus(Qt::MouseFocusReason);
        // The cursor goes to the end with nothing selected; if the text were selected, a typed 5
        // would replace it and give "5" instead of "125".
        e->end(false);
        BoxRecorder rec;
        // The text is passed explicitly, because the filter judges the character and the row has
        // to decide it: Escape is sent with "\x1b" and Left with none.
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        if (notice.isEmpty()) {
            QCOMPARE(rec.boxes.size(), size_t(0));
        } else {
            QCOMPARE(rec.boxes.size(), size_t(1));
            QCOMPARE(rec.boxes[0].kind, BoxKind::Notice);
            QCOMPARE(rec.boxes[0].caption, Application::Title());
            QCOMPARE(rec.boxes[0].text, notice);
        }
        QCOMPARE(e->text(), result);
        QCOMPARE(QApplication::focusWidget(), e);
    }

    // Text from an input method (a commit, as an on-screen keyboard sends
    // it, or a preedit) goes through the field's filter like typed keys.
    void inputMethodTextIsFiltered_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QString>("result");
        QTest::newRow("n: q committed") << 3 << "" << "q" << 1 << "12";
        QTest::newRow("n: digit committed") << 3 << "" << "5" << 0 << "152";
        // The commit is filtered character by character, with a notice for each refused one. At
        // cursor position 1 in "12" the text "1q2ж" puts in 1 and 2, giving "1122", and raises two
        // notices.
        QTest::newRow("n: digits and letters") << 3 << "" << "1q2ж" << 2 << "1122";
        QTest::newRow("A: comma, minus, point") << 1 << "" << ",-." << 1 << "1,-2";
        QTest::newRow("M: preedit only") << 4 << "q" << "" << 0 << "12";
        QTest::newRow("M: preedit, then its commit") << 4 << "7" << "7x" << 1 << "172";
    }
    void inputMethodTextIsFiltered() {
        QFETCH(int, field);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(int, notices);
        QFETCH(QString, result);
        KeyEdit* e = fx->Edit(field);
        e->setText(QStringLiteral("12"));
        e->setFocus(Qt::MouseFocusReason);
        e->setCursorPosition(1);
        BoxRecorder rec;
        if (!preedit.isEmpty()) {
            // A preedit is text still being composed and not yet part of text(), so the field must
            // go on reading "12". It raises no notice: the row with the preedit "q" and an empty
            // commit expects 0.
            QInputMethodEvent composing(preedit, {});
            QApplication::sendEvent(e, &composing);
            QCOMPARE(e->text(), QStringLiteral("12"));
        }
        QInputMethodEvent committed;
        committed.setCommitString(commit);
        QApplication::sendEvent(e, &committed);
        QCOMPARE(int(rec.boxes.size()), notices);
        for (const ShownBox& box : rec.boxes) QCOMPARE(box.text, field <= 2 ? kRealNotice : kIntNotice);
        QCOMPARE(e->text(), result);
    }

    void ctrlLetterCodes() {
        // Ctrl+V as the test library sends it ("v") and as X11 does ("\x16").
        for (const QString& text : {QStringLiteral("v"), QStringLiteral("\x16")}) {
            QKeyEvent ev(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, text);
            // Both forms must yield the control code 22, V being the 22nd letter: the first sends
            // the plain letter with the modifier, the second the code itself.
            QCOMPARE(KeyEdit::TypedChar(&ev), QChar(22));
        }
        // The keypad's Enter is sent without any text here and must still be read as the carriage
        // return, 13.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QString());
        QCOMPARE(KeyEdit::TypedChar(&enter), QChar(13));
    }

    void pasteKeyIsFiltered() {
        // The clipboard holds only digits, which the field would accept. What is refused is the
        // key: Ctrl+V types character 22, in both forms sent below, and each gives a notice.
        QApplication::clipboard()->setText(QStringLiteral("999"));
        KeyEdit* e = fx->Edit(1);
        e->setText(QStringLiteral("4"));
        e->end(false);
        BoxRecorder rec;
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);  // types nothing: not filtered
        QCOMPARE(rec.boxes.size(), size_t(2));
        QCOMPARE(rec.boxes[0].text, kRealNotice);
        QCOMPARE(rec.boxes[1].text, kRealNotice);
        QCOMPARE(e->text(), QStringLiteral("4999"));  // only Shift+Insert pasted
    }

    void altLetterTypesNothing() {
        KeyEdit* e = fx->Edit(1);
        BoxRecorder rec;
        // Alt+C closes the window, but Alt+Q belongs to no control: it must neither type a letter,
        // nor raise a notice, nor close anything.
        QTest::keyClick(e, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(rec.boxes.size(), size_t(0));
        QCOMPARE(e->text(), QStringLiteral("4"));
        QVERIFY(fx->form->isVisible());
    }

    void enterChainRunsBothCommands() {
        BoxRecorder rec;
        QCOMPARE(QApplication::focusWidget(), fx->Edit(1));
        for (int i = 1; i <= 3; ++i) {
            fx->Edit(i)->deselect();
            QTest::keyClick(fx->Edit(i), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), fx->Edit(i + 1));
            QCOMPARE(fx->Edit(i + 1)->selectedText(), fx->Edit(i + 1)->text());  // keyboard focus selects all
        }
        QTest::keyClick(fx->Edit(4), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), fx->Button("Button1"));
        const char* texts[] = {"4", "7", "6", "100"};
        for (int i = 1; i <= 4; ++i) QCOMPARE(fx->Edit(i)->text(), QString::fromLatin1(texts[i - 1]));

        QTest::keyClick(fx->Button("Button1"), Qt::Key_Return);
        // 100 steps give 101 points, both ends included. Approximate must leave Label5 empty; the
        // integral fills it below.
        QCOMPARE(fx->Series(1)->Count(), size_t(101));
        QCOMPARE(QApplication::focusWidget(), fx->Button("Button2"));
        QVERIFY(fx->Label("Label5")->text().isEmpty());
        QTest::keyClick(fx->Button("Button2"), Qt::Key_Return);
        QVERIFY(fx->Label("Label5")->text().startsWith(QStringLiteral("Интеграл= 6")));
        QCOMPARE(rec.boxes.size(), size_t(0));
    }

    void focusFrameAfterEnterChain() {
        // The buttons as they look without the focus.
        QTest::mouseClick(fx->Edit(1), Qt::LeftButton, {}, QPoint(10, 18));
        QAbstractButton* b1 = fx->Button("Button1");
        QAbstractButton* b2 = fx->Button("Button2");
        // The pictures are taken while Edit1 has the focus. Later comparisons are of whole images,
        // so another change in the look of a button, such as a pressed or hovered state, would
        // count as a difference too.
        const QImage plain1 = b1->grab().toImage(), plain2 = b2->grab().toImage();
        BoxRecorder rec;
        for (int i = 1; i <= 4; ++i) QTest::keyClick(fx->Edit(i), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b1);
        QVERIFY2(b1->grab().toImage() != plain1, "no focus frame on Button1 after Enter in Edit4");
        QTest::keyClick(b1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b2);
        QVERIFY2(b2->grab().toImage() != plain2, "no focus frame on Button2 after Approximate");
        QCOMPARE(b1->grab().toImage(), plain1);
        // A click gives the focus without the frame.
        QTest::mousePress(b1, Qt::LeftButton);
        // Releasing outside the button cancels the click, so the command does not run and does not
        // move the focus on to Button2. The mouse is then moved off to keep a hover effect out of
        // the picture.
        QTest::mouseRelease(b1, Qt::LeftButton, {}, QPoint(-20, -20));  // outside: no click
        QTest::mouseMove(fx->Edit(1));
        QCOMPARE(QApplication::focusWidget(), b1);
        QCOMPARE(b1->grab().toImage(), plain1);
        QCOMPARE(rec.boxes.size(), size_t(0));
    }

    void buttonKeys() {
        BoxRecorder rec;
        QAbstractButton* b2 = fx->Button("Button2");
        b2->setFocus(Qt::TabFocusReason);
        // Enter with a modifier does not press; Space does.
        QTest::keyClick(b2, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(b2, Qt::Key_Return, Qt::ControlModifier);
        // Label5 serves as the sign of a press: it stays empty until the integral has run.
        QVERIFY(fx->Label("Label5")->text().isEmpty());
        QTest::keyClick(b2, Qt::Key_Space);
        QVERIFY(!fx->Label("Label5")->text().isEmpty());
        // A letter that is no mnemonic does nothing on a button.
        QTest::keyClick(b2, Qt::Key_X);
        QVERIFY(fx->form->isVisible());
        QCOMPARE(rec.boxes.size(), size_t(0));
    }

    void closeKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        // On a button the bare letter c works as the mnemonic of "&Close", in either case. In an
        // edit the letter would be typed, so Alt is needed there; Ctrl+C is no mnemonic.
        QTest::newRow("C on Button1") << "Button1" << int(Qt::Key_C) << int(Qt::ShiftModifier) << true;
        QTest::newRow("c on Button2") << "Button2" << int(Qt::Key_C) << int(Qt::NoModifier) << true;
        QTest::newRow("c on BitBtn1") << "BitBtn1" << int(Qt::Key_C) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+C on Edit3") << "Edit3" << int(Qt::Key_C) << int(Qt::AltModifier) << true;
        QTest::newRow("Alt+C on Button1") << "Button1" << int(Qt::Key_C) << int(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+C on Button1") << "Button1" << int(Qt::Key_C) << int(Qt::ControlModifier) << false;
        QTest::newRow("Enter on BitBtn1") << "BitBtn1" << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Space on BitBtn1") << "BitBtn1" << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    }

    void closeKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        BoxRecorder rec;
        QWidget* w = fx->Get(focus.toLatin1().constData());
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (closes) {
            // A mnemonic clicks the button with a short delay, so the closing has to be waited for
            // and cannot be checked right after the key.
            QTRY_VERIFY(!fx->form->isVisible());
        } else {
            QTest::qWait(150);  // past the mnemonic's delayed click
            QVERIFY(fx->form->isVisible());
        }
        QCOMPARE(rec.boxes.size(), size_t(0));
    }

    void closeClick() {
        QTest::mouseClick(fx->Button("BitBtn1"), Qt::LeftButton);
        // A mouse click acts at once: the window must be hidden by the time mouseClick returns, so
        // nothing is waited for here.
        QVERIFY(!fx->form->isVisible());
    }
};

// The include that follows holds the meta-object of FormTest: with Q_OBJECT in a .cpp file it has
// to come after the class, or the program does not link.
UI_TEST_MAIN(FormTest)
#include "FormTest.moc"
