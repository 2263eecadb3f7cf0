#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <vector>

// One BIFF record as read back from a record stream.
struct ParsedRecord {
    quint16 id;
    qint64 offset; // of its header
    QByteArray body;
};

inline std::vector<ParsedRecord> parseRecords(const QByteArray &bytes)
{
    std::vector<ParsedRecord> out;
    qint64 at = 0;
    while (at + 4 <= bytes.size()) {
        const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        out.push_back({id, at, bytes.mid(at + 4, size)});
        at += 4 + size;
    }
    return out;
}

inline quint32 le(const QByteArray &b, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v |= quint32(quint8(b[at + i])) << (8 * i);
    return v;
}

// Runs tests/validate/xls/xlsdump.py on a file and returns what the outside
// readers saw; Error gets the reason when the script failed.
inline QJsonObject dumpXls(const QString &path, const QString &password = {}, QString *error = nullptr)
{
    QStringList args{QStringLiteral(QUELVA_SOURCE_DIR "/tests/validate/xls/xlsdump.py"), path};
    if (!password.isNull())
        args << QStringLiteral("--password") << password;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    p.waitForFinished(300000);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() != 0 && error)
        *error = QString::fromUtf8(p.readAllStandardError());
    return QJsonDocument::fromJson(out).object();
}
