#pragma once
// The program's threads besides the window's, and the one way its threads
// wait for each other.
//
// Two threads are kept for the program's lifetime, both under the
// floating-point policy: the helper, which takes one half of a fork
// (RunOnTwoThreads), and the worker, which runs a command's long work while
// the window's thread keeps its window painting. Every wait of one of these
// threads for another is a Signal.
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

// Starts the helper and the worker now rather than on first use: called at
// the program's start, before memory can run short, so that a command
// never has a thread to start. A thread that cannot start throws
// std::system_error.
void StartThreads();

// Calls part(0) on the helper thread and part(1) on the calling thread and
// returns when both are done. `part` must not throw. Forks from several
// threads take turns.
void RunOnTwoThreads(const std::function<void(int)>& part);

// Whether a fork would start at once: no other fork runs, and no command's
// work, which forks as it goes, is under way on the worker.
bool HelperFree();

// Runs `task` on the worker thread. One task at a time: the caller waits for
// the previous one (WaitForWorker) before it starts the next. `task` must not
// throw.
void StartOnWorker(std::function<void()> task);
// Returns once the worker has finished its task.
void WaitForWorker();
