#include "Background.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "Extended.h"

namespace {

std::atomic<int> g_delay{500};

}  // namespace

BackgroundWork::BackgroundWork(QWidget* window, const QString& what, uint64_t total)
    : window_(window), what_(what), total_(total == 0 ? 1 : total) {
    clock_.start();
}

BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::SetDelay(int milliseconds) { g_delay = milliseconds; }

void BackgroundWork::SetDone(uint64_t done) {
    job_.done.store(done, std::memory_order_relaxed);
    if (!box_ && clock_.elapsed() >= g_delay) ShowBox();
    if (box_) {
        // Between two pieces of work: let the box paint and take a Cancel.
        UpdateBox();
        QCoreApplication::processEvents();
    }
}

void BackgroundWork::ThrowIfCancelled() const {
    if (job_.cancel.load()) throw ECancelled();
}

void BackgroundWork::RunOnWorker(const std::function<void()>& work) {
    ThrowIfCancelled();
    std::exception_ptr fault;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        SetFloatingPointPolicy();
        {
            JobScope scope(&job_);
            try {
                work();
            } catch (...) {
                // Carried to the window's thread and thrown there unchanged.
                fault = std::current_exception();
            }
        }
        finished = true;
    });
    Wait([&] { return finished.load(); });
    worker.join();
    if (fault) std::rethrow_exception(fault);
    ThrowIfCancelled();
}

void BackgroundWork::Wait(const std::function<bool()>& finished) {
    if (!box_ && clock_.elapsed() >= g_delay) ShowBox();
    // Short waits spin on the worker without touching the event loop, so a
    // short command looks exactly as if it ran on this thread.
    for (int i = 0; i < 2000 && !box_ && !finished(); ++i) std::this_thread::yield();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished()) {
            loop.quit();
            return;
        }
        if (!box_ && clock_.elapsed() >= g_delay) {
            ShowBox();
            loop.quit();  // go on with user input let through to the box
        } else if (box_) {
            UpdateBox();
        }
    });
    while (!finished()) {
        poll.start();
        // Before the box shows, input waits for the command's end; the box
        // is modal, so afterwards only it takes input.
        loop.exec(box_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        poll.stop();
    }
}

void BackgroundWork::ShowBox() {
    focus_ = std::make_unique<FocusReturn>();
    box_ = std::make_unique<QProgressDialog>(what_, QStringLiteral("Отмена"), 0, 1000, window_);
    box_->setWindowTitle(QApplication::applicationName());
    box_->setWindowModality(Qt::ApplicationModal);
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->setMinimumDuration(0);
    QObject::connect(box_.get(), &QProgressDialog::canceled, [this] { job_.cancel = true; });
    UpdateBox();
    box_->show();
}

void BackgroundWork::UpdateBox() {
    const uint64_t done = job_.done.load(std::memory_order_relaxed);
    box_->setValue(static_cast<int>(std::min<uint64_t>(done, total_) * 1000 / total_));
}
