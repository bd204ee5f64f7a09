#include "Background.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Extended.h"

namespace {

std::atomic<int> g_delay{500};
std::atomic<int> g_active{0};
std::atomic<int> g_boxes{0};

// The thread commands run their long work on, kept for the program's lifetime.
class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    void Start(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            task_ = std::move(task);
        }
        wake_.notify_one();
    }

private:
    Worker() : thread_([this] { Loop(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Loop() {
        SetFloatingPointPolicy();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || task_; });
            if (quit_) return;
            auto task = std::move(task_);
            task_ = nullptr;
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> task_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

BackgroundWork::BackgroundWork(QWidget* window, const QString& what, uint64_t total)
    : window_(window), what_(what), total_(total == 0 ? 1 : total) {
    clock_.start();
    ++g_active;
}

BackgroundWork::~BackgroundWork() {
    // A command that ends early (a fault on the window's thread) still
    // waits for the work it started: that work uses the command's data.
    job_.cancel = true;
    WaitUntilFinished();
    if (box_) --g_boxes;
    --g_active;
}

bool BackgroundWork::Active() { return g_active.load() > 0; }

bool BackgroundWork::BoxShown() { return g_boxes.load() > 0; }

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

void BackgroundWork::Start(std::function<void()> work) {
    ThrowIfCancelled();
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        finished_ = false;
        fault_ = nullptr;
    }
    Worker::Instance().Start([this, work = std::move(work)] {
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
        std::lock_guard lock(mutex_);
        fault_ = fault;
        finished_ = true;
        if (waiting_) QMetaObject::invokeMethod(waiting_, "quit", Qt::QueuedConnection);
        ended_.notify_all();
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
        {
            std::lock_guard lock(mutex_);
            if (finished_ || ready()) break;
            waiting_ = &loop;
        }
        // Before the box shows, input waits for the command's end; the box
        // is modal, so afterwards only it takes input.
        timer.start(box_ ? 100 : int(std::max<qint64>(1, g_delay - clock_.elapsed())));
        loop.exec(box_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        timer.stop();
        std::lock_guard lock(mutex_);
        waiting_ = nullptr;
    }
}

void BackgroundWork::Wake() {
    std::lock_guard lock(mutex_);
    if (waiting_) QMetaObject::invokeMethod(waiting_, "quit", Qt::QueuedConnection);
}

void BackgroundWork::Finish() {
    WaitUntil([] { return false; });
    std::exception_ptr fault;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        fault = fault_;
    }
    if (fault) std::rethrow_exception(fault);
    ThrowIfCancelled();
}

void BackgroundWork::WaitUntilFinished() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return !running_ || finished_; });
}

namespace {

// Keys typed while the command ran, before its box showed, reach the box
// first; they were not meant for it, and an Enter or Esc among them would
// cancel the command. The box takes keys only after a short while.
class TypedAheadFilter : public QObject {
public:
    explicit TypedAheadFilter(QObject* parent) : QObject(parent) { shown_.start(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        return key && shown_.elapsed() < 250;
    }

private:
    QElapsedTimer shown_;
};

}  // namespace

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
    ++g_boxes;
    // On the application: the keys go to whatever in the box has the focus.
    QApplication::instance()->installEventFilter(new TypedAheadFilter(box_.get()));
}

void BackgroundWork::UpdateBox() {
    const uint64_t done = job_.done.load(std::memory_order_relaxed);
    box_->setValue(static_cast<int>(std::min<uint64_t>(done, total_) * 1000 / total_));
}
