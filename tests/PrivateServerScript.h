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
    // AScript under scripts/; AFolderVariable the environment variable naming its folder.
    TPrivateServerScript(const char *AScript, const char *AFolderVariable, int ATimeoutMs)
        : script_(QStringLiteral(QUELVA_SOURCE_DIR "/scripts/") + QLatin1String(AScript)),
          folderVariable_(QLatin1String(AFolderVariable)), timeoutMs_(ATimeoutMs)
    {
    }
    // Runs the script with ACommand and AArguments; its standard output.
    QString Run(const QString &ACommand, const QStringList &AArguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(folderVariable_, dir_.filePath(QStringLiteral("server")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(script_, QStringList{ACommand} + AArguments);
        p.waitForFinished(timeoutMs_);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

private:
    QString script_;
    QString folderVariable_;
    int timeoutMs_;
    QTemporaryDir dir_;
};
