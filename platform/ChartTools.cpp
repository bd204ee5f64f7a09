// The chart's tools: its description, the readout under the mouse, and the
// menu that saves or copies the picture and the points.
#include "platform/Chart.h"

#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/Memory.h"
#include "platform/MessageBoxes.h"
#include "platform/TextConvert.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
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

    // Every item has a mnemonic letter of its own, and a key after a tab
    // where it has one; ChartToolsTest checks that new items follow.
    menu_ = new QMenu(this);
    AddMenuItem(QStringLiteral("&Сохранить изображение…"), [this] { AskAndSaveImage(); });
    AddMenuItem(QStringLiteral("Сохранить т&очки…"), [this] { AskAndSavePoints(); });
    AddMenuItem(QStringLiteral("Копировать &изображение"), [this] { RunGuarded([this] { CopyImage(); }); });
    AddMenuItem(QStringLiteral("Копировать &точки"), [this] { RunGuarded([this] { CopyPoints(); }); });
    itemsEnd_ = menu_->addSeparator();
    AddMenuItem(QStringLiteral("&Показать всё\tHome"), [this] {
        FitAll();
        replot();
    });
    menu_->installEventFilter(this);
    // The menu's key, wherever the focus is in the window; the chart stays
    // out of the tab order.
    auto* key = new QShortcut(QKeySequence(kMenuKey), this, [this] { OpenMenuFromKeyboard(); });
    key->setContext(Qt::WindowShortcut);
    // The readout stays while the menu is open; it is not in the picture.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        if (!underMouse()) HideReadout();
    });
    UpdateDescription();
}

QAction* Chart::AddMenuItem(const QString& text, std::function<void()> action) {
    // The item's work runs once the menu has closed, not inside its key or
    // mouse handling.
    return menu_->addAction(text, this, [this, action = std::move(action)] { QTimer::singleShot(0, this, action); });
}

QString Chart::ItemName(const QAction* item) {
    return item->text().section(u'\t', 0, 0).remove(u'&');
}

QAction* Chart::MenuItem(const QString& name) const {
    for (QAction* a : menu_->actions())
        if (!a->isSeparator() && ItemName(a) == name) return a;
    return nullptr;
}

void Chart::OpenMenuFromKeyboard() {
    // The readout on the sample it showed, or on the one in the middle of the view.
    const QRect plot = axisRect()->rect();
    if (!series_.empty() && series_[0]->Count() > 0) {
        const LineSeries* first = series_[0];
        size_t i = readoutIndex_;
        if (!readout_->visible() || i >= first->Count()) {
            ShowReadout(plot.center());
            i = readoutIndex_;
        }
        ShowReadoutAt(i, QPoint());
    }
    QPoint at = plot.center();
    if (readout_->visible()) at = readout_->position->pixelPosition().toPoint();
    menu_->popup(mapToGlobal(at));
    if (!menu_->actions().isEmpty()) menu_->setActiveAction(menu_->actions().first());
}

bool Chart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menu_ && event->type() == QEvent::KeyPress && MenuKey(static_cast<QKeyEvent*>(event))) return true;
    return QCustomPlot::eventFilter(watched, event);
}

// Keys of the chart while its menu is open: Left and Right move the readout
// a sample (PageUp and PageDown a tenth of the samples), + and - zoom
// around it, Ctrl with an arrow pans, Home shows all.
bool Chart::MenuKey(const QKeyEvent* key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const size_t n = series_.empty() ? 0 : series_[0]->Count();
    auto pan = [this](double dx, double dy) {
        const QCPRange x = xAxis->range(), y = yAxis->range();
        xAxis->setRange(x.lower + dx * x.size(), x.upper + dx * x.size());
        yAxis->setRange(y.lower + dy * y.size(), y.upper + dy * y.size());
    };
    auto zoom = [this](double factor) {
        const double centre = readout_->visible() ? series_[0]->X(readoutIndex_) : xAxis->range().center();
        xAxis->scaleRange(factor, centre);
        yAxis->scaleRange(factor, yAxis->range().center());
    };
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (ctrl && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
                pan(key->key() == Qt::Key_Left ? -0.1 : 0.1, 0);
                break;
            }
            if (n == 0) return true;
            const size_t step = (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) ? std::max<size_t>(1, n / 10) : 1;
            const bool back = key->key() == Qt::Key_Left || key->key() == Qt::Key_PageUp;
            size_t i = readoutIndex_;
            i = back ? (i > step ? i - step : 0) : std::min(n - 1, i + step);
            ShowReadoutAt(i, QPoint());
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ctrl) return false;  // the menu's own items
            pan(0, key->key() == Qt::Key_Up ? 0.1 : -0.1);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoom(0.8);
            break;
        case Qt::Key_Minus:
            zoom(1.25);
            break;
        case Qt::Key_Home:
            FitAll();
            break;
        default:
            return false;
    }
    replot();
    if (readout_->visible()) ShowReadoutAt(readoutIndex_, QPoint());
    return true;
}

QAction* Chart::AddItem(const QString& text, bool checkable) {
    // The window's items in a group of their own.
    if (!hasItems_) menu_->insertSeparator(itemsEnd_);
    hasItems_ = true;
    auto* action = new QAction(text, menu_);
    action->setCheckable(checkable);
    menu_->insertAction(itemsEnd_, action);
    return action;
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
    for (LineSeries* s : series_)
        if (s->Shown()) parts << s->Title() + QStringLiteral(": ") + Points(s->Count());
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

    QString text = QStringLiteral("x = ") + Number(first->X(i));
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
    for (size_t k = 0; k < ys.size(); ++k) text += u'\n' + shown[k]->ReadoutName() + QStringLiteral(" = ") + Number(ys[k]);
    // Two lines: how far apart they are.
    if (ys.size() == 2 && shown[0]->Axis() == ValueAxis::Left && shown[1]->Axis() == ValueAxis::Left)
        text += QStringLiteral("\n|%1 − %2| = ").arg(shown[0]->ReadoutName(), shown[1]->ReadoutName()) +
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
    // Screen readers read the readout as the chart's value.
    QAccessibleValueChangeEvent changed(this, text);
    QAccessible::updateAccessibility(&changed);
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

TextTable Chart::PointsTable(PointsForm form) const {
    const bool csv = form == PointsForm::Csv;
    std::vector<PointsColumn> columns;
    QStringList names{QStringLiteral("x")};
    for (size_t k = 0; k < series_.size(); ++k) {
        if (!series_[k]->Shown()) continue;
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
