#pragma once
// The chart: a title on top, the legend in its own row at the bottom, line
// series that keep their points by ascending x.
#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QPointer>

#include "numerics/Extended.h"
#include "platform/PointsExport.h"
#include "platform/Marks.h"
#include "platform/Series.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

// Makes `axis` logarithmic, its ticks at powers of ten written as such.
void SetLogarithmic(QCPAxis* axis);

class Chart : public QCustomPlot, private SeriesHost {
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
                          const QString& columnName = QString(), ValueAxis axis = ValueAxis::Left);
    int SeriesCount() const { return int(series_.size()); }
    LineSeries* Series(int i) const { return series_.at(size_t(i)); }

    // Marks, hidden until shown; the chart owns them.
    MarkSeries* AddMarks(const QString& title, const QColor& color, ValueAxis axis = ValueAxis::Left,
                         MarkShape shape = MarkShape::Circle);

    // Back to the full view: the axes fitted to all points.
    void FitAll();

    // The readout of the sample nearest the mouse by x: its index in the
    // first series and its text (x, each shown series' y, and the distance
    // of two lines where just two show).
    bool ReadoutShown() const;
    size_t ReadoutIndex() const { return readoutIndex_; }
    QString ReadoutText() const;

    // The right-click menu: the window's commands, its items, and show all.
    // kMenuKey opens it from anywhere in the window, with the readout on a
    // sample; while it is open, keys move the readout, zoom and pan.
    static constexpr Qt::Key kMenuKey = Qt::Key_F10;
    QMenu* ContextMenu() const { return menu_; }
    // The menu's item named `name` (its text without the mnemonic's & and the key after a tab).
    QAction* MenuItem(const QString& name) const;
    static QString ItemName(const QAction* item);
    // A command in the menu's first group, after those before; it runs
    // once the menu has closed.
    QAction* AddCommand(const QString& text, std::function<void()> action);
    // An item of the window's own in the menu, after the commands, and
    // unchecked where it is checkable; the window connects to its signals.
    QAction* AddItem(const QString& text, bool checkable = false);
    // The chart's own texts: the menu's item that shows all, and a count of
    // points as the description for screen readers gives it after each
    // line's title.
    struct Texts {
        QString showAll;
        std::function<QString(size_t count)> points;
    };
    void SetTexts(const Texts& texts);

    // The picture, without the readout, to `device` as PNG or PDF; false
    // when a write failed.
    enum class ImageFormat { Png, Pdf };
    bool WriteImage(QIODevice* device, ImageFormat format);
    void CopyImage();
    void HideReadout();
    // The points as a table (PointsExport.h) over every shown series: for a
    // spreadsheet, tab-separated with the regional decimal separator and a
    // header of "x" and the series' titles; or comma-separated with the
    // decimal point and a header of "x" and the series' column names.
    enum class PointsForm { Spreadsheet, Csv };
    TextTable PointsTable(PointsForm form) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void LegendChanged() override;
    void ShownChanged() override;
    void FitLogarithmic(double lowPositive, double high);
    void BuildReadout();
    void BuildMenu();
    void PointsChanged() override;
    void ShowReadout(const QPoint& pos);
    void ShowReadoutAt(size_t i, QPoint pos);
    // Has screen readers say the readout where it changed: from the mouse
    // and the keys that move it, not as the menu opens (its item is said).
    void AnnounceReadout();
    void OpenMenuFromKeyboard();
    bool MenuKey(const QKeyEvent* key);
    void UpdateDescription();
    QImage Picture();

    QCPTextElement* title_;
    std::vector<LineSeries*> series_;
    QStringList columnNames_;  // of series_
    void ScheduleRedraw(int milliseconds);
    bool pointsChanged_ = false;
    bool rightAxisDrawn_ = false;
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
    QString announced_;  // the readout screen readers were last told of
    QMenu* menu_ = nullptr;
    QAction* itemsStart_ = nullptr;  // the separator before the window's items, once there are any
    QAction* itemsEnd_ = nullptr;    // the window's items go before it
    QAction* showAll_ = nullptr;
    std::function<QString(size_t)> countText_;
    std::vector<std::unique_ptr<MarkSeries>> markSeries_;
};
