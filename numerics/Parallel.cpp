#include "numerics/Parallel.h"

#include <chrono>
#include <thread>

#include "numerics/Extended.h"

void Signal::Raise() {
    // Under the lock, so that a waiter that has just found its condition
    // false is asleep before the notification, not about to sleep after it.
    { std::lock_guard lock(mutex_); }
    raised_.notify_all();
}

void Signal::Wait(const std::function<bool()>& ready) {
    constexpr auto kSpin = std::chrono::microseconds(300);
    const auto until = std::chrono::steady_clock::now() + kSpin;
    if (spin_) {
        do {
            for (int i = 0; i < 64; ++i)
                if (ready()) return;
        } while (std::chrono::steady_clock::now() < until);
    }
    std::unique_lock lock(mutex_);
    raised_.wait(lock, ready);
}

namespace {

// A thread kept for the program's lifetime that runs one task at a time.
class Lane {
public:
    explicit Lane(bool spin) : posted_(spin), done_(spin), thread_([this] { Loop(); }) {}
    ~Lane() {
        quit_ = true;
        posted_.Raise();
        thread_.join();
    }

    void Start(std::function<void()> task) {
        task_ = std::move(task);
        busy_.store(true, std::memory_order_release);
        posted_.Raise();
    }
    bool Busy() const { return busy_.load(std::memory_order_acquire); }
    void Wait() {
        done_.Wait([this] { return !Busy(); });
    }

private:
    void Loop() {
        SetFloatingPointPolicy();
        for (;;) {
            posted_.Wait([this] { return Busy() || quit_.load(); });
            if (!Busy()) return;
            task_();
            task_ = nullptr;
            busy_.store(false, std::memory_order_release);
            done_.Raise();
        }
    }

    std::function<void()> task_;  // written only while the lane is not busy
    std::atomic<bool> busy_{false}, quit_{false};
    Signal posted_, done_;
    std::thread thread_;
};

struct Threads {
    // The helper takes a fork every few hundred microseconds; the worker
    // one command's work at a time.
    Lane helper{true}, worker{false};
    std::mutex forks;  // one fork at a time
};

Threads& Owner() {
    static Threads threads;
    return threads;
}

}  // namespace

void StartThreads() { Owner(); }

void RunOnTwoThreads(const std::function<void(int)>& part) {
    Threads& threads = Owner();
    std::lock_guard turn(threads.forks);
    threads.helper.Start([&part] { part(0); });
    part(1);
    threads.helper.Wait();
}

bool HelperFree() {
    Threads& threads = Owner();
    return !threads.helper.Busy() && !threads.worker.Busy();
}

void StartOnWorker(std::function<void()> task) { Owner().worker.Start(std::move(task)); }

void WaitForWorker() { Owner().worker.Wait(); }
