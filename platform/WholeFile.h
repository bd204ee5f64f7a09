#pragma once
// A file written whole or not at all.
#include <QIODevice>
#include <QString>
#include <memory>

#include "numerics/Extended.h"

// A file that could not be written; the text names it and gives the
// system's reason.
class EWriteError : public Exception {
public:
    using Exception::Exception;
};

// The bytes go to a temporary file beside `path`, which takes the place of
// `path` only in Commit, once every write has reached the disk. Until then
// a file already at `path` stays as it was; one that is given up (Cancel,
// a failure, the destructor) leaves nothing behind.
class WholeFile {
public:
    // Throws EWriteError when the temporary file cannot be made.
    explicit WholeFile(const QString& path);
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

    // "Не удалось сохранить «path»: reason".
    static QString FailureText(const QString& path, const QString& reason);

private:
    class Sink;
    QString path_;
    std::unique_ptr<Sink> sink_;
};
