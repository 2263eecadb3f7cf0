#pragma once
// What the cloud tests share: the private server with the company's five
// tables, the settings that point the program at it, and the upload as the
// user runs it.

#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/ConfigStore.h"
#include "app/QuelvaNube.h"
#include "app/SplashScreen.h"

#include "platform/mysql/MySqlQuery.h"

#include "AppTestSupport.h"
#include "MariaDbTestServer.h"
#include "ScriptedUi.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The company key of the tests.
inline const QString kCloudKey = QStringLiteral("K1");

// A connection to the test server as the tests' own user, for setting up and reading back.
inline void ConnectToTestServer(TMySqlConnection &connection, const TMariaDbTestServer &server)
{
    connection.HostName = TMariaDbTestServer::Host();
    connection.Port = server.Port();
    connection.Database = TMariaDbTestServer::Database();
    connection.User = TMariaDbTestServer::User();
    connection.Password = TMariaDbTestServer::Password();
    connection.Connect();
}

inline void ExecCloudSql(TMySqlConnection &connection, const QString &sql)
{
    TMySqlQuery q(&connection);
    q.SQL = sql;
    q.ExecSQL();
}

// The rows of a select on the test server, each column by name.
inline TMySqlQuery SelectCloud(TMySqlConnection &connection, const QString &sql)
{
    TMySqlQuery q(&connection);
    q.SQL = sql;
    q.Open();
    return q;
}

// The company's five tables, as the cloud database's script makes them.
inline void CreateCloudTables(TMySqlConnection &connection, const QString &key)
{
    QFile file(QStringLiteral(QUELVA_SOURCE_DIR "/resources/nube/tablas.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    script.replace(QStringLiteral("DATOS_EMPRESA"), key);
    QStringList lines = script.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &l) { return l.trimmed().startsWith(QLatin1String("--")); });
    for (const QString &statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            ExecCloudSql(connection, statement);
}

// A table as made before RENGLON: its unique key on the upload key alone.
inline void NarrowCloudTable(TMySqlConnection &connection, const QString &table, const QString &keyList)
{
    ExecCloudSql(connection, QStringLiteral("ALTER TABLE ") + table +
                                 QStringLiteral(" DROP INDEX UK_RENGLONES, DROP COLUMN RENGLON, ADD UNIQUE KEY "
                                                "UK_ANTERIOR (") +
                                 keyList + QStringLiteral(")"));
}

inline qint64 CloudRows(TMySqlConnection &connection, const QString &table)
{
    return SelectCloud(connection, QStringLiteral("SELECT COUNT(*) AS N FROM ") + table)
        .Value(0, QStringLiteral("N"))
        .toLongLong();
}

// A temporary folder of the test's own as the system's (TMPDIR), so that
// what an upload leaves there shows. Made after the server has started: its
// script keeps a template there.
class TPrivateTemp {
public:
    TPrivateTemp() : saved(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir.path().toUtf8()); }
    ~TPrivateTemp()
    {
        if (saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
    }
    QString Path() const { return dir.path(); }
    // What the folder holds, at any depth.
    QStringList Entries() const
    {
        QStringList entries;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        return entries;
    }

private:
    QTemporaryDir dir;
    QByteArray saved;
};

// The cloud settings of the program folder, pointing at the test server.
inline void WriteCloudSetting(const QString &name, const QString &value)
{
    TConfigStore store;
    ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"), name,
                                      rdString, Variant(value)));
}

inline void WriteCloudSettings(const TMariaDbTestServer &server, const QString &key = kCloudKey)
{
    const std::pair<QString, QString> values[] = {
        {kNubeServidor, TMariaDbTestServer::Host()},
        {kNubePuerto, QString::number(server.Port())},
        {kNubeUsuario, TMariaDbTestServer::User()},
        {kNubePassword, CifrarTexto(TMariaDbTestServer::Password())},
        {kNubeEmpresa, key},
    };
    for (const auto &[name, value] : values)
        WriteCloudSetting(name, value);
}

// The upload button pressed and its question answered Yes; the progress
// window runs as its window runs it.
inline void PressUpload(TAppServices &form, TScriptedUi &ui)
{
    ui.Confirmations.push_back(true);
    ui.OnForm<TfmSplashScreen>(QStringLiteral("fmSplashScreen"), [](TfmSplashScreen &splash) {
        splash.FormActivate();
        splash.Timer1Timer();
    });
    form.Commands().Click(QStringLiteral("tbtnSincronizarQuelvaNubeClick"));
}

// A copy of the demo, the private server with the company's tables, and the
// settings that point the program at it.
class TCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        ASSERT_TRUE(server.Start()) << "scripts/mariadb-server did not start";
        ConnectToTestServer(cloud, server);
        CreateCloudTables(cloud, kCloudKey);
        WriteCloudSettings(server);
    }

    TDemoCopy demo;
    TMariaDbTestServer server;
    TMySqlConnection cloud;
    TScriptedUi ui;
};
