#include "Unit1.h"

#include <QLabel>
#include <QLineEdit>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Approximation.h"
#include "Background.h"
#include "Controls.h"
#include "Gauss_Krist_3.h"
#include "MessageBoxes.h"
#include "Polinom_Hytona.h"
#include "Samples.h"
#include "SourceFunc.h"
#include "TextConvert.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A field's key filter: Enter moves the focus to `next`; backspace and
// digits pass, and in a real field the comma and the minus too; any other
// character is told in the notice and dropped.
void FilterKey(QChar& Key, QWidget* next, bool real) {
    if (Key == u'\r') {
        next->setFocus(Qt::TabFocusReason);
    } else if (!(Key == u'\b' || IsDigit(Key) || (real && (Key == u',' || Key == u'-')))) {
        ShowMessage(real ? QStringLiteral("Вводить можно только цифры,запятую и минус!")
                         : QStringLiteral("Вводить можно только цифры!"));
        Key = QChar();
    }
}

// Reads the fields' texts in order into `texts`; when one is empty, shows
// "Ошибка ввода данных!" with `secondLine` below it and returns false.
bool ReadFields(std::initializer_list<std::pair<const QLineEdit*, QString*>> texts, const QString& secondLine) {
    bool empty = false;
    for (const auto& [field, text] : texts) {
        *text = field->text();
        empty = empty || text->isEmpty();
    }
    if (empty) ShowMessage(QStringLiteral("Ошибка ввода данных!") + u'\r' + secondLine);
    return !empty;
}

// False, after the notice, when the step count is out of range.
bool StepsInRange(int M) {
    if (M < 2) ShowMessage(QStringLiteral("Количество шагов должно быть не менее 2 и не более 2147483647"));
    return M >= 2;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    PlaceWindow(this, QRect(191, 148, 830, 576));

    Series1 = Chart1->AddSeries(QStringLiteral("Исходная функция"), Qt::red, QStringLiteral("f(x)"), QStringLiteral("f"));
    Series2 = Chart1->AddSeries(QStringLiteral("Аппроксимация"), QColor(0, 128, 0), QStringLiteral("P(x)"),
                                QStringLiteral("P"));

    // Labels size themselves to their text.
    for (QLabel* label : {Label1, Label2, Label3, Label4}) {
        label->ensurePolished();
        label->adjustSize();
    }

    Edit1->OnKeyPress = [this](QChar& Key) { Edit1KeyPress(Key); };
    Edit2->OnKeyPress = [this](QChar& Key) { Edit2KeyPress(Key); };
    Edit3->OnKeyPress = [this](QChar& Key) { Edit3KeyPress(Key); };
    Edit4->OnKeyPress = [this](QChar& Key) { Edit4KeyPress(Key); };
    OnClick(Button1, this, &TForm1::Button1Click);
    OnClick(Button2, this, &TForm1::Button2Click);

    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm1::Button1Click() {
    QString s1, s2, s3, s4;
    if (!ReadFields({{Edit1, &s1}, {Edit2, &s2}, {Edit3, &s3}, {Edit4, &s4}},
                    QStringLiteral("Все поля должны быть заполнены!")))
        return;
    const Extended A = StrToFloat(Utf8(s1));
    const Extended B = StrToFloat(Utf8(s2));
    const int n = StrToInt(Utf8(s3));
    const int M = StrToInt(Utf8(s4));
    if (n > 50 || n < 2) {
        ShowMessage(QStringLiteral("Количество узловых точек должно быть не менее 2 и не более 50"));
        return;
    }
    if (!StepsInRange(M)) return;

    TNodeArray X{}, Y{};
    MakeNodes(SourceFunc, A, B, n, X, Y);

    Series1->Clear();
    Series2->Clear();

    {
        // Closes here, so that the progress box, if it showed, has handed
        // the focus back before it moves on to Button2.
        BackgroundWork work(this, QStringLiteral("Аппроксимация…"), uint64_t(uint32_t(M)) + 1);
        AddSamples(work, SamplePlan(SourceFunc, A, B, n, M, X, Y), Series1, Series2, [&](uint32_t s) {
            const Extended t = fpu::Add(fpu::Div(fpu::Mul(Extended(s), fpu::Sub(B, A)), Extended(M)), A);
            Series1->AddXY(ToDouble(t), ToDouble(SourceFunc(t)));
            Series2->AddXY(ToDouble(t), ToDouble(NewtonPolynomial(X, Y, n, t)));
        });
    }
    Chart1->replot();

    Button2->setFocus();
}

void TForm1::Button2Click() {
    QString s1, s2, s4;
    if (!ReadFields({{Edit1, &s1}, {Edit2, &s2}, {Edit4, &s4}}, QStringLiteral("Поля должны быть заполнены!")))
        return;
    const Extended A = StrToFloat(Utf8(s1));
    const Extended B = StrToFloat(Utf8(s2));
    const int M = StrToInt(Utf8(s4));
    if (!StepsInRange(M)) return;
    BackgroundWork work(this, QStringLiteral("Вычисление интеграла…"), uint64_t(M));
    const Extended I = work.Run([&] { return GaussIntegral(M, SourceFunc, A, B); });
    Label5->setText(QStringLiteral("Интеграл= ") + QString::fromStdString(FixedText(I)));
    Label5->adjustSize();
}

void TForm1::Edit1KeyPress(QChar& Key) { FilterKey(Key, Edit2, true); }
void TForm1::Edit2KeyPress(QChar& Key) { FilterKey(Key, Edit3, true); }
void TForm1::Edit3KeyPress(QChar& Key) { FilterKey(Key, Edit4, false); }
void TForm1::Edit4KeyPress(QChar& Key) { FilterKey(Key, Button1, false); }
