#pragma once
// A long computation's link to whoever waits for it: how far it is, and
// whether it should stop. The routines find it through the calling thread.
#include <atomic>
#include <cstdint>

#include "numerics/Extended.h"
#include "numerics/Parallel.h"

// Thrown when the user stops a command; it ends the command as a fault
// would, but nothing shows it.
class ECancelled : public Exception {
public:
    ECancelled() : Exception("Cancelled") {}
};

struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> done{0};
    // Where a job runs several computations one after another: what those
    // before the current one counted, added to its own progress. The one
    // way to pass a progress offset: whoever starts the computation sets it
    // (BackgroundWork::Run).
    std::atomic<uint64_t> base{0};
    // Raised whenever the state a thread of the job waits for has changed,
    // a cancel included.
    Signal changed{false};

    void Cancel() {
        cancel = true;
        changed.Raise();
    }
    // The one cancellation check: throws ECancelled once the job was cancelled.
    void ThrowIfCancelled() const {
        if (cancel.load(std::memory_order_relaxed)) throw ECancelled();
    }
};

// The job the calling thread works for, or nullptr.
Job* CurrentJob();

// Makes `job` the calling thread's job for the scope's lifetime.
class JobScope {
public:
    explicit JobScope(Job* job);
    ~JobScope();
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    Job* previous_;
};

// Throws ECancelled when the current job was cancelled.
inline void ThrowIfCancelled() {
    if (const Job* job = CurrentJob()) job->ThrowIfCancelled();
}

// Throws ECancelled when the current job was cancelled; records progress.
inline void ReportProgress(uint64_t done) {
    if (Job* job = CurrentJob())
        job->done.store(job->base.load(std::memory_order_relaxed) + done, std::memory_order_relaxed);
    ThrowIfCancelled();
}
