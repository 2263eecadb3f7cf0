#pragma once
// One of the scripts that start a private loopback server (scripts/firebird-server,
// scripts/mariadb-server) in a temporary folder of its own: the folder goes with
// this object, after the owner has stopped the server.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TPrivateServerScript {
public:
    // script under scripts/; folderVariable the environment variable naming its folder.
    TPrivateServerScript(const char *script, const char *folderVariable, int timeoutMs)
        : script_(QStringLiteral(QUELVA_SOURCE_DIR "/scripts/") + QLatin1String(script)),
          folderVariable_(QLatin1String(folderVariable)), timeoutMs_(timeoutMs)
    {
    }
    // A further variable the script is run with (a server's own settings).
    void SetVariable(const QString &name, const QString &value) { variables_.insert(name, value); }
    // Runs the script with command and arguments; its standard output.
    QString Run(const QString &command, const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(variables_);
        env.insert(folderVariable_, dir_.filePath(QStringLiteral("server")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(script_, QStringList{command} + arguments);
        p.waitForFinished(timeoutMs_);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

private:
    QString script_;
    QString folderVariable_;
    int timeoutMs_;
    QProcessEnvironment variables_;
    QTemporaryDir dir_;
};
