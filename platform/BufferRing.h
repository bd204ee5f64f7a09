#pragma once
// A ring of buffers between the command's work on the worker, which fills
// them, and the window's thread, which empties them (Background.h): the
// worker fills one while the window's thread empties another, so that
// neither waits for the other while a buffer is free, and more buffers
// ride out the moments one side is held up. The buffers are the caller's;
// each side takes them in turn.
#include <atomic>
#include <span>
#include <vector>

#include "platform/Background.h"

template <class Buffer>
class BufferRing {
public:
    BufferRing(BackgroundWork& work, std::span<Buffer> buffers) : work_(work), buffers_(buffers), full_(buffers.size()) {}
    BufferRing(const BufferRing&) = delete;
    BufferRing& operator=(const BufferRing&) = delete;

    // On the worker: the next buffer, once the window's thread has emptied
    // it; null once the window's thread has given up (Stop). Throws
    // ECancelled when the command is cancelled.
    Buffer* ToFill() {
        std::atomic<bool>& full = full_[fill_];
        work_.WaitOnWorker([&] { return !full.load() || stop_.load(); });
        return stop_.load() ? nullptr : &buffers_[fill_];
    }
    // On the worker: the buffer ToFill gave is full.
    void Filled() {
        full_[fill_] = true;
        fill_ = (fill_ + 1) % buffers_.size();
        work_.Wake();
    }

    // On the window's thread: the next full buffer; null when the work has
    // ended first (BackgroundWork::Finish tells how).
    Buffer* ToEmpty() {
        std::atomic<bool>& full = full_[empty_];
        work_.WaitUntil([&] { return full.load(); });
        return full.load() ? &buffers_[empty_] : nullptr;
    }
    // On the window's thread: the buffer ToEmpty gave may be filled again.
    void Emptied() {
        full_[empty_] = false;
        empty_ = (empty_ + 1) % buffers_.size();
        work_.WakeWorker();
    }
    // On the window's thread: gives up; the worker's next ToFill returns null.
    void Stop() {
        stop_ = true;
        work_.WakeWorker();
    }

private:
    BackgroundWork& work_;
    std::span<Buffer> buffers_;
    std::vector<std::atomic<bool>> full_;  // filled and not yet emptied
    std::atomic<bool> stop_{false};
    size_t fill_ = 0;   // the worker's
    size_t empty_ = 0;  // the window's thread's
};
