// Qt's own texts in the program's windows are Russian, from Qt's catalog:
// the file dialog's columns and the types in them too.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include "UiTest.h"
#include "WindowSteps.h"

// Checks that Qt's Russian catalog reaches the file dialog, first by asking the translator and the
// icon provider directly, then by reading the type column of a save dialog opened from the chart's
// menu. Qt Test runs init and cleanup around each test function and each data row, so every one
// opens its own window and closes it again.
class QtTextsTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() { CloseWindow(); }

    // What the type column says, as Qt's Russian catalog words it.
    void typesOfTheFileDialog_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("disambiguation");
        QTest::addColumn<QString>("russian");
        QTest::newRow("folder") << "Folder" << "All other platforms" << QStringLiteral("Папка");
        QTest::newRow("drive") << "Drive" << "" << QStringLiteral("Диск");
        QTest::newRow("link") << "Shortcut" << "All other platforms" << QStringLiteral("Ярлык");
    }
    void typesOfTheFileDialog() {
        QFETCH(QString, source);
        QFETCH(QString, disambiguation);
        QFETCH(QString, russian);
        // The byte arrays are named because translate gets pointers into them. An empty
        // disambiguation goes in as null, as the "Drive" row needs.
        const QByteArray s = source.toLatin1(), d = disambiguation.toLatin1();
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", s.constData(), d.isEmpty() ? nullptr : d.constData()),
                 russian);
        // Only these two rows have a real path to ask the provider about; the link row checks the
        // catalog alone.
        if (source == "Folder") QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), russian);
        if (source == "Drive") QCOMPARE(QFileIconProvider().type(QFileInfo(QStringLiteral("/"))), russian);
    }

    // The save dialog from the chart's menu: a folder in it is "Папка".
    void saveDialogNamesAFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("данные")));
        fx->Button("Button1")->click();
        QString header, type;
        bool there = false;
        // The step returns false until the dialog is up and its model has loaded the folder's
        // type. It can therefore run more than once, and the flag there keeps setDirectory to the
        // first time.
        During dialog([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return false;
            if (!there) d->setDirectory(dir.path());
            there = true;
            auto* model = d->findChild<QFileSystemModel*>();
            if (!model) return false;
            // Column 2 of QFileSystemModel is the type.
            const QModelIndex folder = model->index(dir.filePath(QStringLiteral("данные")), 2);
            if (!folder.isValid() || model->data(folder).toString().isEmpty()) return false;
            header = model->headerData(2, Qt::Horizontal).toString();
            type = model->data(folder).toString();
            // Both texts are copied out before this, because the comparisons run once the dialog
            // is gone.
            d->reject();
            return true;
        });
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (Chart::ItemName(a) == QStringLiteral("Сохранить точки…")) a->trigger();
        QTRY_VERIFY(dialog.done);
        QCOMPARE(header, QStringLiteral("Тип"));
        QCOMPARE(type, QStringLiteral("Папка"));
    }
};

UI_TEST_MAIN(QtTextsTest)
#include "QtTextsTest.moc"
