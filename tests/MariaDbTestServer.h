#pragma once
// The private loopback MariaDB server of scripts/mariadb-server, started in a
// folder of its own for one test program and stopped when this object goes.
// It holds the database bd_sorvan_aplicaciones and the user quelva/nube.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TMariaDbTestServer {
public:
    ~TMariaDbTestServer()
    {
        if (port_ != 0)
            script(QStringLiteral("stop"));
    }
    bool Start()
    {
        port_ = script(QStringLiteral("start")).trimmed().toInt();
        return port_ != 0;
    }
    int Port() const { return port_; }
    static QString Host() { return QStringLiteral("127.0.0.1"); }
    static QString Database() { return QStringLiteral("bd_sorvan_aplicaciones"); }
    static QString User() { return QStringLiteral("quelva"); }
    static QString Password() { return QStringLiteral("nube"); }

private:
    QString script(const QString &command)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELVA_MARIADB_DIR"), dir_.filePath(QStringLiteral("server")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(QUELVA_SOURCE_DIR "/scripts/mariadb-server"), {command});
        p.waitForFinished(120000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QTemporaryDir dir_;
    int port_ = 0;
};
