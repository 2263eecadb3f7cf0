#include "platform/firebird/FbConnectionError.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include "FbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The private loopback server of scripts/firebird-server, started for this
// test in a folder of its own and stopped at the end.
class FbPrivateServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbTestUseWritableLockFolder();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.Start());
        host = server.Host();

        // A database made through the embedded engine, then served.
        TFbDatabase db;
        db.DatabaseName = dir.filePath(QStringLiteral("servida.fdb"));
        db.SetLoginParams(QStringLiteral("SYSDBA"), QString());
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE ROLE USUARIO_MICROSIP"));
        db.ExecuteImmediate(QStringLiteral("GRANT USUARIO_MICROSIP TO VENDEDOR"));
        db.Close();
    }
    // Opens a connection and returns the driver's message, or "" when it opened.
    QString connect(const QString &name, const QString &user, const QString &password, QString *currentUser = nullptr)
    {
        TFbDatabase db;
        db.DatabaseName = name;
        db.SetLoginParams(user, password);
        try {
            db.Open();
            TFbTransaction tr(&db);
            TFbQuery q(&db, &tr);
            q.SetSQL(QStringLiteral("SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE"));
            q.ExecQuery();
            q.Next();
            if (currentUser)
                *currentUser = q.Value(0).toString() + QLatin1Char('/') + q.Value(1).toString();
            return QString();
        } catch (const EFbError &e) {
            return e.Message;
        }
    }

    QTemporaryDir dir;
    TFbPrivateServer server;
    QString host; // "127.0.0.1/port"
};

} // namespace

TEST_F(FbPrivateServer, LoginsAndTheirRefusals)
{
    const QString served = host + QLatin1Char(':') + dir.filePath(QStringLiteral("servida.fdb"));
    QString who;
    EXPECT_EQ(connect(served, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), &who), QString());
    EXPECT_EQ(who, QStringLiteral("SYSDBA/NONE"));
    EXPECT_EQ(connect(served, QStringLiteral("vendedor"), QStringLiteral("vendedor"), &who), QString());
    EXPECT_EQ(who, QStringLiteral("VENDEDOR/USUARIO_MICROSIP"));

    const struct {
        QString name, user, password;
        const char *driverText;
        const char *shown;
    } refusals[] = {
        {served, QStringLiteral("SYSDBA"), QStringLiteral("equivocada"), "Your user name and password are not defined",
         "El usuario o la contraseña no son válidos."},
        {QStringLiteral("127.0.0.1/%1:").arg(FbDeadPort()) + dir.filePath(QStringLiteral("servida.fdb")), QStringLiteral("SYSDBA"),
         QStringLiteral("masterkey"), "Unable to complete network request", "No se puede hacer contacto con el servidor."},
        {host + QLatin1Char(':') + dir.filePath(QStringLiteral("no-existe.fdb")), QStringLiteral("SYSDBA"),
         QStringLiteral("masterkey"), "I/O error", "La carpeta de datos Microsip no es válida."},
    };
    for (const auto &r : refusals) {
        const QString message = connect(r.name, r.user, r.password);
        EXPECT_TRUE(message.contains(QString::fromUtf8(r.driverText))) << message.toStdString();
        EXPECT_EQ(FbConnectionErrorText(message), QString::fromUtf8(r.shown)) << message.toStdString();
    }
}

// A Windows-1252 text as a parameter is described on a second connection,
// which logs in as the first: the same user, password and role.
TEST_F(FbPrivateServer, AWindows1252TextFindsItsRowForARoleUser)
{
    {
        TFbDatabase db;
        db.DatabaseName = dir.filePath(QStringLiteral("servida.fdb"));
        db.SetLoginParams(QStringLiteral("SYSDBA"), QString());
        db.Open();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE ARTICULOS (ID INTEGER, NOMBRE VARCHAR(40))"));
        db.ExecuteImmediate(QStringLiteral(
            "INSERT INTO ARTICULOS VALUES (7, CAST(x'54696E746120934194' AS VARCHAR(40) CHARACTER SET OCTETS))"));
        db.ExecuteImmediate(QStringLiteral("GRANT SELECT ON ARTICULOS TO USUARIO_MICROSIP"));
    }
    TFbDatabase db;
    db.DatabaseName = host + QLatin1Char(':') + dir.filePath(QStringLiteral("servida.fdb"));
    db.SetLoginParams(QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    db.Open();
    TFbTransaction tr(&db);
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT ID, NOMBRE FROM ARTICULOS WHERE NOMBRE = :N"));
    q.Params.ByName(QStringLiteral("N")).SetAsString(QString::fromUtf8("Tinta “A”"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 7);
    EXPECT_EQ(q.Value(1).toString(), QString::fromUtf8("Tinta “A”"));
}

TEST(FbConnectionErrorText, MapsDriverMessages)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         "El usuario o la contraseña no son válidos."},
        {"Unable to complete network request to host \"srv\".\n-Failed to establish a connection.",
         "No se puede hacer contacto con el servidor."},
        {"I/O error for file \"C:\\Datos\\System\\Config.fdb\"", "La carpeta de datos Microsip no es válida."},
        {"I/O error during \"open\" operation for file \"/d/x.fdb\"\n-Error while trying to open file",
         "La carpeta de datos Microsip no es válida."},
        {"Unable to load library fbclient (libfbclient.so.2): not found",
         "No es posible cargar la librería fbclient.dll. \rIntente copiarla a la carpeta del programa e intente nuevamente."},
        {"database is shutdown", "Ha ocurrido un error al intentarse conectar a la base de datos. \rError: database is shutdown"},
    };
    for (const auto &[driver, shown] : cases)
        EXPECT_EQ(FbConnectionErrorText(QString::fromUtf8(driver)), QString::fromUtf8(shown)) << driver;
    EXPECT_EQ(FbConnectionErrorText(QStringLiteral("Your user name and password are not defined"), true),
              QStringLiteral("El usuario o la contraseña no son válidos. Configure correctamente su Conexión Principal"));
}
