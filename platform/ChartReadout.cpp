// The readout under the mouse, and the chart's description for screen
// readers.
#include "platform/Chart.h"

#include "platform/Accessible.h"
#include "platform/NumberText.h"

#include <QAccessible>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

void Chart::BuildReadout() {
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

    UpdateDescription();
}

namespace {

// The readout's number: 7 significant digits, the program's decimal separator.
QString ReadoutNumber(double value) { return QString::fromStdString(RoundedDoubleText(value, 7)); }

}  // namespace

void Chart::UpdateDescription() {
    QStringList parts;
    for (LineSeries* s : series_)
        if (s->Shown()) parts << s->Title() + QStringLiteral(": ") + (countText_ ? countText_(s->Count()) : QString::number(s->Count()));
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
    const double* d = first->XData();
    const size_t n = first->Count();
    size_t i = size_t(std::lower_bound(d, d + n, x) - d);
    if (i == n || (i > 0 && x - d[i - 1] <= d[i] - x)) --i;
    ShowReadoutAt(i, pos);
}

// The readout of sample `i` beside `pos`; from the keyboard (no `pos`)
// beside the sample itself.
void Chart::ShowReadoutAt(size_t i, QPoint pos) {
    const QRect plot = axisRect()->rect();
    const LineSeries* first = series_[0];
    readoutIndex_ = i;
    if (pos.isNull()) {
        const double px = std::clamp(xAxis->coordToPixel(first->X(i)), double(plot.left()), double(plot.right()));
        const double py = std::clamp(yAxis->coordToPixel(first->Y(i)), double(plot.top()), double(plot.bottom()));
        pos = QPoint(int(px), int(py));
    }

    QString text = QStringLiteral("x = ") + ReadoutNumber(first->X(i));
    std::vector<const LineSeries*> shown;
    std::vector<double> ys;
    for (size_t k = 0; k < series_.size(); ++k) {
        const LineSeries* s = series_[k];
        const bool has = s->Shown() && i < s->Count();
        marks_[k]->setVisible(has && (s->Axis() == ValueAxis::Left || s->Y(i) > 0));
        if (!has) continue;
        marks_[k]->position->setCoords(s->X(i), s->Y(i));
        shown.push_back(s);
        ys.push_back(s->Y(i));
    }
    for (size_t k = 0; k < ys.size(); ++k) text += u'\n' + shown[k]->ReadoutName() + QStringLiteral(" = ") + ReadoutNumber(ys[k]);
    // Two lines: how far apart they are.
    if (ys.size() == 2 && shown[0]->Axis() == ValueAxis::Left && shown[1]->Axis() == ValueAxis::Left)
        text += QStringLiteral("\n|%1 − %2| = ").arg(shown[0]->ReadoutName(), shown[1]->ReadoutName()) +
                ReadoutNumber(std::abs(ys[0] - ys[1]));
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
    // Screen readers read the readout as the chart's value and description.
    QAccessibleValueChangeEvent value(this, first->X(i));
    QAccessible::updateAccessibility(&value);
    QAccessibleEvent description(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

void Chart::AnnounceReadout() {
    if (!ReadoutShown() || ReadoutText() == announced_) return;
    announced_ = ReadoutText();
    Announce(this, announced_);
}

void Chart::HideReadout() {
    if (!readout_->visible()) return;
    readout_->setVisible(false);
    for (QCPItemTracer* mark : marks_) mark->setVisible(false);
    announced_.clear();
    layer(QStringLiteral("overlay"))->replot();
    // The description is the lines' counts again.
    QAccessibleEvent description(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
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
