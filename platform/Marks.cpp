/*
 * The plot's own graph is the sole store here: points, visibility and legend entry live in it, and
 * the queries read them back, so no second copy can fall out of step.
 */
#include "platform/Marks.h"

MarkSeries::MarkSeries(QCustomPlot* plot, SeriesHost* host, const QString& title, const QColor& color, ValueAxis axis,
                       MarkShape shape)
    : plot_(plot), host_(host), graph_(plot->addGraph(plot->xAxis, axis == ValueAxis::Left ? plot->yAxis : plot->yAxis2)) {
    graph_->setName(title);
    graph_->setPen(QPen(color, 1.5));
    graph_->setLineStyle(QCPGraph::lsNone);
    // A diamond as large as the circle looks smaller: it fills less of its square.
    if (shape == MarkShape::Circle)
        graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(color, 1.5), Qt::white, 8));
    else
        graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, QPen(color, 1.5), Qt::white, 10));
    // A new graph starts out visible and in the legend by default; both are undone so that the
    // first SetShown(true) finds a change to make.
    graph_->setVisible(false);
    graph_->removeFromLegend();
}

void MarkSeries::SetPoints(const std::vector<Point>& points) {
    QVector<double> x, y;
    for (const Point& p : points) x.push_back(p.x), y.push_back(p.y);
    graph_->setData(x, y);  // sorted by x
    // Hidden marks alter nothing on screen, so the host is not told.
    if (Shown()) host_->PointsChanged();
}

void MarkSeries::SetShown(bool shown) {
    if (shown == Shown()) return;
    graph_->setVisible(shown);
    if (shown)
        graph_->addToLegend();
    else
        graph_->removeFromLegend();
    host_->LegendChanged();
    // Queued, so several series switched in one go share one redraw.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

bool MarkSeries::Shown() const { return graph_->visible(); }
size_t MarkSeries::Count() const { return size_t(graph_->data()->size()); }
// `i` must be below Count() and follows x, not the order given: after x = 3, 1, 2, At(0) has x =
// 1.
Point MarkSeries::At(size_t i) const {
    const auto p = graph_->data()->at(int(i));
    return {p->key, p->value};
}
