#pragma once
// Long work of a command off the window's thread. The window keeps painting;
// input waits until the command ends, as it would for a command that runs
// on the window's thread. After about half a second a modal progress box
// shows what runs, how far it is, and Cancel.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>

#include "Job.h"
#include "MessageBoxes.h"

class BackgroundWork {
public:
    // `what` names the command in the box; `total` is the amount of work the
    // progress counts up to.
    BackgroundWork(QWidget* window, const QString& what, uint64_t total);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `work` on a worker thread under this command's job (see Job.h) and
    // waits for it; rethrows what it threw. Throws ECancelled once the user
    // has cancelled.
    template <typename Work>
    auto Run(Work&& work) -> decltype(work()) {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            Start([&] { work(); });
            Finish();
        } else {
            Result result{};
            Start([&] { result = work(); });
            Finish();
            return result;
        }
    }

    // The two halves of Run, so that the window's thread can do its own part
    // of the command while the work runs: Start begins `work`, Finish waits
    // for it. One piece of work at a time.
    void Start(std::function<void()> work);
    void Finish();
    // Waits as Finish does, but only until `ready()` holds or the work has
    // ended; Finish then tells how it ended. The work calls Wake whenever it
    // has made `ready()` hold.
    void WaitUntil(const std::function<bool()>& ready);
    void Wake();

    // Progress the caller counted itself, between two Run calls.
    void SetDone(uint64_t done);
    // Throws ECancelled when the user has cancelled.
    void ThrowIfCancelled() const;

    // Whether a command's work is under way.
    static bool Active();
    // Whether the running command's progress box is showing.
    static bool BoxShown();

    // How long before the box shows; tests make it shorter.
    static void SetDelay(int milliseconds);

private:
    void WaitUntilFinished();  // without the event loop
    void ShowBox();
    void UpdateBox();

    QPointer<QWidget> window_;
    QString what_;
    uint64_t total_;
    Job job_;
    QElapsedTimer clock_;
    // The piece of work under way, shared with the worker thread.
    std::mutex mutex_;
    bool running_ = false, finished_ = false;
    std::exception_ptr fault_;
    QEventLoop* waiting_ = nullptr;  // the loop to wake when it ends
    std::condition_variable ended_;

    std::unique_ptr<FocusReturn> focus_;  // outlives the box
    std::unique_ptr<QProgressDialog> box_;
};
