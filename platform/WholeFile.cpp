#include "platform/WholeFile.h"

#include "platform/QtInternals.h"

#include <QByteArray>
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
// failed: the writers of images and documents do not all look at what a
// write returns. The bytes are gathered here and handed to the file device
// unbuffered, a block at a time, and what a short write left is written
// again: a disk that fills part way through takes part of a write without
// a reason, and only the next write is refused with the system's reason
// (the file device's own buffer would report the short write as an
// unknown error).
class WholeFile::Sink : public QIODevice {
public:
    Sink(const QString& path, const QString& writeError) : file(path), writeError(writeError) {}

    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure.isEmpty()) return -1;
        if (pending_.size() + size > kBlock && !Drain()) return -1;
        if (size >= kBlock) return Put(data, size) ? size : -1;
        pending_.append(data, size);
        return size;
    }

    // Hands what is gathered to the file; false once a write failed.
    bool Drain() {
        if (!failure.isEmpty()) return false;
        const bool put = Put(pending_.constData(), pending_.size());
        pending_.clear();
        return put;
    }

    void Failed(const QString& reason) {
        if (failure.isEmpty()) failure = reason.isEmpty() ? writeError : reason;
    }

    QSaveFile file;
    const QString writeError;
    QString failure;

private:
    static constexpr qint64 kBlock = 64 * 1024;

    bool Put(const char* data, qint64 size) {
        while (size > 0) {
            const qint64 written = file.write(data, size);
            if (written <= 0 || file.error() != QFileDevice::NoError) {
                Failed(file.error() != QFileDevice::NoError ? file.errorString() : QString());
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    QByteArray pending_;
};

WholeFile::WholeFile(const QString& path, const FileTexts& texts)
    : path_(path), texts_(texts), sink_(std::make_unique<Sink>(path, texts.writeError)) {
    if (!sink_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Fail(sink_->file.errorString());
    sink_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

WholeFile::~WholeFile() = default;  // a temporary file not committed goes with its device

QIODevice* WholeFile::Device() const { return sink_.get(); }

void WholeFile::Commit() {
    if (!sink_) Fail(texts_.stopped);
    Sink& sink = *sink_;
    // Each step's failure is seen here, before the file takes the place of
    // the old one: the commit itself would not tell a failed flush.
    if (sink.failure.isEmpty() && (!sink.Drain() || !sink.file.flush() || sink.file.error() != QFileDevice::NoError))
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
    Refuse(path_, texts_, shown.isEmpty() ? texts_.writeError : shown);
}

void WholeFile::Refuse(const QString& path, const FileTexts& texts, const QString& reason) {
    throw EWriteError(texts.failed.arg(path, reason).toStdString());
}

void WriteWholeFile(const QString& path, const FileTexts& texts, const std::function<void(const PutBytes& put)>& body) {
    WholeFile file(path, texts);  // given up unless committed
    QIODevice* device = file.Device();
    const PutBytes put = [&](const char* data, size_t size) {
        while (size > 0) {
            const qint64 written = device->write(data, qint64(size));
            if (written <= 0) file.Fail(texts.writeError);
            data += written;
            size -= size_t(written);
        }
    };
    body(put);
    file.Commit();
}
