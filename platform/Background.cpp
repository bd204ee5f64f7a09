#include "platform/Background.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/Application.h"
#include "numerics/Parallel.h"

namespace {

std::atomic<int> g_delay{500};
BackgroundWork* g_running = nullptr;  // the command under way; the window's thread only

}  // namespace

// Ends the loop the window's thread waits in when the worker writes to its
// eventfd: the worker calls no Qt code, whose own locks a thread checker
// cannot see.
class BackgroundWork::WakeTarget : public QObject {
public:
    explicit WakeTarget(QEventLoop* const* waiting)
        : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), notifier_(fd_, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, waiting] {
            uint64_t count;
            if (read(fd_, &count, sizeof count) < 0) return;
            if (*waiting) (*waiting)->quit();
        });
    }
    ~WakeTarget() override { close(fd_); }
    // On the worker.
    void Wake() const {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(fd_, &one, sizeof one);
    }

private:
    const int fd_;
    QSocketNotifier notifier_;
};

BackgroundWork::BackgroundWork(QWidget* window, const QString& what, uint64_t total, const ProgressTexts& texts)
    : window_(window), what_(what), texts_(texts), total_(total == 0 ? 1 : total), wakeTarget_(new WakeTarget(&waiting_)) {
    static const bool hooked = [] {
        Application::SetEventHook(
            [](QObject* receiver, QEvent* event) {
                return QThread::currentThread() == qApp->thread() && KeptInput::Instance().Take(receiver, event);
            });
        return true;
    }();
    (void)hooked;
    clock_.start();
    g_running = this;
    KeptInput::Instance().SetCommand(this);
}

BackgroundWork::~BackgroundWork() {
    // A command that ends early (a fault on the window's thread) still
    // waits for the work it started: that work uses the command's data.
    job_.Cancel();
    WaitForWorker();
    g_running = nullptr;
    KeptInput::Instance().SetCommand(nullptr);
    // A window the user went to meanwhile stays active.
    const QWidget* active = QApplication::activeWindow();
    if (focus_ && active && active != box_.get() && active != window_) focus_->Forget();
    box_.reset();
    focus_.reset();
    // What was queued is handled once the handler has returned and the focus
    // has moved as the command moves it.
    if (closeWindow_) {
        KeptInput::Instance().Drop();
        if (window_) QTimer::singleShot(0, window_, &QWidget::close);
    } else if (!KeptInput::Instance().Empty()) {
        QTimer::singleShot(0, [] { KeptInput::Instance().Replay(); });
    }
}

int BackgroundWork::RedrawWait(const QElapsedTimer& sinceLastRedraw) {
    constexpr qint64 kInterval = 500;
    if (!g_running) return 0;
    if (!g_running->box_) return 100;
    if (sinceLastRedraw.isValid() && sinceLastRedraw.elapsed() < kInterval)
        return int(kInterval - sinceLastRedraw.elapsed());
    return 0;
}

void BackgroundWork::SetDelay(int milliseconds) { g_delay = milliseconds; }

void BackgroundWork::Cancel() { job_.Cancel(); }

void BackgroundWork::CancelAndClose() {
    Cancel();
    closeWindow_ = true;
}

void BackgroundWork::ActivateBox() {
    if (!box_ || !box_->isVisible()) return;
    // A window manager may leave the window active when the box shows, and
    // activates the window, not the box, when it is restored; the box asks
    // for the keyboard itself, so that Esc reaches it.
    box_->activateWindow();
}

void BackgroundWork::LimitTotal(uint64_t total, const QString& why) {
    total_ = total == 0 ? 1 : total;
    why_ = why;
    if (box_) UpdateBox();
}

void BackgroundWork::Stop() {
    job_.Cancel();
    WaitForWorker();
}

void BackgroundWork::SetDone(uint64_t done) {
    job_.done.store(done, std::memory_order_relaxed);
    if (!box_ && clock_.elapsed() >= g_delay) ShowBox();
    if (box_) {
        // Between two pieces of work: let the box paint and take a Cancel.
        UpdateBox();
        QCoreApplication::processEvents();
    }
}

void BackgroundWork::Start(std::function<void()> work, uint64_t progressBase) {
    job_.ThrowIfCancelled();
    WaitForWorker();  // the piece before has wholly ended
    fault_ = nullptr;
    job_.base.store(progressBase, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
    StartOnWorker([this, work = std::move(work)] {
        std::exception_ptr fault;
        {
            JobScope scope(&job_);
            try {
                work();
            } catch (...) {
                // Carried to the window's thread and thrown there unchanged.
                fault = std::current_exception();
            }
        }
        // Handed over, not shared: from here on only the window's thread
        // holds the exception.
        fault_ = std::move(fault);
        ended_.store(true, std::memory_order_release);
        Wake();
    });
}

void BackgroundWork::WaitUntil(const std::function<bool()>& ready) {
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (box_)
            UpdateBox();
        else
            loop.quit();  // time for the box
    });
    for (;;) {
        if (!box_ && clock_.elapsed() >= g_delay) ShowBox();
        if (ended_.load(std::memory_order_acquire) || ready()) break;
        // The window paints; its input is queued (KeptInput).
        waiting_ = &loop;
        timer.start(box_ ? 100 : int(std::max<qint64>(1, g_delay - clock_.elapsed())));
        loop.exec();
        timer.stop();
        waiting_ = nullptr;
    }
}

void BackgroundWork::Wake() { wakeTarget_->Wake(); }

void BackgroundWork::WaitOnWorker(const std::function<bool()>& ready) {
    job_.changed.Wait([&] { return job_.cancel.load() || ready(); });
    job_.ThrowIfCancelled();
}

void BackgroundWork::WakeWorker() { job_.changed.Raise(); }

void BackgroundWork::Finish() {
    WaitUntil([] { return false; });
    std::exception_ptr fault = std::move(fault_);
    if (fault) std::rethrow_exception(fault);
    job_.ThrowIfCancelled();
}

void BackgroundWork::ShowBox() {
    focus_ = std::make_unique<FocusReturn>();
    box_ = std::make_unique<QProgressDialog>(QString(), texts_.cancel, 0, 1000, window_);
    // A fixed box: no minimise or maximise button, no resizing.
    box_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box_->setWindowTitle(QApplication::applicationName());
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setMinimumDuration(0);
    box_->setLabelText(Label(texts_.timeLeft(99 * 3600 + 59 * 60)));  // the widest it gets
    // As wide as its caption needs, as the message boxes are.
    QSize size = box_->sizeHint();
    size.setWidth(std::max(size.width(), CaptionWidth(box_->windowTitle())));
    box_->setFixedSize(size);
    QObject::connect(box_.get(), &QProgressDialog::canceled, [this] { Cancel(); });
    UpdateBox();
    box_->show();
    boxShown_.start();
    activateBox_ = true;
    ActivateBox();
}

void BackgroundWork::UpdateBox() {
    const uint64_t done = std::min<uint64_t>(job_.done.load(std::memory_order_relaxed), total_);
    box_->setValue(static_cast<int>(done * 1000 / total_));
    // The time left, once a second of work tells the pace.
    QString left;
    if (done > 0 && clock_.elapsed() >= 1000) left = texts_.timeLeft(SecondsLeft(clock_.elapsed(), done, total_));
    box_->setLabelText(Label(left));
}

int64_t BackgroundWork::SecondsLeft(int64_t elapsedMs, uint64_t done, uint64_t total) {
    const double ms = double(elapsedMs) * double(total - done) / double(done);
    return std::max<int64_t>(1, int64_t(ms / 1000 + 0.999));
}

QString BackgroundWork::Label(const QString& timeLeft) const {
    return what_ + u'\n' + (why_.isEmpty() ? QString() : why_ + u'\n') + timeLeft;
}
