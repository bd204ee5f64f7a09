// What the chart hands out: its picture, as PNG or PDF or on the
// clipboard, and its points as a table.
#include "platform/Chart.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QPdfWriter>

#include "platform/TextConvert.h"

QImage Chart::Picture() {
    HideReadout();
    return toPixmap().toImage();
}

bool Chart::WriteImage(QIODevice* device, ImageFormat format) {
    HideReadout();
    if (format == ImageFormat::Pdf) {
        QPdfWriter writer(device);
        writer.setCreator(QApplication::applicationName());
        writer.setResolution(72);  // a pixel of the window is a point of the page
        writer.setPageSize(QPageSize(QSizeF(size()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF());
        QCPPainter painter;
        if (!painter.begin(&writer)) return false;
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        toPainter(&painter, width(), height());
        return painter.end();
    }
    // Encoded in memory, then written: the PNG writer, when the device
    // fails under it, gives up without freeing its row buffer.
    QByteArray png;
    QBuffer buffer(&png);
    return buffer.open(QIODevice::WriteOnly) && Picture().save(&buffer, "PNG") && device->write(png) == png.size();
}

void Chart::CopyImage() { QApplication::clipboard()->setImage(Picture()); }

TextTable Chart::PointsTable(PointsForm form) const {
    const bool csv = form == PointsForm::Csv;
    std::vector<PointsColumn> columns;
    QStringList names{QStringLiteral("x")};
    for (size_t k = 0; k < series_.size(); ++k) {
        if (!series_[k]->Shown()) continue;
        columns.push_back({series_[k]->XData(), series_[k]->YData(), series_[k]->Count()});
        names << (csv ? columnNames_[qsizetype(k)] : series_[k]->Title());
    }
    return TextTable(std::move(columns), names, csv ? ',' : '\t', csv ? '.' : DecimalSeparator());
}
