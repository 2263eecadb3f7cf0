#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// The embedded engine keeps its lock files in the system's Firebird folder,
// which only its group may write; elsewhere the tests use a private one.
inline void FbTestUseWritableLockFolder()
{
    static QTemporaryDir lockDir;
    const char *current = std::getenv("FIREBIRD_LOCK");
    const QString sys = QStringLiteral("/run/firebird3.0");
    if (current && *current)
        return;
    if (QFileInfo(sys).isWritable())
        return;
    setenv("FIREBIRD_LOCK", QDir(lockDir.path()).absolutePath().toLocal8Bit().constData(), 1);
}
