#include "Parallel.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Extended.h"

namespace {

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
        }
        wake_.notify_all();
        part(1);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !busy_; });
    }

private:
    void Loop() {
        SetFloatingPointPolicy();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || busy_; });
            if (quit_) return;
            lock.unlock();
            (*part_)(0);
            lock.lock();
            busy_ = false;
            done_.notify_all();
        }
    }

    std::mutex callers_, mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* part_ = nullptr;
    bool busy_ = false, quit_ = false;
    std::thread thread_;
};

}  // namespace

void RunOnTwoThreads(const std::function<void(int)>& part) {
    static Helper helper;
    helper.Run(part);
}
