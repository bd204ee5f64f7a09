#include "numerics/Parallel.h"

#include <pthread.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "numerics/ControlGroups.h"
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
    // Named here rather than by the thread itself: a fork need not wait for
    // a lane to start, and the name is there once the pool is.
    explicit Lane(bool spin) : posted_(spin), done_(spin), thread_([this] { Loop(); }) {
        pthread_setname_np(thread_.native_handle(), kWorkerName);
    }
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

// A fork's parts, claimed one at a time by whichever thread comes first: a
// worker the system starts late finds them taken and does nothing, so the
// fork does not wait for it. Its fields are set while no lane holds it
// (users 0) and read by the lanes only after Lane::Start.
struct Fork {
    // Runs unclaimed parts until none is left.
    void Take() {
        for (int j; (j = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
            (*part)(j);
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done.Raise();
        }
    }
    // Called only for a part claimed, and the fork returns once those are done.
    const std::function<void(int)>* part = nullptr;
    int parts = 0;
    std::atomic<int> next{0}, finished{0};
    std::atomic<int> users{0};  // the forking thread and the lanes it was posted to
    Signal done{true};
};

// Worker 0 takes one command's work at a time, and waits for the window;
// the others take a fork's parts every few hundred microseconds.
struct Threads {
    explicit Threads(int count) : records(std::size_t(count)) {
        lanes.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) lanes.push_back(std::make_unique<Lane>(i > 0));
    }
    // Made with the pool, so that a fork allocates nothing; they outlive the
    // lanes, which may hold them to the end.
    std::vector<Fork> records;
    std::vector<std::unique_ptr<Lane>> lanes;
    std::mutex forks;  // one fork at a time
};

std::mutex g_owner;  // guards the pool's making and remaking
std::unique_ptr<Threads> g_threads;

Threads& Owner() {
    static Threads* const first = [] {
        std::lock_guard lock(g_owner);
        if (!g_threads) g_threads = std::make_unique<Threads>(UsableCpus());
        return g_threads.get();
    }();
    (void)first;
    return *g_threads;
}

}  // namespace

void StartThreads() { Owner(); }

int WorkerCount() { return int(Owner().lanes.size()); }

void SetWorkerCount(int count) {
    Owner();
    std::lock_guard lock(g_owner);
    if (count < 1) count = 1;
    if (int(g_threads->lanes.size()) == count) return;
    g_threads.reset();  // its threads end first
    g_threads = std::make_unique<Threads>(count);
}

void RunOnWorkers(const std::function<void(int)>& part) {
    Threads& threads = Owner();
    const int count = int(threads.lanes.size());
    std::lock_guard turn(threads.forks);
    // A record no lane still holds: at most count - 1 lanes are still on
    // earlier forks, each holding one.
    Fork* fork = nullptr;
    for (Fork& f : threads.records)
        if (f.users.load(std::memory_order_acquire) == 0) {
            fork = &f;
            break;
        }
    // Parts 0 .. count - 2 go to whoever claims them first; the last is the
    // calling thread's own.
    fork->part = &part;
    fork->parts = count - 1;
    fork->next.store(0, std::memory_order_relaxed);
    fork->finished.store(0, std::memory_order_relaxed);
    fork->users.store(1, std::memory_order_relaxed);
    for (int i = 1; i < count; ++i) {
        Lane& lane = *threads.lanes[std::size_t(i)];
        // One still on an earlier fork, whose parts it found taken, is left out.
        if (lane.Busy()) continue;
        fork->users.fetch_add(1, std::memory_order_relaxed);
        lane.Start([fork] {
            fork->Take();
            fork->users.fetch_sub(1, std::memory_order_release);
        });
    }
    part(count - 1);
    fork->Take();
    fork->done.Wait([&] { return fork->finished.load(std::memory_order_acquire) == fork->parts; });
    fork->users.fetch_sub(1, std::memory_order_release);
}

bool WorkersFree() {
    Threads& threads = Owner();
    for (const auto& lane : threads.lanes)
        if (lane->Busy()) return false;
    return true;
}

void StartOnWorker(std::function<void()> task) { Owner().lanes[0]->Start(std::move(task)); }

void WaitForWorker() { Owner().lanes[0]->Wait(); }
