// The series' storage inside the chart library's container: room in front
// of the points and after them, laid out through the container's own
// interface.
#include "platform/Series.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <new>

namespace {

using Points = QVector<QCPGraphData>;

// Room in front of the points is made with fillers below every key, which
// removeBefore then drops: the container keeps the storage they took as its
// preallocation, where prepended points go. removeBefore is documented to
// drop keys up to and including its argument and drops those below it;
// fillers at -inf dropped at the lowest finite double agree with both, for
// points above it.
const QCPGraphData kFiller(-HUGE_VAL, 0);
constexpr double kFillerLimit = -DBL_MAX;  // as LineSeries::RoomInFrontPossible

}  // namespace

// New storage of `capacity` points: `front` of them room in front, then the
// points present, then `tail` (not below them), the rest room at the back.
// The container is given the storage with set(), which keeps the list it is
// given; only it holds the list afterwards, so writing to it copies nothing.
void LineSeries::Relayout(size_t capacity, size_t front, const QCPGraphData* tail, size_t tailCount) {
    const size_t count = Count() + tailCount;
    capacity = std::min<size_t>(std::max(capacity, front + count), INT_MAX);
    if (Count() == 0 && capacity_ > 0) {
        // Storage without points is given up first, so that the old room and
        // the new are not both held.
        data_->set(Points(), true);
        capacity_ = 0;
    }
    {
        Points storage;
        // Into a list of its own, whose room shows whether it was had: the
        // list does not tell a failed allocation otherwise.
        storage.reserve(qsizetype(capacity));
        if (size_t(storage.capacity()) < capacity) throw std::bad_alloc();
        storage.insert(storage.cend(), qsizetype(front), kFiller);
        for (auto p = data_->constBegin(); p != data_->constEnd(); ++p) storage.append(*p);
        for (size_t i = 0; i < tailCount; ++i) storage.append(tail[i]);
        capacity_ = size_t(storage.capacity());
        data_->set(storage, true);
    }
    front_ = 0;
    if (front > 0 && count > 0) {
        data_->removeBefore(kFillerLimit);
        front_ = front;
    }
}

// The first points, sorted; the reservation goes in front of them when the
// points come from the right.
void LineSeries::Start(const Points& sorted, bool fromTheRight) {
    const size_t count = size_t(sorted.size());
    const size_t capacity = std::max(reserved_, count);
    reserved_ = 0;
    const size_t front = fromTheRight && RoomInFrontPossible(sorted[0].key) ? capacity - count : 0;
    if (capacity <= capacity_) {
        // The storage kept from before the series was cleared: fresh memory
        // costs a page fault per page on first touch. Added to the empty
        // container one by one, points go into the list it kept.
        if (front == 0) {
            data_->add(sorted[0]);
            Append(sorted, 1);
            return;
        }
        for (size_t i = 0; i < front; ++i) data_->add(kFiller);
        data_->add(sorted, true);
        data_->removeBefore(kFillerLimit);
        front_ = front;
        return;
    }
    // The reservation is what the memory budget allowed for: storage that
    // cannot be had is memory running short, told before any point goes in,
    // so that the lines of a command stop at the same sample.
    Relayout(capacity, front, sorted.constData(), count);
}

// Spare room is moved to the end that needs it; storage too small grows
// by at least its size, so that filling it is linear.
size_t LineSeries::Grown(size_t count) const {
    const size_t n = Count();
    return capacity_ >= n + count ? capacity_ : std::max({n + count, 2 * n, size_t(16)});
}

void LineSeries::RoomInFront(size_t count) {
    if (front_ >= count) return;
    const size_t capacity = Grown(count);
    Relayout(capacity, capacity - Count());
}

void LineSeries::RoomAtBack(size_t count) {
    if (Back() >= count) return;
    Relayout(Grown(count), 0);
}

// Sorted points from `from` on, not below the last one.
void LineSeries::Append(const Points& sorted, qsizetype from) {
    RoomAtBack(size_t(sorted.size() - from));
    // add() merges a list whose first key equals the last one present, and
    // puts a list no key of which is above the first one present in front:
    // points at the last key go one by one, after those present.
    const double last = (data_->constEnd() - 1)->key;
    qsizetype i = from;
    while (i < sorted.size() && !(sorted[i].key > last)) data_->add(sorted[i++]);
    if (i < sorted.size()) data_->add(i == 0 ? sorted : sorted.mid(i), true);
}

// Sorted points below the first one.
void LineSeries::Prepend(const Points& sorted) {
    RoomInFront(size_t(sorted.size()));
    data_->add(sorted, true);
    front_ -= size_t(sorted.size());
}

// Sorted points anywhere: each goes after the points present with its key.
void LineSeries::Merge(const QCPGraphData* sorted, size_t count) {
    RoomAtBack(count);
    const QCPGraphData last = *(data_->constEnd() - 1);
    for (size_t i = 0; i < count; ++i) data_->add(last);
    // Merged from the back in place through the container's iterators; the
    // keys are sorted again when it is done.
    const auto begin = data_->begin();
    auto present = data_->end() - qsizetype(count), out = data_->end();
    for (const QCPGraphData* in = sorted + count; in != sorted;)
        *--out = present != begin && (present - 1)->key > (in - 1)->key ? *--present : *--in;
}

void LineSeries::Reserve(size_t count) {
    count = std::min<size_t>(count, INT_MAX);
    if (Count() == 0) {
        reserved_ = count;
        return;
    }
    if (count <= capacity_) return;
    try {
        Relayout(count, front_);
    } catch (const std::bad_alloc&) {
        // Only a hint: the points then grow the storage as they come.
    }
}
