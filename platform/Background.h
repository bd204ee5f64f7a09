#pragma once
// Long work of a command off the window's thread. The window keeps painting;
// input waits until the command ends, as it would for a command that runs
// on the window's thread. After about half a second a modal progress box
// shows what runs, how far it is, and Cancel.
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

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
            RunOnWorker([&] { work(); });
        } else {
            Result result{};
            RunOnWorker([&] { result = work(); });
            return result;
        }
    }

    // Progress the caller counted itself, between two Run calls.
    void SetDone(uint64_t done);
    // Throws ECancelled when the user has cancelled.
    void ThrowIfCancelled() const;

    // How long before the box shows; tests make it shorter.
    static void SetDelay(int milliseconds);

private:
    void RunOnWorker(const std::function<void()>& work);
    void Wait(const std::function<bool()>& finished);
    void ShowBox();
    void UpdateBox();

    QPointer<QWidget> window_;
    QString what_;
    uint64_t total_;
    Job job_;
    QElapsedTimer clock_;
    std::unique_ptr<FocusReturn> focus_;  // outlives the box
    std::unique_ptr<QProgressDialog> box_;
};
