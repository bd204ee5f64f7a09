#include "Parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Extended.h"

namespace {

// Spins this long on a flag before sleeping: a wake-up through the kernel
// costs a good part of a block's work on a virtual machine.
constexpr auto kSpin = std::chrono::microseconds(300);

template <typename Ready>
bool SpinFor(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    do {
        for (int i = 0; i < 64; ++i)
            if (ready()) return true;
    } while (std::chrono::steady_clock::now() < until);
    return ready();
}

class Helper {
public:
    Helper() : thread_([this] { Loop(); }) {}
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Run(const std::function<void(int)>& part) {
        std::lock_guard serial(callers_);  // one fork at a time
        {
            std::lock_guard lock(mutex_);
            part_ = &part;
            busy_ = true;
            ++generation_;
        }
        wake_.notify_one();
        part(1);
        if (SpinFor([this] { return !busy_.load(std::memory_order_acquire); })) return;
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !busy_.load(); });
    }

private:
    void Loop() {
        SetFloatingPointPolicy();
        uint64_t seen = 0;
        for (;;) {
            if (!SpinFor([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || generation_.load() != seen; });
                if (quit_) return;
            }
            seen = generation_.load();
            (*part_)(0);
            {
                std::lock_guard lock(mutex_);
                busy_.store(false, std::memory_order_release);
            }
            done_.notify_one();
        }
    }

    std::mutex callers_, mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* part_ = nullptr;
    std::atomic<bool> busy_{false};
    std::atomic<uint64_t> generation_{0};
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

void RunOnTwoThreads(const std::function<void(int)>& part) {
    static Helper helper;
    helper.Run(part);
}
