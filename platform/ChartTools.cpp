// The chart's tools: its description, the readout under the mouse, and the
// menu that saves or copies the picture and the points.
#include "Chart.h"

#include "Application.h"
#include "Background.h"
#include "Memory.h"
#include "MessageBoxes.h"
#include "TextConvert.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QSaveFile>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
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
    menu_->addAction(QStringLiteral("Сохранить точки…"), this, [this] { AskAndSavePoints(); });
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

// The readout's number: 7 significant digits, the program's decimal separator.
QString Number(double value) {
    char text[32];
    char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7).ptr;
    for (char* c = text; c != end; ++c)
        if (*c == '.') *c = DecimalSeparator();
    return QString::fromLatin1(text, end - text);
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

TextTable Chart::PointsTable(PointsForm form) const {
    const bool csv = form == PointsForm::Csv;
    std::vector<PointsColumn> columns;
    QStringList names{QStringLiteral("x")};
    for (size_t k = 0; k < series_.size(); ++k) {
        columns.push_back({series_[k]->Begin(), series_[k]->Count()});
        names << (csv ? columnNames_[qsizetype(k)] : series_[k]->Title());
    }
    return TextTable(std::move(columns), names, csv ? ',' : '\t', csv ? '.' : DecimalSeparator());
}

void Chart::CopyPoints() {
    try {
        const TextTable table = PointsTable(PointsForm::Spreadsheet);
        if (table.Rows() + 1 > kSheetRows) {
            const QLocale russian(QLocale::Russian);
            const int answer = AskQuestion(
                QStringLiteral("Точек на графике: %1. Лист электронной таблицы вмещает не больше %2 строк. "
                               "Сохранить точки в файл?")
                    .arg(russian.toString(qulonglong(table.Rows())), russian.toString(qulonglong(kSheetRows))),
                {QStringLiteral("Сохранить точки…"), QStringLiteral("Копировать"), QStringLiteral("Отмена")});
            if (answer == 0) AskAndSavePoints();
            if (answer != 1) return;
        }
        QByteArray text;
        {
            BackgroundWork work(window(), QStringLiteral("Копирование точек…"), table.Rows());
            text = TableText(work, table);
        }
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain;charset=utf-8"), text);
        mime->setData(QStringLiteral("text/plain"), text);
        QApplication::clipboard()->setMimeData(mime);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void Chart::SavePoints(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool csv = suffix == QStringLiteral("csv");
    if (!csv && suffix != QStringLiteral("txt") && suffix != QStringLiteral("tsv"))
        throw EWriteError(QStringLiteral("Не удалось сохранить «%1»: точки пишутся в файл .csv, .txt или .tsv")
                              .arg(path)
                              .toStdString());
    try {
        const TextTable table = PointsTable(csv ? PointsForm::Csv : PointsForm::Spreadsheet);
        BackgroundWork work(window(), QStringLiteral("Сохранение точек…"), table.Rows());
        SaveTable(work, table, path);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void Chart::AskAndSavePoints() {
    QString selected;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить точки"), QStringLiteral("точки.csv"),
                                                QStringLiteral("Таблица CSV (*.csv);;Текст с табуляциями (*.txt *.tsv)"),
                                                &selected);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += selected.contains(QStringLiteral("csv")) ? ".csv" : ".txt";
    RunGuarded([&] { SavePoints(path); });
}
