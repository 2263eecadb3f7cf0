#pragma once
// Files of settings that cannot be used, as the tests of their readers put
// them in place: a case of a table, its content and the fault it must give.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

struct TDamagedFile {
    const char *what;
    QByteArray content; // empty: a folder of the file's name
    const char *fault;  // a part of the message
};

// Puts the case at path, replacing whatever was there.
inline bool PutDamagedFile(const QString &path, const QByteArray &content)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (content.isEmpty())
        return QDir().mkdir(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Whether path still holds the case as it was put.
inline bool StillAsPut(const QString &path, const QByteArray &content)
{
    if (content.isEmpty())
        return QFileInfo(path).isDir();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll() == content;
}
