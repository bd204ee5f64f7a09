// Saving the chart's picture where the disk is full: nothing is written,
// a file that was there stays as it was, and the box gives the system's
// reason.
#include <QFile>
#include <QtGlobal>
#include <cerrno>

#include "SmallDisk.h"
#include "UiTest.h"
#include "platform/QtInternals.h"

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
        const QString path = disk.Path(name);
        const QString expected = QStringLiteral("Не удалось сохранить «%1»: %2").arg(path, SystemErrorText(ENOSPC));
        QString message;
        try {
            SaveChartImage(fx->Chart1(), path);
        } catch (const EWriteError& e) {
            message = QString::fromStdString(e.what());
        }
        QCOMPARE(message, expected);
        QCOMPARE(disk.Listing(), before);
        if (overwrite) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), kept);
        }
        // From the menu: the same text in the error box.
        RunGuarded([&] { SaveChartImage(fx->Chart1(), path); });
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QCOMPARE(rec->boxes[0].text, expected + u'.');
        QCOMPARE(disk.Listing(), before);
    }
};

UI_TEST_MAIN(FullDiskTest)
#include "FullDiskTest.moc"
