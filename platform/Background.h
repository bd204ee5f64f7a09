#pragma once
// Long work of a command on the worker thread (Parallel.h). The window keeps
// painting; its input is queued while the command runs and handled in order
// once it has ended, as it would be for a command that runs on the window's
// thread. After about half a second a progress box shows what runs, how far
// it is, the time left, and Cancel (CommandProgress.h).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "numerics/Job.h"
#include "platform/KeptInput.h"
#include "platform/CommandProgress.h"

class BackgroundWork : private RunningCommand {
public:
    // `what` names the command in the box; `total` is the amount of work the
    // progress counts up to.
    BackgroundWork(QWidget* window, const QString& what, uint64_t total, const ProgressTexts& texts);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on the worker thread under this command's job (see Job.h)
    // and waits for it; rethrows what it threw. Throws ECancelled once the
    // user has cancelled.
    // `progressBase`: what the command's pieces before this one counted;
    // the work's own progress (ReportProgress) counts on from there.
    template <typename Work>
    auto Run(Work&& work, uint64_t progressBase = 0) -> decltype(work()) {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            Start([&] { work(); }, progressBase);
            Finish();
        } else {
            Result result{};
            Start([&] { result = work(); }, progressBase);
            Finish();
            return result;
        }
    }

    // The two halves of Run, so that the window's thread can do its own part
    // of the command while the work runs: Start begins `work`, Finish waits
    // for it. One piece of work at a time.
    void Start(std::function<void()> work, uint64_t progressBase = 0);
    void Finish();
    // On the window's thread: waits as Finish does, but only until `ready()`
    // holds or the work has ended; Finish then tells how it ended. The work
    // calls Wake whenever it has made `ready()` hold.
    void WaitUntil(const std::function<bool()>& ready);
    void Wake();
    // On the worker: waits until `ready()` holds; throws ECancelled when the
    // command ends first. The window's thread calls WakeWorker whenever it
    // has made `ready()` hold.
    void WaitOnWorker(const std::function<bool()>& ready);
    void WakeWorker();
    // The user has cancelled the command.
    bool Cancelled() const { return job_.cancel.load(); }

    // The work will end at `total`, before the amount it was started
    // with: the progress counts to there, and the box tells `why` in a line
    // of its own.
    void LimitTotal(uint64_t total, const QString& why);
    // Cancels the piece of work under way and waits for it to end: for a
    // command that ends early on the window's thread while its work still
    // uses the command's data.
    void Stop();

    // Progress the window's thread counted itself: what it has shown.
    void SetDone(uint64_t done);

    // How long before the box shows; tests make it shorter.
    static void SetDelay(int milliseconds);

private:
    // What the queued input asks of the command under way (KeptInput.h).
    QWidget* Window() const override { return window_.data(); }
    const QWidget* Box() const override { return box_.Widget(); }
    void Cancel() override;
    void CancelAndClose() override;
    void ActivateBox() override { box_.Activate(); }
    void ShowBox();
    void UpdateBox();

    QPointer<QWidget> window_;
    uint64_t total_;
    Job job_;
    QElapsedTimer clock_;
    // Set by the worker when the piece of work under way has ended, with
    // what it threw; read by the window's thread once it has seen `ended_`.
    std::atomic<bool> ended_{true};
    std::exception_ptr fault_;
    class WakeTarget;
    std::unique_ptr<WakeTarget> wakeTarget_;  // the worker's wake-ups arrive here
    QEventLoop* waiting_ = nullptr;    // the loop they end
    bool closeWindow_ = false;         // the window's close control was used
    CommandProgress box_;
};
