#pragma once

// What the file-reading fuzz targets share: a Qt application and a folder of
// their own for the whole run, and the input written as the file under test.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Some readers need an application object (the program folder, Qt's file services).
inline void FuzzStartApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline const QTemporaryDir &FuzzFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The input as the file name of the folder; an empty path when it cannot be written.
inline QString FuzzWriteFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = FuzzFolder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return QString();
    return path;
}
