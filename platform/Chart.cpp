#include "platform/Chart.h"

#include <algorithm>
#include <cmath>

#include "platform/RedrawPacing.h"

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

    BuildReadout();
    BuildMenu();

    // Axes follow the points present whenever they have changed.
    connect(this, &QCustomPlot::afterReplot, this, [this] { sinceReplot_.start(); });
    connect(this, &QCustomPlot::beforeReplot, this, [this] {
        if (!pointsChanged_) return;
        pointsChanged_ = false;
        FitAll();
        UpdateDescription();
    });
    // The right axis's margin, when first worked out before the axis has
    // ever been drawn, leaves room for a "1·" before each power of ten that
    // the drawing then leaves out, and it is kept until the tick labels
    // change: the plot came out some pixels narrower, depending on whether
    // a replot fell between the axis showing and its range being fitted.
    // Once the axis has been drawn, its margin is worked out again.
    connect(this, &QCustomPlot::afterReplot, this, [this] {
        if (rightAxisDrawn_ || !yAxis2->visible()) return;
        rightAxisDrawn_ = true;
        const int padding = yAxis2->padding();
        yAxis2->setPadding(padding + 1);  // a change of padding drops the margin kept
        yAxis2->setPadding(padding);
        replot(rpQueuedReplot);
    });
}

Chart::~Chart() {
    for (LineSeries* s : series_) delete s;
}

QString Chart::title() const { return title_->text(); }
void Chart::setTitle(const QString& text) { title_->setText(text); }

LineSeries* Chart::AddSeries(const QString& title, const QColor& color, const QString& readoutName,
                             const QString& columnName, ValueAxis axis) {
    series_.push_back(new LineSeries(this, this, title, color, readoutName, axis));
    columnNames_ << (columnName.isEmpty() ? title : columnName);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
    auto* mark = new QCPItemTracer(this);
    if (axis == ValueAxis::RightLogarithmic) {
        SetLogarithmic(yAxis2);
        yAxis2->setLabel(title);
        yAxis2->setRange(1e-20, 1);
        mark->position->setAxes(xAxis, yAxis2);
        ShownChanged();
    }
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

MarkSeries* Chart::AddMarks(const QString& title, const QColor& color, ValueAxis axis, MarkShape shape) {
    markSeries_.push_back(std::unique_ptr<MarkSeries>(new MarkSeries(this, this, title, color, axis, shape)));
    return markSeries_.back().get();
}

void Chart::ShownChanged() {
    // The right axis shows while a line drawn against it does.
    bool right = false;
    for (const LineSeries* s : series_) right |= s->Shown() && s->Axis() == ValueAxis::RightLogarithmic;
    yAxis2->setVisible(right);
    LegendChanged();
}

void Chart::LegendChanged() {
    // The lines in the order of their columns, then the marks, whichever
    // was shown first.
    std::vector<QCPAbstractPlottable*> order;
    for (const LineSeries* s : series_)
        if (legend->hasItemWithPlottable(s->Graph())) order.push_back(s->Graph());
    for (int i = 0; i < legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i)))
            if (std::find(order.begin(), order.end(), item->plottable()) == order.end())
                order.push_back(item->plottable());
    bool ordered = int(order.size()) == legend->itemCount();
    for (int i = 0; ordered && i < legend->itemCount(); ++i) {
        auto* item = qobject_cast<QCPPlottableLegendItem*>(legend->item(i));
        ordered = item && item->plottable() == order[size_t(i)];
    }
    if (!ordered) {
        for (QCPAbstractPlottable* p : order) p->removeFromLegend();
        for (QCPAbstractPlottable* p : order) p->addToLegend();
    }
    // Past two rows of entries a smaller type leaves the plot its room.
    QFont font = legend->font();
    const int size = legend->itemCount() > 4 ? 15 : 19;
    if (font.pixelSize() != size) {
        font.setPixelSize(size);
        legend->setFont(font);
        for (int i = 0; i < legend->itemCount(); ++i)
            if (QCPAbstractLegendItem* item = legend->item(i)) item->setFont(font);
    }
    legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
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
        if (const int wait = RedrawWait(sinceReplot_)) {
            ScheduleRedraw(wait);
            return;
        }
        replot();
    });
}
