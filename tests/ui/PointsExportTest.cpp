// The points out of the program: saved as CSV or as a spreadsheet's text
// and read back bit for bit; a cancel or a failure that leaves the old file
// whole; the copy with its question beyond a sheet and its Cancel; and both
// under a lowered address-space limit.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <bit>
#include <charconv>
#include <cstdio>
#include <functional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/TextConvert.h"
#include "UiTest.h"
#include "WindowSteps.h"

namespace {




// A file that cannot be opened reads as "(missing)" and not as empty bytes, so a comparison with
// kOld fails with a value that names the cause.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Replaces what the file held. The checks return from this helper alone: a failure marks the
// running test as failed, but its caller goes on with the next line.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden entries count, so a temporary with a leading dot left beside the saved file shows up. A
// folder that does not exist lists as empty.
QStringList Listing(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Compares a table of text with the series: the header, then per point of
// the first series its x and each series' y, bit for bit, or an empty cell
// where a series has no such point. An empty string when they agree.
QString Mismatch(const QByteArray& text, const QByteArray& header, char delimiter, char decimal,
                 const std::vector<const LineSeries*>& series) {
    // A text that ends in a newline splits into one empty piece more: "h\na\n" gives "h", "a" and
    // "". That piece is taken off first, so the rows left after the header can be counted against
    // the points. `series` must hold at least one line, as the first sets the row count.
    QList<QByteArray> rows = text.split('\n');
    if (rows.takeLast() != QByteArray()) return "the last row has no newline";
    if (rows.isEmpty() || rows.takeFirst() != header) return "header";
    if (size_t(rows.size()) != series[0]->Count()) return QString("%1 rows").arg(rows.size());
    auto same = [decimal](QByteArray cell, double value) {
        // The separator of the other form is refused before the exchange below, which would
        // otherwise hide it: under a decimal comma "2,5" becomes "2.5" and is read, while "2.5" is
        // a mismatch.
        if (cell.contains(decimal == '.' ? ',' : '.')) return false;
        cell.replace(decimal, '.');
        double read = 0;
        const auto [end, error] = std::from_chars(cell.cbegin(), cell.cend(), read);
        // The whole cell must be a number, so an empty cell or trailing characters fail. Comparing
        // bits and not values tells 0.0 from -0.0 and lets a NaN equal itself.
        return error == std::errc() && end == cell.cend() && std::bit_cast<uint64_t>(read) == std::bit_cast<uint64_t>(value);
    };
    for (size_t i = 0; i < series[0]->Count(); ++i) {
        const QByteArray& row = rows[qsizetype(i)];
        const QList<QByteArray> cells = row.split(delimiter);
        // One cell for x and one per series. When the count is wrong, `good` keeps the loop below
        // from indexing past the end of `cells`.
        bool good = size_t(cells.size()) == series.size() + 1 && same(cells[0], series[0]->X(i));
        for (size_t k = 0; good && k < series.size(); ++k)
            good = i < series[k]->Count() ? same(cells[qsizetype(k + 1)], series[k]->Y(i)) : cells[qsizetype(k + 1)].isEmpty();
        if (!good) return QString("row %1: %2").arg(i).arg(QString::fromUtf8(row));
    }
    return QString();
}

// A file system mounted for one test and always unmounted after it: a
// tmpfs of `options`, or `source` bound read-only.
class Mount {
public:
    // Mounting can be refused for lack of rights. That is no failure here: the caller asks
    // mounted() and skips its test. `source` may be the same folder as `where`, which is then
    // bound onto itself with its files still visible.
    Mount(const QString& where, const char* options, const QString& source = QString()) : where_(where.toLocal8Bit()) {
        QDir().mkpath(where);
        if (source.isEmpty()) {
            mounted_ = mount("tmpfs", where_.constData(), "tmpfs", 0, options) == 0;
        } else {
            // A bind mount turns read-only only when mounted again.
            mounted_ = mount(source.toLocal8Bit().constData(), where_.constData(), nullptr, MS_BIND, nullptr) == 0;
            // When the second mount fails, the writable bind is taken down again, so mounted() is
            // true only for a folder that really is read-only.
            if (mounted_ && mount(nullptr, where_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                Unmount();
        }
    }
    ~Mount() { Unmount(); }
    bool mounted() const { return mounted_; }

private:
    // Clearing the flag makes a second call do nothing, as when the constructor has already undone
    // the bind and the destructor follows.
    void Unmount() {
        if (mounted_) umount(where_.constData());
        mounted_ = false;
    }
    QByteArray where_;
    bool mounted_ = false;
};

// Written to the target before a save, so that an untouched file can be told from a replaced one.
const QByteArray kOld = "старый файл\n";

}  // namespace

// QtTest runs init and cleanup around every test function, and around every data row of one, so
// the rows do not share a window. It has its own main, because the same program also serves as the
// child process of tenMillionUnderAMemoryLimit.
class PointsExportTest : public WindowTest {
    Q_OBJECT
private slots:
    void init() { QVERIFY(OpenWindow()); }
    void cleanup() {
        // The hook set in copyAsksBeyondASheet holds references to that test's locals, so it must
        // be gone before another test can ask a question.
        SetAnswerHook({});
        CloseWindow();
    }

    void menuOffersBoth() {
        QStringList items;
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (!a->isSeparator()) items << Chart::ItemName(a);
        // Only the first two items are held to their places; the copy item may stand anywhere in
        // the menu.
        QCOMPARE(items.mid(0, 2), QStringList({"Сохранить изображение…", "Сохранить точки…"}));
        QVERIFY(items.contains("Копировать точки"));
    }

    // Saved over an old file, in either form, and read back.
    void savedPointsReadBack_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QString>("file");
        QTest::addColumn<char>("separator");
        // The number of boxes the command itself must leave. In the rows with 1 the calculation
        // stops early, and the points drawn until then must still be saved.
        QTest::addColumn<int>("faults");
        QTest::newRow("defaults, CSV under the decimal comma") << "4" << "7" << "6" << "точки.csv" << ',' << 0;
        QTest::newRow("defaults, text under the decimal comma") << "4" << "7" << "6" << "points.txt" << ',' << 0;
        QTest::newRow("defaults, TSV under the decimal point") << "4" << "7" << "6" << "points.TSV" << '.' << 0;
        QTest::newRow("A > B, CSV") << "7" << "4" << "6" << "points.csv" << ',' << 0;
        QTest::newRow("A > B, text") << "7" << "4" << "6" << "points.txt" << ',' << 0;
        QTest::newRow("fault halfway, CSV") << "-1" << "1" << "2" << "points.csv" << ',' << 1;
        QTest::newRow("fault between the lines' points, CSV") << "5" << "5" << "6" << "points.csv" << ',' << 1;
        QTest::newRow("fault between the lines' points, text") << "5" << "5" << "6" << "points.txt" << ',' << 1;
    }
    void savedPointsReadBack() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, n);
        QFETCH(QString, file);
        QFETCH(char, separator);
        QFETCH(int, faults);
        const SeparatorGuard sep(separator);
        fx->SetFields(a, b, n, "100000");
        fx->Button("Button1")->click();
        QCOMPARE(rec->boxes.size(), size_t(faults));
        QVERIFY(fx->Series(1)->Count() > 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        WriteAll(path, kOld);
        SaveChartPoints(fx->Chart1(), path);
        // Case matters here: "points.TSV" and "points.txt" both count as the tabbed form, and only
        // ".csv" as the other.
        const bool csv = file.endsWith(".csv");
        const QByteArray header = csv ? QByteArray("x,f,P") : QStringLiteral("x\tИсходная функция\tАппроксимация").toUtf8();
        // CSV is expected with a decimal point whatever the program's separator, since its comma
        // parts the cells. The tabbed text follows the separator: under ',' a cell reads "2,5" in
        // points.txt and "2.5" in points.csv.
        QCOMPARE(Mismatch(ReadAll(path), header, csv ? ',' : '\t', csv ? '.' : separator, {fx->Series(1), fx->Series(2)}),
                 QString());
        QCOMPARE(Listing(dir.path()), QStringList{file});  // no temporaries left
    }

    // From the menu: a name without an extension gets the chosen filter's.
    void menuSavesWithTheFiltersExtension_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("file");
        QTest::newRow("CSV") << 0 << "points.csv";
        QTest::newRow("text") << 1 << "points.txt";
    }
    void menuSavesWithTheFiltersExtension() {
        QFETCH(int, filter);
        QFETCH(QString, file);
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        bool answered = false;
        // Set up before the menu item is triggered, because the dialog may hold the control until
        // it is closed. The lambda returns false until the dialog is the active modal widget, then
        // answers it once.
        During dialog([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return false;
            d->selectNameFilter(d->nameFilters().at(filter));
            d->selectFile(dir.filePath("points"));
            // QFileDialog declares accept() protected while QDialog has it public. The call
            // through the base class still reaches QFileDialog's override, as the function is
            // virtual.
            static_cast<QDialog*>(d)->accept();  // as its Save button does
            return answered = true;
        });
        for (QAction* a : fx->Chart1()->ContextMenu()->actions())
            if (Chart::ItemName(a) == QStringLiteral("Сохранить точки…")) a->trigger();
        QTRY_VERIFY(answered);
        QTRY_COMPARE(Listing(dir.path()), QStringList{file});
        QCOMPARE(rec->boxes.size(), size_t(0));
        // The extension alone does not prove the form: the content must begin with the CSV header
        // for the first filter and must not for the second.
        QCOMPARE(ReadAll(dir.filePath(file)).startsWith("x,f,P\n"), filter == 0);
    }

    // The table covers however many series the chart has, with their
    // names; a line shorter than the first leaves its cells empty.
    void tableFollowsTheSeries() {
        const SeparatorGuard sep(',');
        fx->SetFields("4", "7", "6", "99999");
        fx->Button("Button1")->click();
        Chart* c = fx->Chart1();
        // The last name contains a comma, so the CSV header has to quote it, or a reader would see
        // five columns. The tabbed header uses the title "Третья" instead.
        LineSeries* third = c->AddSeries("Третья", Qt::blue, "y", "b,c");
        const LineSeries& f = *fx->Series(1);
        // 99999 steps make 100000 points, of which this line has 60000: rows 60000 to 99999 must
        // end in an empty cell. Its x values are those of the first line, so the rows match. The
        // huge values put long exponents through the writer.
        for (size_t i = 0; i < 60000; ++i) third->AddXY(f.X(i), -1e300 / double(i + 1));
        const std::vector<const LineSeries*> series{fx->Series(1), fx->Series(2), third};
        QTemporaryDir dir;
        SaveChartPoints(c, dir.filePath("t.csv"));
        SaveChartPoints(c, dir.filePath("t.tsv"));
        QCOMPARE(Mismatch(ReadAll(dir.filePath("t.csv")), "x,f,P,\"b,c\"", ',', '.', series), QString());
        QCOMPARE(Mismatch(ReadAll(dir.filePath("t.tsv")), QStringLiteral("x\tИсходная функция\tАппроксимация\tТретья").toUtf8(),
                          '\t', ',', series),
                 QString());
    }

    void numpyReadsTheCsv() {
#if defined(__SANITIZE_THREAD__)
        // A process started while the program's threads run leaves the
        // checker with no order between them and the window's thread.
        QSKIP("no child processes under the thread checker");
#endif
        // The system's Python, where python3-numpy goes, before any other.
        QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        if (python.isEmpty()) python = QStandardPaths::findExecutable("python3");
        // A nonzero result covers both an interpreter that fails to start and one without the
        // module; either way the test is skipped, not failed.
        if (python.isEmpty() || QProcess::execute(python, {"-c", "import numpy"}) != 0)
            QSKIP("python3-numpy is not installed");
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        const QString path = dir.filePath("p.csv");
        SaveChartPoints(fx->Chart1(), path);
        // NumPy's own reader, every value compared bit for bit.
        QString expected;
        const LineSeries& f = *fx->Series(1);
        const LineSeries& p = *fx->Series(2);
        // The bits are written as decimal integers, three to a line with single spaces, which is
        // just what print(*r) gives for a row viewed as uint64. So the outputs compare as text
        // with no rounding in between.
        for (size_t i = 0; i < f.Count(); ++i)
            expected += QString("%1 %2 %3\n")
                            .arg(std::bit_cast<uint64_t>(f.X(i)))
                            .arg(std::bit_cast<uint64_t>(f.Y(i)))
                            .arg(std::bit_cast<uint64_t>(p.Y(i)));
        QProcess py;
        py.start(python, {"-c", "import sys, numpy as np\n"
                                "t = np.loadtxt(sys.argv[1], delimiter=',', skiprows=1)\n"
                                "for r in t.view(np.uint64): print(*r)\n",
                          path});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(py.readAllStandardOutput()), expected);
    }

    // Neither a cancel nor a failure leaves a new file or changes the old one.
    void cancelLeavesTheOldFile() {
        BackgroundWork::SetDelay(0);
        fx->SetFields("4", "7", "2", "3000000");
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        const QString path = dir.filePath("points.csv");
        WriteAll(path, kOld);
        bool cancelled = false;
        // Created after the command has ended, so the box it cancels is the save's and not that of
        // the calculation, which with no delay would show one too.
        During cancel([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            box->findChild<QPushButton*>()->click();
            return cancelled = true;
        });
        RunGuarded([&] { SaveChartPoints(fx->Chart1(), path); });
        QVERIFY(cancelled);
        QCOMPARE(rec->boxes.size(), size_t(0));  // a cancel is not a fault
        QCOMPARE(ReadAll(path), kOld);
        QCOMPARE(Listing(dir.path()), QStringList{"points.csv"});
    }

    void failedSaveLeavesTheOldFile_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("folder missing") << "missing/points.csv";
        QTest::newRow("a folder of that name") << "taken.csv";
        QTest::newRow("neither CSV nor text") << "points.dat";
        QTest::newRow("read-only folder") << "locked/points.csv";
        QTest::newRow("full disk") << "full/points.txt";
    }
    void failedSaveLeavesTheOldFile() {
        QFETCH(QString, where);
        fx->SetFields("4", "7", "6", "100000");  // 6 MB of text
        fx->Button("Button1")->click();
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("taken.csv");
        // Declared after `dir` and so destroyed before it: the folder is unmounted by the time
        // QTemporaryDir removes the tree. The other order would leave it a mount point it cannot
        // delete.
        std::unique_ptr<Mount> mounted;
        // For "locked/points.csv" this is the subfolder "locked"; for a bare name the path is ".",
        // the temporary folder itself.
        const QString folder = dir.filePath(QFileInfo(where).path());
        if (where.startsWith("locked")) {
            QDir().mkpath(folder);
            WriteAll(dir.filePath(where), kOld);
            if (geteuid() == 0) {
                // Root writes through permissions; not through a read-only mount.
                mounted = std::make_unique<Mount>(folder, nullptr, folder);
                if (!mounted->mounted()) QSKIP("a read-only bind mount is not permitted here");
            } else {
                // Reading and entering stay allowed, so the old file can still be listed and
                // compared, but nothing can be created, renamed or removed in the folder.
                QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
            }
        } else if (where.startsWith("full")) {
            mounted = std::make_unique<Mount>(folder, "size=1m");
            if (!mounted->mounted()) QSKIP("mounting a small tmpfs is not permitted here (needs root)");
            // Written only after the mount, which would hide a file put there earlier. The 6 MB of
            // text cannot fit the 1 MB file system, so the save fails partway, with the old file
            // present.
            WriteAll(dir.filePath(where), kOld);
        }
        const QString path = dir.filePath(where);
        const QStringList before = Listing(folder);
        const QString prefix = QStringLiteral("Не удалось сохранить «%1»: ").arg(path);
        QString message;
        try {
            SaveChartPoints(fx->Chart1(), path);
        } catch (const EWriteError& e) {
            message = QString::fromStdString(e.what());
        }
        // Also fails when nothing was thrown, as the message is then empty. More than three
        // characters must follow the prefix, so the text has to give a reason.
        QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size() + 3, qPrintable(message));
        qInfo("%s", qPrintable(message));
        QCOMPARE(Listing(folder), before);
        // The content is compared only where an old file existed: the "missing" and "points.dat"
        // rows have none, and "taken.csv" is a folder.
        if (before.contains(QFileInfo(where).fileName()) && !QFileInfo(path).isDir()) QCOMPARE(ReadAll(path), kOld);
        // From the menu the failure goes to the error box.
        RunGuarded([&] { SaveChartPoints(fx->Chart1(), path); });
        // Gives back the write permission, without which the temporary folder could not be
        // emptied.
        QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(rec->boxes.size(), size_t(1));
        QCOMPARE(rec->boxes[0].kind, BoxKind::Error);
        QVERIFY(rec->boxes[0].text.startsWith(prefix));
    }

    // A table that does not fit a sheet is copied only when the user says so.
    void copyAsksBeyondASheet_data() {
        QTest::addColumn<int>("M");
        // The index of the chosen button in the offered list: 0 saves, 1 copies, 2 cancels. With
        // -1 no question may appear. M steps give M + 1 points and the header one row more, so
        // 1048574 needs 1048576 rows and 1048575 needs 1048577.
        QTest::addColumn<int>("answer");
        QTest::newRow("a sheet full, header included: no question") << 1048574 << -1;
        QTest::newRow("a row more: copied when asked") << 1048575 << 1;
        QTest::newRow("a row more: cancelled") << 1048575 << 2;
        QTest::newRow("a row more: saved instead") << 1048575 << 0;
    }
    void copyAsksBeyondASheet() {
        QFETCH(int, M);
        QFETCH(int, answer);
        const SeparatorGuard sep(',');
        fx->SetFields("4", "7", "2", QString::number(M));
        fx->Button("Button1")->click();
        QApplication::clipboard()->setText("раньше");
        QStringList answers;
        SetAnswerHook([&](const QString&, const QStringList& offered) {
            answers = offered;
            return answer;
        });
        bool dialog = false;
        // Choosing to save opens the file dialog, which is rejected here so that the call can
        // return. `dialog` then proves that it opened for answer 0 and for no other.
        During close([&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return false;
            d->reject();
            return dialog = true;
        });
        CopyChartPoints(fx->Chart1());
        QCOMPARE(dialog, answer == 0);
        const QByteArray copied = QApplication::clipboard()->mimeData()->data("text/plain");
        if (answer < 0) {
            QCOMPARE(rec->boxes.size(), size_t(0));
        } else {
            QCOMPARE(rec->boxes.size(), size_t(1));
            QCOMPARE(rec->boxes[0].kind, BoxKind::Question);
            const QLocale russian(QLocale::Russian);
            for (qulonglong rows : {qulonglong(M) + 1, qulonglong(kSheetRows)})
                QVERIFY2(rec->boxes[0].text.contains(russian.toString(rows)), qPrintable(rec->boxes[0].text));
            // The rows it takes, the header among them, beside the rows a sheet holds.
            const QString lines = QStringLiteral("со строкой заголовка это %1 строк").arg(russian.toString(qulonglong(M) + 2));
            QVERIFY2(rec->boxes[0].text.contains(lines), qPrintable(rec->boxes[0].text));
            QCOMPARE(answers, QStringList({"Сохранить точки…", "Копировать", "Отмена"}));
        }
        if (answer == 0 || answer == 2) {
            QCOMPARE(copied, QByteArray("раньше"));
        } else {
            QCOMPARE(Mismatch(copied, QStringLiteral("x\tИсходная функция\tАппроксимация").toUtf8(), '\t', ',',
                              {fx->Series(1), fx->Series(2)}),
                     QString());
        }
    }

    // A long copy shows the progress box; its Cancel leaves the clipboard.
    void copyCancels() {
        BackgroundWork::SetDelay(0);
        // With the header 1000002 rows, which still fit a sheet, so no question comes before the
        // progress box and the list of boxes must stay empty.
        fx->SetFields("4", "7", "2", "1000000");
        fx->Button("Button1")->click();
        QApplication::clipboard()->setText("раньше");
        bool cancelled = false;
        QString label;
        During cancel([&] {
            QProgressDialog* box = ProgressBox();
            if (!box) return false;
            label = box->labelText();
            box->findChild<QPushButton*>()->click();
            return cancelled = true;
        });
        RunGuarded([&] { CopyChartPoints(fx->Chart1()); });
        QVERIFY(cancelled);
        QVERIFY2(label.startsWith(QStringLiteral("Копирование точек…")), qPrintable(label));
        QCOMPARE(rec->boxes.size(), size_t(0));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("раньше"));
    }

    // Under an address-space limit that leaves room for the series and
    // little more: the copy of 10^7 points ends with "Out of memory.", the
    // save streams within it, and the program runs on. In a child process,
    // which the limit cannot outlive.
    void tenMillionUnderAMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("a sanitizer's shadow memory does not fit an address-space limit");
#endif
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable is both the switch that makes main run the child's part and the path to
        // save to.
        env.insert("POINTS_EXPORT_CHILD", dir.filePath("points.csv"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Kept below the five minutes QtTest allows a test function by default, so a hanging child
        // fails this check and is not cut off by the watchdog.
        QVERIFY(child.waitForFinished(280000));
        const QByteArray output = child.readAllStandardError() + child.readAllStandardOutput();
        qInfo("%s", output.trimmed().constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

namespace {

// The present address space in bytes, or 0 when it cannot be read. The kernel gives it in kB: a
// line with 204800 kB yields 209715200.
uint64_t VmSize() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ')[0].toULongLong() * 1024;
    return 0;
}

// The child of tenMillionUnderAMemoryLimit: 0 when all went as it should.
int UnderAMemoryLimit(const QString& path) {
    // QtTest does not run in the child, so the hooks below collect the boxes and give the answers,
    // and a failure is a line on stderr with exit code 1.
    FormFixture fx;
    std::vector<QString> boxes;
    SetBoxHook([&](BoxKind, const QString&, const QString& text) { boxes.push_back(text); });
    SetAnswerHook([](const QString&, const QStringList&) { return 1; });  // copy
    fx.SetFields("4", "7", "2", "9999999");
    fx.Button("Button1")->click();
    if (fx.Series(1)->Count() != 10000000 || !boxes.empty()) return std::fprintf(stderr, "no 10^7 points\n"), 1;
    const uint64_t room = 160u << 20;
    // Measured once the series exist, so the limit leaves 160 MB on top of them. At about 6 MB of
    // text per 100000 points the copy would need some 600 MB and cannot succeed.
    const rlimit limit{VmSize() + room, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return std::perror("setrlimit"), 1;
    std::fprintf(stderr, "address space limited to %llu MB\n", (unsigned long long)(limit.rlim_cur >> 20));

    RunGuarded([&] { CopyChartPoints(fx.Chart1()); });
    // The first box is the question about a table larger than a sheet, answered with copy; the
    // second is the failure.
    if (boxes.size() != 2 || boxes[1] != QStringLiteral("Out of memory."))
        return std::fprintf(stderr, "copy: %s\n", boxes.empty() ? "no box" : qPrintable(boxes.back())), 1;

    RunGuarded([&] { SaveChartPoints(fx.Chart1(), path); });
    // Still two: the save must add no box, though the same limit holds.
    if (boxes.size() != 2) return std::fprintf(stderr, "save: %s\n", qPrintable(boxes.back())), 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::fprintf(stderr, "no file\n"), 1;
    qint64 lines = 0;
    QByteArray last;
    // Read in pieces of 1 MB because the limit also binds this check. `last` keeps the final piece
    // that was not empty, for the newline test; the count expects 10^7 points and the header.
    for (QByteArray piece; !(piece = file.read(1 << 20)).isEmpty(); last = piece) lines += piece.count('\n');
    if (lines != 10000001 || !last.endsWith('\n')) return std::fprintf(stderr, "%lld lines saved\n", lines), 1;

    // And on: a command after both.
    fx.SetFields("4", "7", "6", "100");
    fx.Button("Button1")->click();
    if (fx.Series(2)->Count() != 101) return std::fprintf(stderr, "no command after\n"), 1;
    std::fprintf(stderr, "copy: Out of memory.; save: %lld lines, %lld MB\n", lines, file.size() >> 20);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetFloatingPointPolicy();
    // Qt picks its platform while the application object is built, so this has to come before it.
    // The child then needs no display.
    if (qEnvironmentVariableIsSet("POINTS_EXPORT_CHILD")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (qEnvironmentVariableIsSet("POINTS_EXPORT_CHILD"))
        return UnderAMemoryLimit(qEnvironmentVariable("POINTS_EXPORT_CHILD"));
    PointsExportTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "PointsExportTest.moc"
