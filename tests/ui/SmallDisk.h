#pragma once
// A small file system of its own, filled to the last byte: where every
// write fails for want of space. Mounting needs the right to mount (root);
// `reason` tells why there is none.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include <sys/mount.h>

class SmallDisk {
public:
    explicit SmallDisk(const char* size = "40k") {
        if (!dir_.isValid()) {
            reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = QByteArray("size=") + size;
        if (mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            reason = QStringLiteral("cannot mount a small file system here (%1); needs root").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Writes `bytes` to `name` while there is room.
    bool Put(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }
    // Takes the room that is left, to the last block, then gives `leave`
    // bytes of it back.
    bool Fill(qint64 leave = 0) const {
        QFile file(Path(QStringLiteral("filler")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray block(512, 'x');
        for (qint64 size = block.size(); size >= 1;)
            if (file.write(block.constData(), size) != size) size /= 2;
        return leave == 0 || (file.size() > leave && file.resize(file.size() - leave));
    }
    // Every name in the folder, hidden ones included, with its bytes.
    QStringList Listing() const {
        QStringList all;
        for (const QString& name : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(Path(name));
            all << name + u' ' + QString::number(file.size());
        }
        return all;
    }

    QString reason;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
