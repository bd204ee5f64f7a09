#include "platform/WholeFile.h"

#include "platform/QtInternals.h"

#include <QSaveFile>

#include <atomic>
#include <cerrno>

#include <unistd.h>

namespace {

std::atomic<WholeFile::SyncCall> g_sync{nullptr};

int Sync(int fd) {
    const WholeFile::SyncCall sync = g_sync.load();
    return sync ? sync(fd) : fsync(fd);
}

}  // namespace

void WholeFile::SetSyncCall(SyncCall sync) { g_sync = sync; }

// Passes the writes on to the temporary file and remembers the first that
// failed: the file device buffers, so a failure may show only in a later
// write or in the flush, and the writers of images and documents do not
// all look at what a write returns.
class WholeFile::Sink : public QIODevice {
public:
    Sink(const QString& path, const QString& writeError) : file(path), writeError(writeError) {}

    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure.isEmpty()) return -1;
        const qint64 written = file.write(data, size);
        if (written != size || file.error() != QFileDevice::NoError) {
            Failed(file.errorString());
            return -1;
        }
        return written;
    }

    void Failed(const QString& reason) {
        if (failure.isEmpty()) failure = reason.isEmpty() ? writeError : reason;
    }

    QSaveFile file;
    const QString writeError;
    QString failure;
};

WholeFile::WholeFile(const QString& path, const FileTexts& texts)
    : path_(path), texts_(texts), sink_(std::make_unique<Sink>(path, texts.writeError)) {
    if (!sink_->file.open(QIODevice::WriteOnly)) Fail(sink_->file.errorString());
    sink_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

WholeFile::~WholeFile() = default;  // a temporary file not committed goes with its device

QIODevice* WholeFile::Device() const { return sink_.get(); }

void WholeFile::Commit() {
    if (!sink_) Fail(texts_.stopped);
    Sink& sink = *sink_;
    // Each step's failure is seen here, before the file takes the place of
    // the old one: the commit itself would not tell a failed flush.
    if (sink.failure.isEmpty() && (!sink.file.flush() || sink.file.error() != QFileDevice::NoError))
        sink.Failed(sink.file.errorString());
    if (sink.failure.isEmpty() && Sync(sink.file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        sink.Failed(SystemErrorText(errno));
    if (!sink.failure.isEmpty()) Fail(sink.failure);
    sink.close();
    if (!sink.file.commit()) {
        const QString reason = sink.file.errorString();
        sink_.reset();
        Fail(reason);
    }
    sink_.reset();
}

void WholeFile::Cancel() { sink_.reset(); }

void WholeFile::Fail(const QString& reason) {
    const QString shown = sink_ && !sink_->failure.isEmpty() ? sink_->failure : reason;
    sink_.reset();
    throw EWriteError(FailureText(shown.isEmpty() ? texts_.writeError : shown).toStdString());
}

QString WholeFile::FailureText(const QString& reason) const { return texts_.failed.arg(path_, reason); }
