#pragma once
// A file written whole or not at all.
#include <QIODevice>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "numerics/Exceptions.h"

// The texts of a failure, given by the window that saves.
struct FileTexts {
    QString failed;      // "%1" the path, "%2" the reason
    QString writeError;  // the reason where the system gives none
    QString stopped;     // the reason when the file was given up before
};

// The bytes go to a temporary file beside `path`, which takes the place of
// `path` only in Commit, once every write has reached the disk. Until then
// a file already at `path` stays as it was; one that is given up (Cancel,
// a failure, the destructor) leaves nothing behind.
class WholeFile {
public:
    // Throws EWriteError when the temporary file cannot be made.
    WholeFile(const QString& path, const FileTexts& texts);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // What to write to; open for writing. A write that fails returns -1,
    // as does every one after it.
    QIODevice* Device() const;

    // Puts the file in place. Throws EWriteError, and leaves `path` as it
    // was, when any write, the flush or the sync to disk failed, or the
    // file could not be put in place.
    void Commit();
    // Gives the file up.
    void Cancel();
    // Gives the file up and throws EWriteError with `reason`, or with the
    // reason of the write that failed where there was one.
    [[noreturn]] void Fail(const QString& reason);

    // The call that takes a file's writes to the disk, fsync unless a test
    // puts another in its place; null puts fsync back.
    using SyncCall = int (*)(int fd);
    static void SetSyncCall(SyncCall sync);

    // Throws EWriteError for `path` with `reason` as a failed write does:
    // for a file refused before anything is written.
    [[noreturn]] static void Refuse(const QString& path, const FileTexts& texts, const QString& reason);

private:
    class Sink;
    QString path_;
    FileTexts texts_;
    std::unique_ptr<Sink> sink_;
};

// Writes the file at `path` whole or not at all: `body` gets a function
// that appends bytes. When `body` throws, or a write fails, nothing of the
// new file is left and the old one stays; a failure throws EWriteError,
// its text from `texts` with the system's reason.
using PutBytes = std::function<void(const char* data, size_t size)>;
void WriteWholeFile(const QString& path, const FileTexts& texts, const std::function<void(const PutBytes& put)>& body);
