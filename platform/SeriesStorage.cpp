// The series' storage: a command's columns shared by its lines, and the
// columns of a series' own points with spare space in front of the points
// and after them.
#include "platform/Series.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Spare room a series keeps from one command to the next beyond what the
// next one needs, in points; past it and past the points' own size, the
// storage is given back.
constexpr size_t kKeptRoom = size_t(1) << 20;

// Storage of `capacity` points serves for `count`: it holds them, and not
// far more.
bool Serves(size_t capacity, size_t count) {
    return capacity >= count && capacity - count <= std::max(count, kKeptRoom);
}

}  // namespace

std::shared_ptr<SampleSpace> SampleSpace::Make(size_t total, bool descending, std::shared_ptr<SampleSpace> old) {
    Column x;
    if (old && old.use_count() == 1 && Serves(old->x_.Capacity(), total)) x = std::move(old->x_);
    // Storage that does not serve is given up first, so that the old and
    // the new are not both held.
    old.reset();
    if (!x.Data() && total > 0) x = Column(total);
    return std::make_shared<SampleSpace>(std::move(x), total, descending);
}

void SampleSpace::KeepArrivalOrder(size_t from, size_t to, double* y) const {
    const double* x = x_.Data();
    for (size_t i = from; i < to;) {
        size_t j = i + 1;
        while (j < to && x[j] == x[i]) ++j;
        if (j - i > 1) std::reverse(y + i, y + j);
        i = j;
    }
}

void LineSeries::TakeSpace(std::shared_ptr<SampleSpace> space) {
    const size_t total = space->Total();
    x_ = Column();
    if (!Serves(y_.Capacity(), total)) {
        y_ = Column();
        y_ = Column(total);
    }
    for (size_t level = 0; level < kBlockLevels; ++level)
        blocks_[level].assign(total / kBlockSize[level], BlockSummary());
    space_ = std::move(space);
    Clear();
}

// A series that held a command's samples takes points of its own: they go
// to columns of its own.
void LineSeries::OwnPoints() {
    if (!space_) return;
    for (auto& level : blocks_) level = {};
    if (count_ == 0) {
        space_.reset();
        y_ = Column();
        first_ = 0;
        return;
    }
    Column x(count_), y(count_);
    std::copy(XData(), XData() + count_, x.Data());
    std::copy(YData(), YData() + count_, y.Data());
    space_.reset();
    x_ = std::move(x);
    y_ = std::move(y);
    first_ = 0;
}

// New storage of `capacity` points: `front` of them spare in front, then the
// points present, the rest spare at the back.
void LineSeries::Relayout(size_t capacity, size_t front) {
    capacity = std::max(capacity, front + count_);
    if (count_ == 0) {
        // Storage without points is given up first, so that the old storage and
        // the new are not both held.
        x_ = Column();
        y_ = Column();
    }
    Column x(capacity), y(capacity);
    if (count_ > 0) {
        std::copy(XData(), XData() + count_, x.Data() + front);
        std::copy(YData(), YData() + count_, y.Data() + front);
    }
    x_ = std::move(x);
    y_ = std::move(y);
    first_ = front;
}

// The first points, sorted; the reservation goes in front of them when the
// points come from the right.
void LineSeries::Start(const Point* sorted, size_t count, bool fromTheRight) {
    const size_t capacity = std::max(reserved_, count);
    reserved_ = 0;
    // The storage kept from before the series was cleared serves where it
    // fits: fresh memory costs a page fault per page on first touch. The
    // reservation is what the memory budget allowed for: storage that
    // cannot be had is memory running short, reported before any point
    // goes in.
    if (!Serves(Capacity(), capacity)) Relayout(capacity, 0);
    first_ = fromTheRight ? capacity - count : 0;
    Put(first_, sorted, count);
}

// Spare space is moved to the end that needs it; storage too small grows
// by at least its size, so that filling it is linear.
size_t LineSeries::Grown(size_t count) const {
    const size_t n = count_;
    return Capacity() >= n + count ? Capacity() : std::max({n + count, 2 * n, size_t(16)});
}

void LineSeries::RoomInFront(size_t count) {
    if (first_ >= count) return;
    const size_t capacity = Grown(count);
    Relayout(capacity, capacity - count_);
}

void LineSeries::RoomAtBack(size_t count) {
    if (Back() >= count) return;
    Relayout(Grown(count), 0);
}

void LineSeries::Put(size_t at, const Point* sorted, size_t count) {
    double* x = x_.Data() + at;
    double* y = y_.Data() + at;
    for (size_t i = 0; i < count; ++i) x[i] = sorted[i].x, y[i] = sorted[i].y;
}

// Sorted points anywhere: each goes after the points present with its x.
// Merged from the back in place.
void LineSeries::Merge(const Point* sorted, size_t count) {
    RoomAtBack(count);
    double* x = x_.Data();
    double* y = y_.Data();
    size_t present = first_ + count_, out = present + count;
    for (const Point* in = sorted + count; in != sorted;) {
        --out;
        if (present != first_ && x[present - 1] > (in - 1)->x) {
            --present;
            x[out] = x[present], y[out] = y[present];
        } else {
            --in;
            x[out] = in->x, y[out] = in->y;
        }
    }
}

void LineSeries::Reserve(size_t count) {
    if (space_) return;  // a command's lines take their room with the space
    if (count_ == 0) {
        reserved_ = count;
        return;
    }
    if (count <= Capacity()) return;
    try {
        Relayout(count, first_);
    } catch (const std::bad_alloc&) {
        // Only a hint: the points then grow the storage as they come.
    }
}
