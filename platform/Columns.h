#pragma once
// A column of doubles in memory of its own: the chart's points are kept as
// columns, x once for the lines of a command and y for each line.
#include <cstddef>
#include <vector>

class Column {
public:
    Column() = default;
    // Room for `count` values, not yet touched; throws std::bad_alloc when
    // it cannot be had. Past 2 MB the room starts at a 2 MB boundary and is
    // asked for in large pages, so that its first touch costs one page fault
    // per 2 MB where the system gives them, and one per 4 KB where it does not.
    explicit Column(size_t count);
    ~Column();
    Column(Column&& other) noexcept;
    Column& operator=(Column&& other) noexcept;
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;

    double* Data() const { return data_; }
    size_t Capacity() const { return capacity_; }
    // Not yet touched since it was made.
    bool Fresh() const { return fresh_; }

    // Touches values [from, to) of the fresh columns among `columns` on all
    // the workers, each page by the worker that takes its share: done
    // before the first values go in, so that the page faults do not fall on
    // one thread as they come. The columns are not fresh afterwards.
    static void TouchOnWorkers(const std::vector<Column*>& columns, size_t from, size_t to);

private:
    void Release();
    double* data_ = nullptr;
    size_t capacity_ = 0;
    size_t mapped_ = 0;  // bytes
    bool fresh_ = false;
};
