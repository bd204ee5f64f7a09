#pragma once
// The commands of the chart's menu in every window of the program: save or
// copy the picture, save or copy the points; and the chart's own texts.
#include <QString>
#include <cstddef>

#include "platform/Chart.h"

// Puts the commands in the menu of `chart` and gives it its texts. Before
// the window adds items of its own.
void AddChartCommands(Chart* chart);

// Writes the chart as PNG or PDF by the file's extension, completely or
// not at all; throws EWriteError with the system's reason.
void SaveChartImage(Chart* chart, const QString& path);

// The spreadsheet table on the clipboard, with progress and Cancel when
// long. Beyond the rows of a sheet it asks first, and offers to save the
// points instead.
void CopyChartPoints(Chart* chart);

// Writes the points to `path`: .csv as CSV, .txt or .tsv for a
// spreadsheet; whole or not at all, with progress and Cancel when long.
// Throws EWriteError with the system's reason.
void SaveChartPoints(Chart* chart, const QString& path);

// The rows of a spreadsheet's sheet, its header row included.
inline constexpr size_t kSheetRows = 1048576;
