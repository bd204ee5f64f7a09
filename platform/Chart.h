#pragma once
// The chart: a title on top, the legend in its own row at the bottom, line
// series that keep their points by ascending x.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QPointer>

#include "Extended.h"
#include "PointsExport.h"
#include "Series.h"

#include <cstddef>
#include <vector>

class QMenu;

// A picture or table of the chart that could not be written.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

class Chart : public QCustomPlot {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    QString title() const;
    void setTitle(const QString& text);

    // A new line, named `title` in the legend and `readoutName` in the
    // readout, and `columnName` in the header of a CSV file of the points
    // (each the legend's title where it is empty).
    LineSeries* AddSeries(const QString& title, const QColor& color, const QString& readoutName = QString(),
                          const QString& columnName = QString());
    int SeriesCount() const { return int(series_.size()); }
    LineSeries* Series(int i) const { return series_.at(size_t(i)); }

    // Back to the full view: the axes fitted to all points.
    void FitAll();

    // The readout of the sample nearest the mouse by x: its index in the
    // first series and its text (x, each series' y, their distance).
    bool ReadoutShown() const;
    size_t ReadoutIndex() const { return readoutIndex_; }
    QString ReadoutText() const;

    // The right-click menu: save or copy the picture, save or copy the
    // points, show all.
    QMenu* ContextMenu() const { return menu_; }
    // Writes the chart as PNG or PDF by the file's extension, completely or
    // not at all; throws EWriteError with the system's reason.
    void SaveImage(const QString& path);
    void CopyImage();
    // The points as a table (PointsExport.h) over every series: for a
    // spreadsheet, tab-separated with the regional decimal separator and a
    // header of "x" and the series' titles; or comma-separated with the
    // decimal point and a header of "x" and the series' column names.
    enum class PointsForm { Spreadsheet, Csv };
    TextTable PointsTable(PointsForm form) const;
    // The spreadsheet table on the clipboard, with progress and Cancel
    // when long. Beyond the rows of a sheet it asks first, and offers to
    // save the points instead.
    void CopyPoints();
    // Writes the points to `path`: .csv as CSV, .txt or .tsv for a
    // spreadsheet; whole or not at all, with progress and Cancel when long.
    // Throws EWriteError with the system's reason.
    void SavePoints(const QString& path);
    // The rows of a spreadsheet's sheet, its header row included.
    static constexpr size_t kSheetRows = 1048576;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class LineSeries;
    void BuildTools();
    void PointsChanged();
    void ShowReadout(const QPoint& pos);
    void HideReadout();
    void UpdateDescription();
    void AskAndSaveImage();
    void AskAndSavePoints();
    QImage Picture();

    QCPTextElement* title_;
    std::vector<LineSeries*> series_;
    QStringList columnNames_;  // of series_
    void ScheduleRedraw(int milliseconds);
    bool pointsChanged_ = false;
    QElapsedTimer sinceReplot_;
    // Panning with the right or middle button.
    bool panning_ = false;
    QPoint panStart_;
    QCPRange panX_, panY_;
    // The view of an empty chart.
    QCPRange emptyX_, emptyY_;
    // The readout: a mark on each line and a box of text, on a layer of their own.
    std::vector<QCPItemTracer*> marks_;
    QCPItemText* readout_ = nullptr;
    size_t readoutIndex_ = 0;
    QMenu* menu_ = nullptr;
};
