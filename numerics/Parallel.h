#pragma once
// The program's threads besides the window's, and the one way its threads
// wait for each other.
//
// One pool of workers is kept, all under the floating-point policy, as many
// as the CPUs the process may use (UsableCpus). Worker 0 runs a command's
// long work while the window's thread keeps its window painting
// (StartOnWorker); the others take the parts of a fork (RunOnWorkers), whose
// last part the forking thread runs itself, and whichever the others are
// late for. With one CPU there is worker 0 alone and a fork runs on the
// thread that forks. Every wait of one of these threads for another is a
// Signal.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Something one thread makes true and another waits for. Whoever changes
// the state a waiter looks at calls Raise afterwards. A waiter on a spinning
// signal spins briefly on its condition before it sleeps, because a wake-up
// through the kernel costs a good part of a block's work on a virtual
// machine; waits for the window, which take milliseconds, sleep at once and
// leave the core to it.
class Signal {
public:
    explicit Signal(bool spin) : spin_(spin) {}
    void Raise();
    // Returns once `ready()` holds; `ready` is looked at again after every Raise.
    void Wait(const std::function<bool()>& ready);

private:
    const bool spin_;
    std::mutex mutex_;
    std::condition_variable raised_;
};

// Starts the workers now rather than on first use: called at the program's
// start, before memory can run short, so that a command never has a thread
// to start. A thread that cannot start throws std::system_error.
void StartThreads();

// The name the system gives each worker thread (/proc/self/task/*/comm).
inline constexpr char kWorkerName[] = "newton-worker";

// How many threads a fork runs on: the pool's workers.
int WorkerCount();

// Makes the pool `count` workers (from 1 on), for tests and benchmarks that
// compare thread counts in one process. Not while any work runs.
void SetWorkerCount(int count);

// Calls part(0), ..., part(WorkerCount() - 1) at once, each exactly once, and
// returns when all are done. The calling thread runs the last, then any the
// workers 1 and up have not yet claimed: a worker the system starts late
// leaves its part to another thread rather than hold the fork up. So a part
// must not care which thread runs it, and it may find the flags of another
// part's work. `part` must not throw. Forks from several threads take turns.
void RunOnWorkers(const std::function<void(int)>& part);

// Whether a fork would start at once: no other fork runs, and no command's
// work, which forks as it goes, is under way on worker 0.
bool WorkersFree();

// Runs `task` on worker 0. One task at a time: the caller waits for the
// previous one (WaitForWorker) before it starts the next. `task` must not
// throw.
void StartOnWorker(std::function<void()> task);
// Returns once worker 0 has finished its task.
void WaitForWorker();
