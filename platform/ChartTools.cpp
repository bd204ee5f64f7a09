// The chart's tools: its description, the readout under the mouse, and the
// menu that saves or copies the picture and copies the points.
#include "Chart.h"

#include "Application.h"
#include "TextConvert.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

void Chart::BuildTools() {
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
    const QCPGraphData* d = first->Begin();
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
    for (size_t k = 0; k < ys.size(); ++k) text += u'\n' + series_[k]->ReadoutName() + QStringLiteral(" = ") + Number(ys[k]);
    // Two lines: how far apart they are.
    if (ys.size() == 2)
        text += QStringLiteral("\n|%1 − %2| = ").arg(series_[0]->ReadoutName(), series_[1]->ReadoutName()) +
                Number(std::abs(ys[0] - ys[1]));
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
    if (!pdf && suffix != QStringLiteral("png"))
        throw EWriteError(WholeFile::FailureText(path, QStringLiteral("изображение пишется в файл .png или .pdf")).toStdString());
    HideReadout();
    WholeFile file(path);
    bool written = false;
    if (pdf) {
        QPdfWriter writer(file.Device());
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
        // Encoded in memory, then written: the PNG writer, when the device
        // fails under it, gives up without freeing its row buffer.
        QByteArray png;
        QBuffer buffer(&png);
        written = buffer.open(QIODevice::WriteOnly) && Picture().save(&buffer, "PNG") &&
                  file.Device()->write(png) == png.size();
    }
    if (!written) file.Fail(QStringLiteral("ошибка записи"));
    file.Commit();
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
    for (const LineSeries* s : series_) points.push_back(s->Begin()), counts.push_back(s->Count());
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
