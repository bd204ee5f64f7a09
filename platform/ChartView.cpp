// The chart's view: the axes fitted to the points, a logarithmic axis,
// panning with the right or middle button, zoom by the mouse.
#include "platform/Chart.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

// Powers of ten drawn with a superscript: the chart does so for an exponent
// written "e", which some locales, Russian among them, write "E".
class PowerTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override {
        return QCPAxisTickerLog::getTickLabel(tick, locale, formatChar, precision)
            .replace(locale.exponential(), QStringLiteral("e"));
    }
};

}  // namespace

void SetLogarithmic(QCPAxis* axis) {
    axis->setScaleType(QCPAxis::stLogarithmic);
    axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new PowerTicker));
    axis->setNumberFormat(QStringLiteral("eb"));
    axis->setNumberPrecision(0);
}

void Chart::FitAll() {
    // The axes fitted to all points: x from the first and last point (they
    // are sorted), y from the ranges the series keep.
    bool any = false, anyY = false;
    QCPRange x, y;
    // The lines on the logarithmic axis: their positive values together.
    double lowPositive = HUGE_VAL, high = 0;
    auto widen = [](QCPRange& r, bool& had, QCPRange more) {
        r = had ? QCPRange(std::min(r.lower, more.lower), std::max(r.upper, more.upper)) : more;
        had = true;
    };
    for (LineSeries* s : series_) {
        const size_t n = s->Count();
        if (n == 0 || !s->Shown()) continue;
        widen(x, any, QCPRange(s->X(0), s->X(n - 1)));
        if (s->Axis() == ValueAxis::RightLogarithmic) {
            if (s->HighY() > 0) lowPositive = std::min(lowPositive, s->LowPositiveY()), high = std::max(high, s->HighY());
        } else
            widen(y, anyY, QCPRange(s->LowY(), s->HighY()));
    }
    for (const auto& m : markSeries_) {
        if (!m->Shown() || m->Count() == 0) continue;
        bool found = false;
        widen(x, any, m->Graph()->getKeyRange(found));
        if (m->Graph()->valueAxis() == yAxis) widen(y, anyY, m->Graph()->getValueRange(found));
    }
    FitLogarithmic(lowPositive, high);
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

void Chart::FitLogarithmic(double lowPositive, double high) {
    // The positive values' range, a decade beyond either end.
    if (high > 0) yAxis2->setRange(lowPositive / 10, high * 10);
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
    if (event->buttons() == Qt::NoButton && !menu_->isVisible()) {
        ShowReadout(event->pos());
        AnnounceReadout();
    }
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
            AnnounceReadout();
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
