#pragma once
// The private loopback Firebird server of scripts/firebird-server, started in
// a folder of its own for one test and stopped when the test ends.

#include <QProcess>
#include <QTemporaryDir>

class TFbPrivateServer {
public:
    ~TFbPrivateServer()
    {
        if (!host_.isEmpty())
            script(QStringLiteral("stop"));
    }
    bool Start()
    {
        const QString out = script(QStringLiteral("start")).trimmed();
        if (out.startsWith(QLatin1String("127.0.0.1/")))
            host_ = out;
        return !host_.isEmpty();
    }
    // "127.0.0.1/port", the server part of a database name.
    QString Host() const { return host_; }

private:
    QString script(const QString &command)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELVA_FBSERVER_DIR"), dir_.filePath(QStringLiteral("server")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(QUELVA_SOURCE_DIR "/scripts/firebird-server"), {command});
        p.waitForFinished(60000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QTemporaryDir dir_;
    QString host_;
};
