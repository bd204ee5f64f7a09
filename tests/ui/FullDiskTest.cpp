// Saving the chart's picture or points where the disk is full, or fills
// part way through: nothing is written, a file that was there stays as it
// was, and the box gives the system's reason.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cerrno>
#include <functional>

#include "SmallDisk.h"
#include "UiTest.h"
#include "platform/QtInternals.h"
#include "ui/ChartCommands.h"

namespace {

QString RefusedText(const QString& path) {
    return QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, SystemErrorText(ENOSPC));
}

// `save` of `name` on the full disk is refused with the system's reason; the
// folder stays as it was, and so does the file that was there (`kept`, when
// not empty).
void ExpectRefused(const SmallDisk& disk, const QString& name, const QByteArray& kept,
                   const std::function<void(const QString&)>& save) {
    const QStringList before = disk.Listing();
    const QString path = disk.Path(name);
    QString message;
    try {
        save(path);
    } catch (const EWriteError& e) {
        message = QString::fromStdString(e.what());
    }
    QCOMPARE(message, RefusedText(path));
    QCOMPARE(disk.Listing(), before);
    if (!kept.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kept);
    }
}

}  // namespace

class FullDiskTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    void pictureOnAFullDisk_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("small");  // a picture that fits the file's buffer: the disk's answer comes at the end
        for (const bool small : {false, true}) {
            const char* size = small ? ", small" : "";
            QTest::addRow("new PNG%s", size) << "g.png" << false << small;
            QTest::addRow("PNG over a file%s", size) << "keep.png" << true << small;
            QTest::addRow("new PDF%s", size) << "g.pdf" << false << small;
            QTest::addRow("PDF over a file%s", size) << "keep.pdf" << true << small;
        }
    }
    void pictureOnAFullDisk() {
        QFETCH(QString, name);
        QFETCH(bool, overwrite);
        QFETCH(bool, small);
        SmallDisk disk;
        if (!disk.Mounted()) QSKIP(qPrintable(disk.reason));
        fx->Button("Button1")->click();
        if (small) fx->Chart1()->resize(60, 40);
        const QByteArray kept("a picture saved before");
        if (overwrite) QVERIFY(disk.Put(name, kept));
        QVERIFY(disk.Fill());
        const QStringList before = disk.Listing();
        ExpectRefused(disk, name, overwrite ? kept : QByteArray(),
                      [&](const QString& path) { SaveChartImage(fx->Chart1(), path); });
        if (QTest::currentTestFailed()) return;
        // From the menu: the same text in the error box.
        const QString path = disk.Path(name);
        RunGuarded([&] { SaveChartImage(fx->Chart1(), path); });
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].text, RefusedText(path) + u'.');
        QCOMPARE(disk.Listing(), before);
    }

    // A disk with some room left, less than the file needs: the write that
    // fills it is taken in part, the next one refused.
    void diskThatFillsDuringASave_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("room");  // bytes left
        QTest::addColumn<bool>("overwrite");
        for (const bool overwrite : {false, true}) {
            const char* over = overwrite ? " over a file" : "";
            QTest::addRow("CSV%s, 44 KB left", over) << "p.csv" << 44 * 1024 << overwrite;
            QTest::addRow("CSV%s, 96 KB left", over) << "p.csv" << 96 * 1024 << overwrite;
            QTest::addRow("spreadsheet text%s, 44 KB left", over) << "p.txt" << 44 * 1024 << overwrite;
            QTest::addRow("PDF%s, 8 KB left", over) << "g.pdf" << 8 * 1024 << overwrite;
            QTest::addRow("PNG%s, 8 KB left", over) << "g.png" << 8 * 1024 << overwrite;
        }
    }
    void diskThatFillsDuringASave() {
        QFETCH(QString, name);
        QFETCH(int, room);
        QFETCH(bool, overwrite);
        SmallDisk disk("200k");
        if (!disk.Mounted()) QSKIP(qPrintable(disk.reason));
        fx->SetFields("4", "7", "10", "10000");
        fx->Button("Button1")->click();
        QTRY_COMPARE(fx->Series(1)->Count(), size_t(10001));
        const bool points = !name.endsWith(QStringLiteral(".png")) && !name.endsWith(QStringLiteral(".pdf"));
        const auto save = [&](const QString& path) {
            if (points)
                SaveChartPoints(fx->Chart1(), path);
            else
                SaveChartImage(fx->Chart1(), path);
        };
        // The whole file is larger than the room by two pages at least.
        QTemporaryDir roomy;
        save(roomy.filePath(name));
        QVERIFY2(QFileInfo(roomy.filePath(name)).size() > room + 8 * 1024,
                 qPrintable(QString::number(QFileInfo(roomy.filePath(name)).size())));

        const QByteArray kept("saved before");
        if (overwrite) QVERIFY(disk.Put(name, kept));
        QVERIFY(disk.Fill(room));
        ExpectRefused(disk, name, overwrite ? kept : QByteArray(), save);
    }
};

UI_TEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
