#include "platform/Background.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include <sys/eventfd.h>
#include <unistd.h>

#include "numerics/Parallel.h"

namespace {

std::atomic<int> g_delay{500};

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
    : window_(window), total_(total == 0 ? 1 : total), wakeTarget_(new WakeTarget(&waiting_)),
      box_(window, what, texts) {
    clock_.start();
    KeptInput::Instance().SetCommand(this);
}

BackgroundWork::~BackgroundWork() {
    // A command that ends early (a fault on the window's thread) still
    // waits for the work it started: that work uses the command's data.
    job_.Cancel();
    WaitForWorker();
    KeptInput::Instance().SetCommand(nullptr);
    box_.Close();
    // What was queued is handled once the handler has returned and the focus
    // has moved as the command moves it.
    if (closeWindow_) {
        KeptInput::Instance().Drop();
        if (window_) QTimer::singleShot(0, window_, &QWidget::close);
    } else if (!KeptInput::Instance().Empty()) {
        QTimer::singleShot(0, [] { KeptInput::Instance().Replay(); });
    }
}

void BackgroundWork::SetDelay(int milliseconds) { g_delay = milliseconds; }

void BackgroundWork::Cancel() { job_.Cancel(); }

void BackgroundWork::CancelAndClose() {
    Cancel();
    closeWindow_ = true;
}

void BackgroundWork::LimitTotal(uint64_t total, const QString& why) {
    total_ = total == 0 ? 1 : total;
    box_.SetWhy(why);
    if (box_.Shown()) UpdateBox();
}

void BackgroundWork::Stop() {
    job_.Cancel();
    WaitForWorker();
}

void BackgroundWork::SetDone(uint64_t done) {
    job_.done.store(done, std::memory_order_relaxed);
    if (!box_.Shown() && clock_.elapsed() >= g_delay) ShowBox();
    if (box_.Shown()) {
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
        if (box_.Shown())
            UpdateBox();
        else
            loop.quit();  // time for the box
    });
    for (;;) {
        if (!box_.Shown() && clock_.elapsed() >= g_delay) ShowBox();
        if (ended_.load(std::memory_order_acquire) || ready()) break;
        // The window paints; its input is queued (KeptInput).
        waiting_ = &loop;
        timer.start(box_.Shown() ? 100 : int(std::max<qint64>(1, g_delay - clock_.elapsed())));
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
    box_.Show([this] { Cancel(); }, job_.done.load(std::memory_order_relaxed), total_, clock_.elapsed());
    KeptInput::Instance().BoxShown();
    ActivateBox();
}

void BackgroundWork::UpdateBox() { box_.Update(job_.done.load(std::memory_order_relaxed), total_, clock_.elapsed()); }
