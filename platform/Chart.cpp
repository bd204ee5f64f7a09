#include "Chart.h"

#include "Background.h"
#include "Parallel.h"
#include "Application.h"
#include "TextConvert.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QSaveFile>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cmath>
#include <new>
#include <vector>

// The graph's container, opened up so points can be placed by the series'
// own rule and room reserved at both ends.
class SeriesData : public QCPGraphDataContainer {
public:
    QCPGraphData* First() { return mData.data() + mPreallocSize; }
    size_t Capacity() const { return size_t(mData.capacity()); }

    void Reserve(size_t count) {
        const qsizetype want = qsizetype(std::min<size_t>(count, INT_MAX)) + mPreallocSize;
        if (want <= mData.capacity()) return;
        try {
            mData.reserve(want);
        } catch (const std::bad_alloc&) {
            // Only a hint: the points then grow the storage as they come.
        }
    }

    void Append(const QCPGraphData& p) { mData.append(p); }

    // Appends `count` points in one piece: the list copies a primitive type
    // such as the point with one memcpy.
    void Append(const Point* p, size_t count) {
        static_assert(sizeof(Point) == sizeof(QCPGraphData) && offsetof(Point, x) == offsetof(QCPGraphData, key) &&
                      offsetof(Point, y) == offsetof(QCPGraphData, value));
        const auto* from = reinterpret_cast<const QCPGraphData*>(p);
        using Iterator = QVector<QCPGraphData>::const_iterator;
        mData.append(Iterator(from), Iterator(from + count));
    }

    // Room for `count` points in front of the first one. Uses the spare
    // capacity first, so a reserved series filled from the right end stays
    // within its reservation.
    void MakeRoomInFront(qsizetype count) {
        if (mPreallocSize >= count) return;
        qsizetype grow = std::max<qsizetype>(count - mPreallocSize, mData.capacity() - mData.size());
        if (mData.size() + grow > mData.capacity())
            grow = std::max<qsizetype>(grow, std::max<qsizetype>(size(), 16));
        grow = std::min<qsizetype>(grow, qsizetype(INT_MAX) - mData.size());
        const qsizetype used = size();
        // Copies of one point rather than resize(): the point's default
        // constructor is out of line, a call per point.
        mData.insert(mData.end(), grow, QCPGraphData(0, 0));
        QCPGraphData* d = mData.data();
        std::copy_backward(d + mPreallocSize, d + mPreallocSize + used, d + mData.size());
        mPreallocSize += int(grow);
    }

    void Prepend(const QCPGraphData& p) {
        MakeRoomInFront(1);
        --mPreallocSize;
        mData[mPreallocSize] = p;
    }

    // Puts `count` points in front of the first one, the last of them first.
    void PrependReversed(const Point* p, size_t count) {
        MakeRoomInFront(qsizetype(count));
        mPreallocSize -= int(count);
        QCPGraphData* d = mData.data() + mPreallocSize + count;
        for (size_t i = 0; i < count; ++i) --d, d->key = p[i].x, d->value = p[i].y;
    }

    // Puts `count` sorted points in front of the first one.
    void PrependSorted(const QCPGraphData* p, size_t count) {
        MakeRoomInFront(qsizetype(count));
        mPreallocSize -= int(count);
        std::copy(p, p + count, mData.data() + mPreallocSize);
    }

    void InsertAt(int index, const QCPGraphData& p) { mData.insert(mPreallocSize + index, p); }

    // Appends `count` sorted points and merges them after the existing ones
    // with equal x.
    void MergeSorted(const QCPGraphData* p, size_t count) {
        const int old = size();
        mData.resize(mData.size() + qsizetype(count));
        std::copy(p, p + count, First() + old);
        auto less = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
        QCPGraphData* d = First();
        std::inplace_merge(d, d + old, d + old + count, less);
    }
};

// A series' graph, drawn from a reduced copy of its points where they are
// denser than the pixels: each pixel column keeps its first, lowest, highest
// and last point in their order, which draws the same line. The two halves
// of a long range are reduced on two threads.
class SeriesGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void draw(QCPPainter* painter) override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    // The pixel column of a key, -1 left of the axis rect and `width` right
    // of it, and the key where the next column starts.
    struct Columns {
        double lower, scale, width;
        double operator()(double key) const {
            const double c = (key - lower) * scale;
            return c < 0 ? -1 : c >= width ? width : std::floor(c);
        }
        double NextStart(double column) const {
            return column >= width ? HUGE_VAL : lower + (column + 1) / scale;
        }
    };
    static void Reduce(const QCPGraphData* p, size_t count, const Columns& column, std::vector<QCPGraphData>& out);
};

void SeriesGraph::Reduce(const QCPGraphData* p, size_t count, const Columns& column, std::vector<QCPGraphData>& out) {
    // A column ends where the next one starts. Rounding may end it a point
    // early or late; any run of points drawn by its first, lowest, highest
    // and last point draws the same line.
    for (size_t i = 0; i < count;) {
        const double next = column.NextStart(column(p[i].key));
        size_t low = i, high = i, j = i + 1;
        double lowValue = p[i].value, highValue = lowValue;
        bool gap = std::isnan(lowValue);
        for (; j < count && p[j].key < next; ++j) {
            const double v = p[j].value;
            if (v < lowValue) lowValue = v, low = j;
            if (v > highValue) highValue = v, high = j;
            gap |= std::isnan(v);
        }
        if (j - i <= 4 || gap) {
            // Few points, or a gap the line must show: all of them.
            out.insert(out.end(), p + i, p + j);
        } else {
            const size_t a = std::min(low, high), b = std::max(low, high);
            out.push_back(p[i]);
            if (a != i && a != j - 1) out.push_back(p[a]);
            if (b != a && b != j - 1) out.push_back(p[b]);
            out.push_back(p[j - 1]);
        }
        i = j;
    }
}

void SeriesGraph::draw(QCPPainter* painter) {
    QCPGraph::draw(painter);
    // A line through one point draws nothing: mark the point.
    if (mDataContainer->size() != 1) return;
    const QCPGraphData& p = *mDataContainer->constBegin();
    const QPointF at = coordsToPixels(p.key, p.value);
    if (!clipRect().contains(at.toPoint())) return;
    painter->setPen(mPen);
    painter->setBrush(mPen.color());
    painter->drawEllipse(at, 3.5, 3.5);
}

void SeriesGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                       const QCPGraphDataContainer::const_iterator& begin,
                                       const QCPGraphDataContainer::const_iterator& end) const {
    const QCPAxis* key = keyAxis();
    const size_t count = size_t(end - begin);
    const double width = key ? key->axisRect()->width() : 0;
    const QCPRange range = key ? key->range() : QCPRange();
    if (!lineData || !key || !mAdaptiveSampling || key->orientation() != Qt::Horizontal ||
        key->scaleType() != QCPAxis::stLinear || key->rangeReversed() || !(range.size() > 0) ||
        count <= 4 * size_t(width) + 8) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const QCPGraphData* p = &*begin;
    const Columns column{range.lower, width / range.size(), width};
    std::vector<QCPGraphData> part[2];
    bool parallel = count >= (size_t(1) << 16) && HelperFree();
    if (parallel) {
        // Split where a pixel column starts, so that no column is in both halves.
        const double middle = column(p[count / 2].key);
        const size_t split = size_t(
            std::partition_point(p, p + count, [&](const QCPGraphData& d) { return column(d.key) < middle; }) - p);
        bool threw[2] = {false, false};
        RunOnTwoThreads([&](int half) {
            try {
                part[half].reserve(2 * size_t(width) + 16);
                if (half == 0)
                    Reduce(p, split, column, part[0]);
                else
                    Reduce(p + split, count - split, column, part[1]);
            } catch (...) {
                threw[half] = true;
            }
        });
        parallel = !threw[0] && !threw[1];
    }
    if (!parallel) {
        part[0].clear();
        part[1].clear();
        Reduce(p, count, column, part[0]);
    }
    lineData->clear();
    lineData->reserve(qsizetype(part[0].size() + part[1].size()));
    for (const auto& v : part)
        for (const QCPGraphData& d : v) lineData->append(d);
}

LineSeries::LineSeries(Chart* chart, const QString& title, const QColor& color)
    : chart_(chart), graph_(new SeriesGraph(chart->xAxis, chart->yAxis)), data_(new SeriesData) {
    graph_->setData(QSharedPointer<QCPGraphDataContainer>(data_));
    graph_->setName(title);
    graph_->setPen(QPen(color));
    graph_->setLineStyle(QCPGraph::lsLine);
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    graph_->setAdaptiveSampling(true);
}

void LineSeries::Changed() { chart_->PointsChanged(); }

void LineSeries::Clear() {
    data_->clear();
    Changed();
}

void LineSeries::Widen(double low, double high, size_t count) {
    if (size_t(data_->size()) == count) {  // the first points
        lowY_ = low, highY_ = high;
    } else {
        lowY_ = std::min(lowY_, low), highY_ = std::max(highY_, high);
    }
}

void LineSeries::AddXY(double x, double y) {
    const QCPGraphData p(x, y);
    const int n = data_->size();
    if (n == 0 || x >= data_->First()[n - 1].key) {
        data_->Append(p);
    } else if (x < data_->First()[0].key) {
        data_->Prepend(p);
    } else {
        const QCPGraphData* d = data_->First();
        const QCPGraphData* after = std::upper_bound(d, d + n, x, [](double k, const QCPGraphData& e) { return k < e.key; });
        data_->InsertAt(int(after - d), p);
    }
    Widen(y, y, 1);
    Changed();
}

void LineSeries::AddPoints(const Point* points, size_t count) {
    if (count == 0) return;
    const int old = data_->size();
    // One pass for the y range and whether the chunk goes, as it is, after
    // every point present: the common case. A chunk of strictly falling x
    // that goes before every point present is as cheap.
    size_t falls = 0;  // points with a lower x than the one before
    double low = points[0].y, high = low;
    for (size_t i = 1; i < count; ++i) {
        falls += points[i].x < points[i - 1].x;
        low = std::min(low, points[i].y), high = std::max(high, points[i].y);
    }
    const bool after = falls == 0 && (old == 0 || points[0].x >= data_->First()[old - 1].key);
    const bool before = falls == count - 1 && (old == 0 || points[0].x < data_->First()[0].key);
    if (after || before) {
        if (after) {
            data_->Reserve(size_t(old) + count);
            data_->Append(points, count);
        } else {
            data_->PrependReversed(points, count);
        }
        Widen(low, high, count);
        Changed();
        return;
    }
    std::vector<QCPGraphData> chunk(count);
    bool ascending = true, descending = true;
    for (size_t i = 0; i < count; ++i) {
        chunk[i] = QCPGraphData(points[i].x, points[i].y);
        if (i > 0) {
            if (points[i].x < points[i - 1].x) ascending = false;
            if (points[i].x > points[i - 1].x) descending = false;
        }
    }
    auto less = [](const QCPGraphData& a, const QCPGraphData& b) { return a.key < b.key; };
    if (ascending) {
    } else if (descending) {
        // Reverse, then put each run of equal x back in arrival order.
        std::reverse(chunk.begin(), chunk.end());
        for (size_t i = 0; i < count;) {
            size_t j = i + 1;
            while (j < count && chunk[j].key == chunk[i].key) ++j;
            std::reverse(chunk.begin() + i, chunk.begin() + j);
            i = j;
        }
    } else {
        std::stable_sort(chunk.begin(), chunk.end(), less);
    }
    const int n = data_->size();
    if (n == 0 || chunk.front().key >= data_->First()[n - 1].key) {
        data_->Reserve(size_t(n) + count);
        for (const QCPGraphData& p : chunk) data_->Append(p);
    } else if (chunk.back().key < data_->First()[0].key) {
        data_->PrependSorted(chunk.data(), count);
    } else {
        data_->MergeSorted(chunk.data(), count);
    }
    Widen(low, high, count);
    Changed();
}

void LineSeries::Reserve(size_t count) { data_->Reserve(count); }

size_t LineSeries::Count() const { return size_t(data_->size()); }
size_t LineSeries::Capacity() const { return data_->Capacity(); }
double LineSeries::X(size_t i) const { return data_->at(int(i))->key; }
double LineSeries::Y(size_t i) const { return data_->at(int(i))->value; }

Chart::Chart(QWidget* parent) : QCustomPlot(parent) {
    setBackground(Qt::white);
    axisRect()->setBackground(Qt::white);

    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont(QStringLiteral("Arial"), 10));
    plotLayout()->addElement(0, 0, title_);

    // The legend in a row of its own under the plot.
    legend->setVisible(true);
    QFont legendFont(QStringLiteral("Arial"));
    legendFont.setPixelSize(19);
    legend->setFont(legendFont);
    legend->setTextColor(Qt::black);
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    axisRect()->insetLayout()->take(legend);
    // Centred in its row between two empty cells.
    auto* legendRow = new QCPLayoutGrid;
    plotLayout()->addElement(2, 0, legendRow);
    legendRow->addElement(0, 0, new QCPLayoutElement(this));
    legendRow->addElement(0, 1, legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(this));
    legendRow->setMargins(QMargins(0, 0, 0, 6));
    plotLayout()->setRowStretchFactor(2, 0.001);
    plotLayout()->setRowStretchFactor(0, 0.001);

    setInteractions(QCP::iRangeZoom);
    setSelectionRectMode(QCP::srmZoom);
    emptyX_ = xAxis->range();
    emptyY_ = yAxis->range();

    // The readout follows the mouse on the overlay layer, which is drawn
    // again alone: the lines are not.
    setMouseTracking(true);
    readout_ = new QCPItemText(this);
    readout_->setLayer(QStringLiteral("overlay"));
    readout_->position->setType(QCPItemPosition::ptAbsolute);
    readout_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    readout_->setTextAlignment(Qt::AlignLeft);
    QFont readoutFont(QStringLiteral("Arial"));
    readoutFont.setPixelSize(12);
    readout_->setFont(readoutFont);
    readout_->setColor(Qt::black);
    readout_->setBrush(QColor(255, 255, 255, 230));
    readout_->setPen(QPen(Qt::gray));
    readout_->setPadding(QMargins(5, 3, 5, 3));
    readout_->setVisible(false);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("Сохранить изображение…"), this, [this] { AskAndSaveImage(); });
    menu_->addAction(QStringLiteral("Копировать изображение"), this, [this] { RunGuarded([this] { CopyImage(); }); });
    menu_->addAction(QStringLiteral("Копировать точки"), this, [this] { RunGuarded([this] { CopyPoints(); }); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Показать всё"), this, [this] {
        FitAll();
        replot();
    });
    // The readout stays while the menu is open; it is not in the picture.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        if (!underMouse()) HideReadout();
    });
    UpdateDescription();

    // Axes follow the points present whenever they have changed.
    connect(this, &QCustomPlot::afterReplot, this, [this] { sinceReplot_.start(); });
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (!pointsChanged_) return;
        pointsChanged_ = false;
        FitAll();
        UpdateDescription();
    });
}

Chart::~Chart() {
    for (LineSeries* s : series_) delete s;
}

QString Chart::title() const { return title_->text(); }
void Chart::setTitle(const QString& text) { title_->setText(text); }

LineSeries* Chart::AddSeries(const QString& title, const QColor& color) {
    series_.push_back(new LineSeries(this, title, color));
    legend->setMaximumSize(legend->minimumOuterSizeHint());
    auto* mark = new QCPItemTracer(this);
    mark->setLayer(QStringLiteral("overlay"));
    mark->setStyle(QCPItemTracer::tsCircle);
    mark->setSize(9);
    mark->setPen(QPen(color, 2));
    mark->setBrush(Qt::white);
    mark->setVisible(false);
    marks_.push_back(mark);
    UpdateDescription();
    return series_.back();
}

void Chart::PointsChanged() {
    // The readout goes with the points it read; the redraw to come shows that.
    readout_->setVisible(false);
    for (QCPItemTracer* mark : marks_) mark->setVisible(false);
    if (pointsChanged_) return;
    pointsChanged_ = true;
    // Redraw once control is back in the event loop, also when whoever
    // changed the points ended without a replot of its own.
    ScheduleRedraw(0);
}

void Chart::ScheduleRedraw(int milliseconds) {
    QTimer::singleShot(milliseconds, this, [this] {
        if (!pointsChanged_) return;
        if (const int wait = BackgroundWork::RedrawWait(sinceReplot_)) {
            ScheduleRedraw(wait);
            return;
        }
        replot();
    });
}

void Chart::FitAll() {
    // The axes fitted to all points: x from the first and last point (they
    // are sorted), y from the ranges the series keep.
    bool any = false;
    QCPRange x, y;
    for (LineSeries* s : series_) {
        const size_t n = s->Count();
        if (n == 0) continue;
        const QCPRange sx(s->X(0), s->X(n - 1)), sy(s->lowY_, s->highY_);
        x = any ? QCPRange(std::min(x.lower, sx.lower), std::max(x.upper, sx.upper)) : sx;
        y = any ? QCPRange(std::min(y.lower, sy.lower), std::max(y.upper, sy.upper)) : sy;
        any = true;
    }
    if (!any) {
        // No points: the view of the chart at start-up.
        xAxis->setRange(emptyX_);
        yAxis->setRange(emptyY_);
        return;
    }
    // A range of no width (one point, or all at one height) is centred
    // with a margin around it.
    auto fit = [](QCPAxis* axis, QCPRange r) {
        if (r.lower == r.upper) {
            const double margin = r.lower == 0 ? 1 : std::abs(r.lower) / 10;
            r = QCPRange(r.lower - margin, r.lower + margin);
        }
        axis->setRange(r);
    };
    fit(xAxis, x);
    fit(yAxis, y);
}

namespace {

// Writes `value` with the program's decimal separator: in the fewest digits
// that read back to the same double, or in `precision` significant digits.
char* PutNumber(char* out, double value, int precision = 0) {
    char* end = precision ? std::to_chars(out, out + 32, value, std::chars_format::general, precision).ptr
                          : std::to_chars(out, out + 32, value).ptr;
    const char separator = DecimalSeparator();
    for (char* c = out; c != end; ++c)
        if (*c == '.') *c = separator;
    return end;
}

QString Number(double value) {
    char text[32];
    return QString::fromLatin1(text, PutNumber(text, value, 7) - text);
}

// Russian plural of "точка" for a count.
QString Points(size_t count) {
    const size_t tens = count % 100, ones = count % 10;
    const char* word = (tens >= 11 && tens <= 14) ? "точек" : ones == 1 ? "точка" : (ones >= 2 && ones <= 4) ? "точки" : "точек";
    return QString::number(count) + u' ' + QString::fromUtf8(word);
}

}  // namespace

void Chart::UpdateDescription() {
    QStringList parts;
    for (LineSeries* s : series_) parts << s->Title() + QStringLiteral(": ") + Points(s->Count());
    setAccessibleDescription(parts.join(QStringLiteral("; ")));
}

bool Chart::ReadoutShown() const { return readout_->visible(); }
QString Chart::ReadoutText() const { return readout_->text(); }

void Chart::ShowReadout(const QPoint& pos) {
    const QRect plot = axisRect()->rect();
    if (series_.empty() || series_[0]->Count() == 0 || !plot.contains(pos)) {
        HideReadout();
        return;
    }
    // The sample nearest by x: the series keep their points sorted by x.
    const LineSeries* first = series_[0];
    const double x = xAxis->pixelToCoord(pos.x());
    const QCPGraphData* d = first->data_->First();
    const size_t n = first->Count();
    size_t i = size_t(std::lower_bound(d, d + n, x, [](const QCPGraphData& p, double k) { return p.key < k; }) - d);
    if (i == n || (i > 0 && x - d[i - 1].key <= d[i].key - x)) --i;
    readoutIndex_ = i;

    QString text = QStringLiteral("x = ") + Number(first->X(i));
    std::vector<double> ys;
    for (size_t k = 0; k < series_.size(); ++k) {
        const LineSeries* s = series_[k];
        const bool has = i < s->Count();
        marks_[k]->setVisible(has);
        if (!has) continue;
        marks_[k]->position->setCoords(s->X(i), s->Y(i));
        ys.push_back(s->Y(i));
    }
    // The readout names the two lines as the program's window does.
    static const char* names[] = {"f(x)", "P(x)"};
    for (size_t k = 0; k < ys.size(); ++k)
        text += u'\n' + (k < 2 ? QString::fromLatin1(names[k]) : series_[k]->Title()) + QStringLiteral(" = ") + Number(ys[k]);
    if (ys.size() == 2) text += QStringLiteral("\n|f(x) − P(x)| = ") + Number(std::abs(ys[0] - ys[1]));
    readout_->setText(text);

    // Up and right of the pointer, turned over where the plot ends.
    const QSize size = QFontMetrics(readout_->font()).size(0, text) + QSize(12, 8);
    QPoint at = pos + QPoint(14, -10);
    Qt::Alignment align;
    if (at.x() + size.width() > plot.right()) {
        at.setX(pos.x() - 14);
        align |= Qt::AlignRight;
    } else {
        align |= Qt::AlignLeft;
    }
    if (at.y() - size.height() < plot.top()) {
        at.setY(pos.y() + 20);
        align |= Qt::AlignTop;
    } else {
        align |= Qt::AlignBottom;
    }
    readout_->setPositionAlignment(align);
    readout_->position->setPixelPosition(at);
    readout_->setVisible(true);
    layer(QStringLiteral("overlay"))->replot();
}

void Chart::HideReadout() {
    if (!readout_->visible()) return;
    readout_->setVisible(false);
    for (QCPItemTracer* mark : marks_) mark->setVisible(false);
    layer(QStringLiteral("overlay"))->replot();
}

void Chart::leaveEvent(QEvent* event) {
    if (!menu_->isVisible()) HideReadout();
    QCustomPlot::leaveEvent(event);
}

bool Chart::event(QEvent* event) {
    // The tooltip tells about the chart where the readout does not show.
    if (event->type() == QEvent::ToolTip && axisRect()->rect().contains(static_cast<QHelpEvent*>(event)->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QCustomPlot::event(event);
}

QImage Chart::Picture() {
    HideReadout();
    return toPixmap().toImage();
}

void Chart::SaveImage(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QStringLiteral("pdf");
    const auto fail = [&path](const QString& reason) {
        throw EWriteError(QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, reason).toStdString());
    };
    if (!pdf && suffix != QStringLiteral("png")) fail(QStringLiteral("изображение пишется в файл .png или .pdf"));
    HideReadout();
    // Into a temporary file beside it, renamed over it once written whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    bool written = false;
    if (pdf) {
        QPdfWriter writer(&file);
        writer.setCreator(QApplication::applicationName());
        writer.setResolution(72);  // a pixel of the window is a point of the page
        writer.setPageSize(QPageSize(QSizeF(size()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF());
        QCPPainter painter;
        if (painter.begin(&writer)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            toPainter(&painter, width(), height());
            written = painter.end();
        }
    } else {
        written = Picture().save(&file, "PNG");
    }
    if (!written) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("ошибка записи");
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) fail(file.errorString());
}

void Chart::AskAndSaveImage() {
    QString selected;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить изображение"), QStringLiteral("график.png"),
                                                QStringLiteral("Изображение PNG (*.png);;Документ PDF (*.pdf)"), &selected);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += selected.contains(QStringLiteral("pdf")) ? ".pdf" : ".png";
    RunGuarded([&] { SaveImage(path); });
}

void Chart::CopyImage() { QApplication::clipboard()->setImage(Picture()); }

QByteArray Chart::PointsTable() const {
    QByteArray header("x");
    for (const LineSeries* s : series_) header += '\t' + s->Title().toUtf8();
    header += '\n';
    std::vector<const QCPGraphData*> points;
    std::vector<size_t> counts;
    for (const LineSeries* s : series_) points.push_back(s->data_->First()), counts.push_back(s->Count());
    const size_t rows = counts.empty() ? 0 : counts[0];
    // One buffer, written row by row: a number takes at most 24 characters.
    QByteArray table;
    table.resize(header.size() + qsizetype(rows * (points.size() + 1) * 25));
    char* out = std::copy(header.cbegin(), header.cend(), table.data());
    for (size_t i = 0; i < rows; ++i) {
        out = PutNumber(out, points[0][i].key);
        for (size_t k = 0; k < points.size(); ++k) {
            *out++ = '\t';
            if (i < counts[k]) out = PutNumber(out, points[k][i].value);
        }
        *out++ = '\n';
    }
    table.truncate(out - table.data());
    table.squeeze();
    return table;
}

void Chart::CopyPoints() {
    auto* mime = new QMimeData;
    const QByteArray table = PointsTable();
    mime->setData(QStringLiteral("text/plain;charset=utf-8"), table);
    mime->setData(QStringLiteral("text/plain"), table);
    QApplication::clipboard()->setMimeData(mime);
}

void Chart::mousePressEvent(QMouseEvent* event) {
    HideReadout();
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        panning_ = true;
        panStart_ = event->pos();
        panX_ = xAxis->range();
        panY_ = yAxis->range();
        event->accept();
        return;
    }
    QCustomPlot::mousePressEvent(event);
}

void Chart::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        // Measure the drag against the ranges the pan started from.
        xAxis->setRange(panX_);
        yAxis->setRange(panY_);
        const double dx = xAxis->pixelToCoord(panStart_.x()) - xAxis->pixelToCoord(event->pos().x());
        const double dy = yAxis->pixelToCoord(panStart_.y()) - yAxis->pixelToCoord(event->pos().y());
        xAxis->setRange(panX_.lower + dx, panX_.upper + dx);
        yAxis->setRange(panY_.lower + dy, panY_.upper + dy);
        replot(rpQueuedReplot);
        event->accept();
        return;
    }
    QCustomPlot::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton && !menu_->isVisible()) ShowReadout(event->pos());
}

void Chart::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_ && (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)) {
        panning_ = false;
        event->accept();
        // A right click without a drag opens the menu.
        if (event->button() == Qt::RightButton &&
            (event->pos() - panStart_).manhattanLength() < QApplication::startDragDistance()) {
            xAxis->setRange(panX_);
            yAxis->setRange(panY_);
            replot(rpQueuedReplot);
            ShowReadout(event->pos());
            menu_->popup(mapToGlobal(event->pos()));
        }
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FitAll();
        replot();
        event->accept();
        return;
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}
