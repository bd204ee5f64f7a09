#pragma once
// Points of line series as a table of text: a header row, then one row per
// point of the first column's series, its x and each series' y at the same
// index (an empty cell where a series has no such point). Numbers have the
// fewest digits that read back to the same double. The table is formatted
// in blocks, each on all the workers where it is long, and written to a file as it
// is formatted or built whole in memory.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/NumberText.h"
#include "platform/WholeFile.h"

class BackgroundWork;

// One series: its points sorted by x, as its columns.
struct PointsColumn {
    const double* x;
    const double* y;
    size_t count;
};

class TextTable {
public:
    // `names`: the header's cells, one more than the columns (x first).
    // A name holding the delimiter, a quote or a line break is quoted.
    TextTable(std::vector<PointsColumn> columns, const QStringList& names, char delimiter, char decimal);

    size_t Rows() const { return columns_.empty() ? 0 : columns_[0].count; }
    // The header row with its newline.
    const QByteArray& Header() const { return header_; }
    // The most characters a row takes, its newline included.
    size_t MaxRowChars() const { return (columns_.size() + 1) * (kMaxNumberChars + 1); }
    // Rows [first, first + count) into `out`, which has space for `count`
    // times MaxRowChars(); returns the end.
    char* Format(size_t first, size_t count, char* out) const;

private:
    std::vector<PointsColumn> columns_;
    QByteArray header_;
    char delimiter_, decimal_;
};

// The whole table in memory, for the clipboard: formatted on the worker
// under `work`, with its progress in rows and Cancel. An allocation that
// fails throws std::bad_alloc, which the error box tells as a shortage of
// memory.
QByteArray TableText(BackgroundWork& work, const TextTable& table);

// Writes the table to `path` as it is formatted, whole or not at all (a
// cancel or a fault leaves what was there before); a write that fails
// throws EWriteError with the system's reason.
void SaveTable(BackgroundWork& work, const TextTable& table, const QString& path, const FileTexts& texts);
