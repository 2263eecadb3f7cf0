#pragma once

#include "platform/firebird/FbClient.h"

#include "PrivateServerScript.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Loads the client library first: it chooses a lock folder the current user
// may write (make-demo, started by the tests, chooses the same one).
inline void FbTestUseWritableLockFolder()
{
    FbClient::Get();
}

// A loopback port nobody listens on: one the system just handed out and took back.
inline int FbDeadPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// The private loopback server of scripts/firebird-server, started in a folder
// of its own and stopped when this object goes.
class TFbPrivateServer {
public:
    // sysdbaPassword: SYSDBA's password on this server, masterkey unless given.
    explicit TFbPrivateServer(const QString &sysdbaPassword = QString())
    {
        if (!sysdbaPassword.isEmpty())
            FScript.SetVariable(QStringLiteral("QUELVA_FBSERVER_SYSDBA_PASSWORD"), sysdbaPassword);
    }
    ~TFbPrivateServer()
    {
        if (!FHost.isEmpty())
            FScript.Run(QStringLiteral("stop"));
    }
    bool Start()
    {
        const QString out = FScript.Run(QStringLiteral("start")).trimmed();
        if (out.startsWith(QLatin1String("127.0.0.1/")))
            FHost = out;
        return !FHost.isEmpty();
    }
    // "127.0.0.1/port", the server part of a database name.
    QString Host() const { return FHost; }

private:
    TPrivateServerScript FScript{"firebird-server", "QUELVA_FBSERVER_DIR", 60000};
    QString FHost;
};

// The last day of the demo's data in every test (the build's
// QUELVA_DEMO_LAST_DAY). The tests make the demo on this day, whatever the
// machine's date, so its figures never move.
inline QDate FbDemoLastDay()
{
    return QDate::fromString(QStringLiteral(QUELVA_DEMO_LAST_DAY), Qt::ISODate);
}

// The folder demo/make-demo fills with `args`, its data ending on
// FbDemoLastDay(), made once in the temporary folder under a name of the
// generator's files and the arguments and shared by every test that asks for
// it; the tests of one program may run in parallel, so they take turns making
// it. Empty when make-demo failed.
inline QString FbDemoFolder(const QString &prefix, QStringList args)
{
    FbTestUseWritableLockFolder();
    args << QStringLiteral("--until") << FbDemoLastDay().toString(Qt::ISODate);
    const QDir demo(QStringLiteral(QUELVA_SOURCE_DIR "/demo"));
    QStringList files;
    QDirIterator it(demo.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &name : files) {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    hash.addData(args.join(QLatin1Char(' ')).toUtf8());
    const QString root = QDir::temp().filePath(prefix + QString::fromLatin1(hash.result().toHex().left(12)));
    QDir().mkpath(root);
    QLockFile lock(root + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFile::exists(root + QStringLiteral("/complete"))) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(demo.filePath(QStringLiteral("make-demo")), QStringList{root} + args);
        p.waitForFinished(600000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        QFile marker(root + QStringLiteral("/complete"));
        marker.open(QIODevice::WriteOnly);
    }
    return root;
}
