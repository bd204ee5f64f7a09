#include "Unit1.h"

#include <QLabel>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Approximation.h"
#include "Background.h"
#include "Controls.h"
#include "Gauss_Krist_3.h"
#include "Job.h"
#include "Memory.h"
#include "MessageBoxes.h"
#include "Polinom_Hytona.h"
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

// The samples of the Approximate command. The worker thread computes them
// chunk after chunk into two buffers, and the window's thread hands each
// chunk to the chart in bulk while the next is computed. A sample whose
// computation raised a fault flag is done by `stepByStep` on the window's
// thread, so its fault arises where the command's steps put it: after the
// function's point and before the polynomial's, or before both.
void AddSamples(BackgroundWork& work, const SamplePlan& plan, LineSeries* function, LineSeries* polynomial,
                const std::function<void(uint32_t)>& stepByStep) {
    constexpr size_t kChunk = 262144;
    struct Chunk {
        std::vector<Point> f, p;
        uint64_t first = 0;
        size_t count = 0, done = 0;
        std::atomic<bool> full{false};  // computed and not yet taken
    };
    // Kept from one command to the next: fresh memory costs a page fault per
    // page on first touch. The worker may still wait on them while a command
    // ends early.
    static Chunk chunks[2];
    static std::mutex mutex;
    static std::condition_variable taken;
    const size_t size = size_t(std::min<uint64_t>(plan.Count(), kChunk));
    for (Chunk& c : chunks) {
        c.f.resize(size);
        c.p.resize(size);
        c.full = false;
    }
    // On the worker: from `first` to the end, or to the first chunk with a
    // fault flag. A buffer is filled again once the window's thread has
    // taken it, so the worker does not wait for the window between chunks.
    auto produce = [&plan, &work, size](uint64_t first) {
        for (int k = 0; first < plan.Count(); k = 1 - k) {
            Chunk& c = chunks[k];
            {
                std::unique_lock lock(mutex);
                while (!taken.wait_for(lock, std::chrono::milliseconds(5), [&c] { return !c.full.load(); }))
                    ReportProgress(first);  // the command may have ended
            }
            ReportProgress(first);
            c.first = first;
            c.count = size_t(std::min<uint64_t>(plan.Count() - first, size));
            c.done = plan.Compute(c.first, c.count, c.f.data(), c.p.data());
            c.full = true;
            work.Wake();
            if (c.done < c.count) return;
            first += c.count;
        }
    };
    for (uint64_t first = 0;;) {
        work.Start([produce, first] { produce(first); });
        for (int k = 0;; k = 1 - k) {
            Chunk& c = chunks[k];
            work.WaitUntil([&c] { return c.full.load(); });
            if (!c.full.load()) {
                work.Finish();  // rethrows what ended the work
                return;
            }
            // Waking this thread may have taken the core from the worker just
            // before it starts the next chunk; let it start first.
            std::this_thread::yield();
            function->AddPoints(c.f.data(), c.done);
            polynomial->AddPoints(c.p.data(), c.done);
            uint64_t s = c.first + c.done;
            const bool clean = c.done == c.count;
            {
                std::lock_guard lock(mutex);
                c.full = false;
            }
            taken.notify_one();
            if (!clean) {
                work.Finish();  // the worker stopped at this chunk
                stepByStep(uint32_t(s));
                ++s;
            }
            work.SetDone(s);
            if (s >= plan.Count()) {
                if (clean) work.Finish();
                return;
            }
            if (!clean) {
                first = s;  // on after the sample done step by step
                break;
            }
        }
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    PlaceWindow(this, QRect(191, 148, 830, 576));

    Series1 = Chart1->AddSeries(QStringLiteral("Исходная функция"), Qt::red);
    Series2 = Chart1->AddSeries(QStringLiteral("Аппроксимация"), QColor(0, 128, 0));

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
    const QString s1 = Edit1->text();
    const QString s2 = Edit2->text();
    const QString s3 = Edit3->text();
    const QString s4 = Edit4->text();
    if (s1.isEmpty() || s2.isEmpty() || s3.isEmpty() || s4.isEmpty()) {
        ShowMessage(QStringLiteral("Ошибка ввода данных!") + u'\r' + QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    const Extended A = StrToFloat(Utf8(s1));
    const Extended B = StrToFloat(Utf8(s2));
    const int n = StrToInt(Utf8(s3));
    const int M = StrToInt(Utf8(s4));
    if (n > 50 || n < 2) {
        ShowMessage(QStringLiteral("Количество узловых точек должно быть не менее 2 и не более 50"));
        return;
    }
    if (M < 2) {
        ShowMessage(QStringLiteral("Количество шагов должно быть не менее 2 и не более 2147483647"));
        return;
    }

    TNodeArray X{}, Y{};
    const Extended h = fpu::Div(fpu::Sub(B, A), Extended(n - 1));
    for (int i = 1; i <= n; ++i) {
        X[i - 1] = fpu::Add(fpu::Mul(Extended(i - 1), h), A);
        Y[i - 1] = SourceFunc(X[i - 1]);
    }

    // Both series hold M + 1 points: refuse what cannot fit before the chart changes.
    const uint64_t samples = uint64_t(uint32_t(M)) + 1;
    CheckMemoryBudget(samples * 2 * sizeof(QCPGraphData));

    Series1->Clear();
    Series2->Clear();
    Series1->Reserve(samples);
    Series2->Reserve(samples);

    {
        // Closes here, so that the progress box, if it showed, has handed
        // the focus back before it moves on to Button2.
        const SamplePlan plan(SourceFunc, A, B, n, M, X, Y);
        BackgroundWork work(this, QStringLiteral("Аппроксимация…"), samples);
        AddSamples(work, plan, Series1, Series2, [&](uint32_t s) {
            const Extended t = fpu::Add(fpu::Div(fpu::Mul(Extended(s), fpu::Sub(B, A)), Extended(M)), A);
            Series1->AddXY(ToDouble(t), ToDouble(SourceFunc(t)));
            Series2->AddXY(ToDouble(t), ToDouble(NewtonPolynomial(X, Y, n, t)));
        });
    }
    Chart1->replot();

    Button2->setFocus();
}

void TForm1::Button2Click() {
    const QString s1 = Edit1->text();
    const QString s2 = Edit2->text();
    const QString s4 = Edit4->text();
    if (s1.isEmpty() || s2.isEmpty() || s4.isEmpty()) {
        ShowMessage(QStringLiteral("Ошибка ввода данных!") + u'\r' + QStringLiteral("Поля должны быть заполнены!"));
        return;
    }
    const Extended A = StrToFloat(Utf8(s1));
    const Extended B = StrToFloat(Utf8(s2));
    const int M = StrToInt(Utf8(s4));
    if (M < 2) {
        ShowMessage(QStringLiteral("Количество шагов должно быть не менее 2 и не более 2147483647"));
        return;
    }
    BackgroundWork work(this, QStringLiteral("Вычисление интеграла…"), uint64_t(M));
    const Extended I = work.Run([&] { return GaussIntegral(M, SourceFunc, A, B); });
    Label5->setText(QStringLiteral("Интеграл= ") + QString::fromStdString(FixedText(I)));
    Label5->adjustSize();
}

void TForm1::Edit1KeyPress(QChar& Key) { FilterKey(Key, Edit2, true); }
void TForm1::Edit2KeyPress(QChar& Key) { FilterKey(Key, Edit3, true); }
void TForm1::Edit3KeyPress(QChar& Key) { FilterKey(Key, Edit4, false); }
void TForm1::Edit4KeyPress(QChar& Key) { FilterKey(Key, Button1, false); }
