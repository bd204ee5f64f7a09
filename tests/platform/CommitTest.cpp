// A file is put in place only once its writes have reached the disk, and
// the progress box's time left is rounded up to whole seconds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/CommandProgress.h"
#include "platform/QtInternals.h"
#include "platform/WholeFile.h"

namespace {

const FileTexts kTexts{QStringLiteral("failed %1: %2"), QStringLiteral("write error"), QStringLiteral("stopped")};

int g_syncError = 0;
int FailingSync(int) {
    errno = g_syncError;
    return -1;
}

struct SyncCase {
    int error;
    bool fails;  // a file system that cannot sync (EINVAL, EROFS) is no failure
};
// The case's name in the test list and in a failure.
void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << strerrorname_np(c.error) << (c.fails ? " fails" : " is no failure");
}

class SyncFailure : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncFailure, LeavesTheOldFileWhenTheSyncFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("points.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    g_syncError = GetParam().error;
    WholeFile::SetSyncCall(FailingSync);
    std::string message;
    try {
        WholeFile file(path, kTexts);
        file.Device()->write("new");
        file.Commit();
    } catch (const EWriteError& e) {
        message = e.what();
    }
    WholeFile::SetSyncCall(nullptr);
    QFile now(path);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    if (GetParam().fails) {
        EXPECT_EQ(message, kTexts.failed.arg(path, SystemErrorText(GetParam().error)).toStdString());
        EXPECT_EQ(now.readAll(), QByteArray("old"));
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(now.readAll(), QByteArray("new"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("points.csv")});
}

INSTANTIATE_TEST_SUITE_P(Errors, SyncFailure,
                         testing::Values(SyncCase{EIO, true}, SyncCase{ENOSPC, true}, SyncCase{EDQUOT, true},
                                         SyncCase{EINVAL, false}, SyncCase{EROFS, false}));

struct TimeLeftCase {
    int64_t elapsedMs;
    uint64_t done, total;
    int64_t seconds;
};
void PrintTo(const TimeLeftCase& c, std::ostream* os) {
    *os << c.done << " of " << c.total << " in " << c.elapsedMs << " ms: " << c.seconds << " s";
}

class TimeLeft : public testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeft, WholeSecondsRoundedUpAtLeastOne) {
    const TimeLeftCase& c = GetParam();
    EXPECT_EQ(CommandProgress::SecondsLeft(c.elapsedMs, c.done, c.total), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, TimeLeft,
    testing::Values(TimeLeftCase{1000, 1, 2, 1},           // exactly a second left
                    TimeLeftCase{1000, 2, 5, 2},           // 1.5 s: up, not to the nearest
                    TimeLeftCase{1200, 1, 2, 2},           // 1.2 s: up, not down
                    TimeLeftCase{1000, 10, 17, 1},         // 0.7 s
                    TimeLeftCase{1000, 99, 100, 1},        // 10 ms: never 0
                    TimeLeftCase{1000, 100, 100, 1},       // done
                    TimeLeftCase{3000, 1, 21, 60},         // a minute exactly
                    TimeLeftCase{2000, 1, 30, 58},         // 58 s
                    TimeLeftCase{59500, 1, 2, 60},         // 59.5 s: a whole minute
                    TimeLeftCase{1000, 1, 3601, 3600},     // an hour exactly
                    TimeLeftCase{1001, 1, 3601, 3604}));   // 3603.6 s

}  // namespace
