/*
 * Puts the save and copy commands in a chart's menu and carries them out. The two Ask functions
 * choose a path in a file dialog and pass it to the public Save functions, which check the
 * extension again because they can also be called directly with a path. CopyChartPoints leads into
 * the same dialog when the table is too long for a sheet. Errors leave the Save functions as
 * exceptions, so the menu handlers run them inside RunGuarded.
 */
#include "ui/ChartCommands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/Application.h"
#include "platform/Background.h"
#include "platform/Clipboard.h"
#include "platform/MessageBoxes.h"
#include "platform/WholeFile.h"
#include "ui/Texts.h"

namespace {

void AskAndSaveImage(Chart* chart) {
    QString selected;
    QString path = QFileDialog::getSaveFileName(chart, QStringLiteral("Сохранить изображение"), QStringLiteral("график.png"),
                                                QStringLiteral("Изображение PNG (*.png);;Документ PDF (*.pdf)"), &selected);
    // A cancelled dialog returns an empty path, and nothing is written.
    if (path.isEmpty()) return;
    // A typed extension wins over the chosen filter. "график" with the PDF filter becomes
    // "график.pdf", since the filter's "*.pdf" contains "pdf", while "график.v2" already has a
    // suffix, gets nothing added and is refused by SaveChartImage.
    if (QFileInfo(path).suffix().isEmpty()) path += selected.contains(QStringLiteral("pdf")) ? ".pdf" : ".png";
    RunGuarded([&] { SaveChartImage(chart, path); });
}

void AskAndSavePoints(Chart* chart) {
    QString selected;
    QString path = QFileDialog::getSaveFileName(chart, QStringLiteral("Сохранить точки"), QStringLiteral("точки.csv"),
                                                QStringLiteral("Таблица CSV (*.csv);;Текст с табуляциями (*.txt *.tsv)"),
                                                &selected);
    if (path.isEmpty()) return;
    // The tab-separated filter covers two extensions, and a bare name gets .txt; .tsv has to be
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += selected.contains(QStringLiteral("csv")) ? ".csv" : ".txt";
    RunGuarded([&] { SaveChartPoints(chart, path); });
}

}  // namespace

void AddChartCommands(Chart* chart) {
    // Every item has a mnemonic letter of its own, and a key after a tab
    // where it has one; ChartToolsTest checks that new items follow.
    chart->AddCommand(QStringLiteral("&Сохранить изображение…"), [chart] { AskAndSaveImage(chart); });
    chart->AddCommand(QStringLiteral("Сохранить т&очки…"), [chart] { AskAndSavePoints(chart); });
    // CopyImage and CopyChartPoints are guarded here, while the two save commands are guarded
    // inside their Ask functions, after the dialog.
    chart->AddCommand(QStringLiteral("Копировать &изображение"), [chart] { RunGuarded([chart] { chart->CopyImage(); }); });
    chart->AddCommand(QStringLiteral("Копировать &точки"), [chart] { RunGuarded([chart] { CopyChartPoints(chart); }); });
    chart->SetTexts({QStringLiteral("&Показать всё\tHome"), [](size_t count) { return PointsCount(count); }});
}

void SaveChartImage(Chart* chart, const QString& path) {
    // Lower case, so that "PNG" and "Pdf" are accepted too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QStringLiteral("pdf");
    if (!pdf && suffix != QStringLiteral("png"))
        WholeFile::Refuse(path, SaveFailureTexts(), QStringLiteral("изображение пишется в файл .png или .pdf"));
    // Hidden before the chart is drawn to the file, and after the extension check, so a refused
    // path leaves the readout alone.
    chart->HideReadout();
    WholeFile file(path, SaveFailureTexts());
    if (!chart->WriteImage(file.Device(), pdf ? Chart::ImageFormat::Pdf : Chart::ImageFormat::Png))
        file.Fail(SaveFailureTexts().writeError);
    // Reached once the whole image has been written; a failed WriteImage goes to Fail instead.
    file.Commit();
}

void CopyChartPoints(Chart* chart) {
    const TextTable table = chart->PointsTable(Chart::PointsForm::Spreadsheet);
    // 1048575 points and the header make exactly 1048576 lines and are copied without a question;
    // one point more asks.
    if (table.Rows() + 1 > kSheetRows) {
        // The header row counts: the points alone may just fit a sheet.
        const qulonglong lines = qulonglong(table.Rows()) + 1;
        const int answer = AskQuestion(
            QStringLiteral("Точек на графике: %1, вместе со строкой заголовка это %2 %3. "
                           "Лист электронной таблицы вмещает не больше %4 строк. Сохранить точки в файл?")
                .arg(CountText(table.Rows()), CountText(lines),
                     Plural(lines, QStringLiteral("строка"), QStringLiteral("строки"), QStringLiteral("строк")),
                     CountText(kSheetRows)),
            {QStringLiteral("Сохранить точки…"), QStringLiteral("Копировать"), QStringLiteral("Отмена")});
        // The answer is the button's index. 0 saves and then leaves by the next line, 1 goes on to
        // copy, and anything else ends here with the clipboard unchanged.
        if (answer == 0) AskAndSavePoints(chart);
        if (answer != 1) return;
    }
    // Declared outside the block so that the progress object is gone before the clipboard is
    // touched. An exception while the text is built leaves the old clipboard in place.
    QByteArray text;
    {
        BackgroundWork work(chart->window(), QStringLiteral("Копирование точек…"), table.Rows(), ProgressBoxTexts());
        text = TableText(work, table);
    }
    PutTextOnClipboard(text);
}

void SaveChartPoints(Chart* chart, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool csv = suffix == QStringLiteral("csv");
    if (!csv && suffix != QStringLiteral("txt") && suffix != QStringLiteral("tsv"))
        WholeFile::Refuse(path, SaveFailureTexts(), QStringLiteral("точки пишутся в файл .csv, .txt или .tsv"));
    // The extension alone decides the form: .txt and .tsv get the same spreadsheet table that
    // CopyChartPoints uses.
    const TextTable table = chart->PointsTable(csv ? Chart::PointsForm::Csv : Chart::PointsForm::Spreadsheet);
    BackgroundWork work(chart->window(), QStringLiteral("Сохранение точек…"), table.Rows(), ProgressBoxTexts());
    SaveTable(work, table, path, SaveFailureTexts());
}
