#pragma once

// The process's memory as the kernel counts it, for benchmarks that report
// what a structure takes beside its raw data.

#include <QByteArray>
#include <QFile>
#include <cstring>

// Resident anonymous memory now (the process's own data: the pages of code
// and of mapped files, such as the collation tables a first text sort reads,
// are left out) and the whole resident set at its peak, in bytes.
inline void MemoryNow(size_t &ARss, size_t &APeak)
{
    QFile f(QStringLiteral("/proc/self/status"));
    ARss = APeak = 0;
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const auto kb = [&](const char *key) {
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').first().toULongLong() * 1024;
        };
        if (line.startsWith("RssAnon:"))
            ARss = kb("RssAnon:");
        else if (line.startsWith("VmHWM:"))
            APeak = kb("VmHWM:");
    }
}

// Resets the peak so that it measures what follows alone.
inline void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
