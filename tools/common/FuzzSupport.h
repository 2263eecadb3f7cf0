#pragma once

// What the fuzz targets share: the process-wide objects every reader and
// formatter needs, a Qt application and a folder of their own for the whole
// run, and the input written as the file under test.

#include "platform/rtl/ProcessObjects.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The registries and format settings, as the program's main() builds them; a
// target that formats or reads anything starts with these.
inline void FuzzStartProcess()
{
    static TProcessObjects processObjects;
}

// Some readers need an application object too (the program folder, Qt's file
// services); it is made first, so that it outlives the process objects.
inline void FuzzStartApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    FuzzStartProcess();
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
