#pragma once
// The process's own memory figures, as the kernel reports them.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <cstring>

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), or -1.
inline long long StatusKB(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(strlen(key))).trimmed().split(' ')[0].toLongLong();
    return -1;
}
