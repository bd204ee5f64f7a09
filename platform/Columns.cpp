/*
 * Gives each column its own anonymous memory mapping, page-aligned or, from 2 MB up, aligned to a
 * large page. The constructor only reserves addresses; the system supplies zeroed pages at the
 * first write. TouchOnWorkers makes those writes in parallel, once per column, steered by the
 * fresh flag, and has to run before values are stored. Moves hand the mapping over, so one column
 * at a time unmaps it.
 */
#include "platform/Columns.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "numerics/Parallel.h"

namespace {

constexpr size_t kLarge = size_t(2) << 20;
constexpr size_t kPage = 4096;
// Pages a worker touches at a time, taken in turn.
constexpr size_t kTouchPiece = kLarge;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

Column::Column(size_t count) {
    if (count == 0) return;
    // The bound leaves room for rounding up and for the extra large page, so the sizes below
    // cannot wrap around.
    if (count > SIZE_MAX / sizeof(double) - kLarge) throw std::bad_alloc();
    const size_t bytes = count * sizeof(double);
    if (bytes < kLarge) {
        mapped_ = RoundUp(bytes, kPage);
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<double*>(p);
    } else {
        // Mapped with a large page more, then cut to a 2 MB boundary at both ends.
        const size_t size = RoundUp(bytes, kLarge);
        void* p = mmap(nullptr, size + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t start = uintptr_t(p), aligned = RoundUp(start, kLarge);
        if (aligned > start) munmap(p, aligned - start);
        // The head cut is at most 2 MB less one page, so a tail always remains. With a start at 3
        // MB, 1 MB goes in front and 1 MB behind.
        if (const size_t after = start + size + kLarge - (aligned + size)) munmap(reinterpret_cast<void*>(aligned + size), after);
        mapped_ = size;
        data_ = reinterpret_cast<double*>(aligned);
        // Only a hint: without large pages the column works as well, more slowly.
        madvise(data_, size, MADV_HUGEPAGE);
    }
    capacity_ = count;
    fresh_ = true;
}

Column::~Column() { Release(); }

void Column::Release() {
    // Unmapping takes the rounded size in bytes, not the capacity.
    if (data_) munmap(data_, mapped_);
    data_ = nullptr;
    capacity_ = mapped_ = 0;
    fresh_ = false;
}

Column::Column(Column&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)), fresh_(std::exchange(other.fresh_, false)) {}

Column& Column::operator=(Column&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        fresh_ = std::exchange(other.fresh_, false);
    }
    return *this;
}

void Column::TouchOnWorkers(const std::vector<Column*>& columns, size_t from, size_t to) {
    struct Piece {
        char* from;
        size_t bytes;
    };
    std::vector<Piece> pieces;
    for (Column* c : columns) {
        if (!c || !c->fresh_) continue;
        // Cleared at once, so a column listed twice is touched once, and a later call skips it
        // whatever range this one covered.
        c->fresh_ = false;
        // Rounded down to a page: from 1000 is byte 8000, so touching starts at byte 4096 and
        // zeroes a byte of value 512.
        const size_t begin = std::min(from, c->capacity_) * sizeof(double) / kPage * kPage;
        const size_t end = std::min(to, c->capacity_) * sizeof(double);
        char* const data = reinterpret_cast<char*>(c->data_);
        for (size_t at = begin; at < end; at += kTouchPiece)
            pieces.push_back({data + at, std::min(kTouchPiece, end - at)});
    }
    if (pieces.empty()) return;
    auto touch = [](const Piece& p) {
        // A write, so that the page is the column's own and not the shared zero page.
        for (size_t at = 0; at < p.bytes; at += kPage) reinterpret_cast<volatile char*>(p.from)[at] = 0;
    };
    if (pieces.size() == 1) {
        touch(pieces[0]);
        return;
    }
    std::atomic<size_t> next{0};
    RunOnWorkers([&](int) {
        // The counter hands each piece to one worker; relaxed order is enough, as the list no
        // longer changes.
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces.size();) touch(pieces[i]);
    });
}
