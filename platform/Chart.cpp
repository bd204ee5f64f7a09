#include "platform/Chart.h"

#include "platform/Background.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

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
}

Chart::~Chart() {
    for (LineSeries* s : series_) delete s;
}

QString Chart::title() const { return title_->text(); }
void Chart::setTitle(const QString& text) { title_->setText(text); }

LineSeries* Chart::AddSeries(const QString& title, const QColor& color, const QString& readoutName,
                             const QString& columnName, ValueAxis axis) {
    series_.push_back(new LineSeries(this, title, color, readoutName, axis));
    columnNames_ << (columnName.isEmpty() ? title : columnName);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
    auto* mark = new QCPItemTracer(this);
    if (axis == ValueAxis::RightLogarithmic) {
        yAxis2->setScaleType(QCPAxis::stLogarithmic);
        yAxis2->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
        yAxis2->setNumberFormat(QStringLiteral("eb"));
        yAxis2->setNumberPrecision(0);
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

MarkSeries* Chart::AddMarks(const QString& title, const QColor& color, ValueAxis axis) {
    markSeries_.push_back(std::unique_ptr<MarkSeries>(new MarkSeries(this, title, color, axis)));
    return markSeries_.back().get();
}

void LineSeries::SetLegendText(const QString& text) {
    graph_->setName(text);
    chart_->LegendChanged();
}

void LineSeries::SetShown(bool shown) {
    if (shown == Shown()) return;
    graph_->setVisible(shown);
    if (shown) {
        graph_->addToLegend();
    } else {
        // A hidden line keeps no points, nor the memory they took.
        graph_->removeFromLegend();
        graph_->data()->clear();
        graph_->data()->squeeze(true, true);
    }
    chart_->ShownChanged();
    Changed();
}

void Chart::ShownChanged() {
    // The right axis shows while a line drawn against it does.
    bool right = false;
    for (const LineSeries* s : series_) right |= s->Shown() && s->Axis() == ValueAxis::RightLogarithmic;
    yAxis2->setVisible(right);
    LegendChanged();
}

void Chart::LegendChanged() {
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
    bool any = false, anyY = false;
    QCPRange x, y;
    auto widen = [](QCPRange& r, bool& had, QCPRange more) {
        r = had ? QCPRange(std::min(r.lower, more.lower), std::max(r.upper, more.upper)) : more;
        had = true;
    };
    for (LineSeries* s : series_) {
        const size_t n = s->Count();
        if (n == 0 || !s->Shown()) continue;
        widen(x, any, QCPRange(s->X(0), s->X(n - 1)));
        if (s->Axis() == ValueAxis::RightLogarithmic)
            FitLogarithmic(s);
        else
            widen(y, anyY, QCPRange(s->LowY(), s->HighY()));
    }
    for (const auto& m : markSeries_) {
        if (!m->Shown() || m->Count() == 0) continue;
        bool found = false;
        widen(x, any, m->Graph()->getKeyRange(found));
        if (m->Graph()->valueAxis() == yAxis) widen(y, anyY, m->Graph()->getValueRange(found));
    }
    if (!anyY) y = emptyY_;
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

void Chart::FitLogarithmic(const LineSeries* s) {
    // The positive values' range, a decade beyond either end.
    if (s->HighY() > 0) yAxis2->setRange(s->LowPositiveY() / 10, s->HighY() * 10);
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
