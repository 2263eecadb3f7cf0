/*
 * Runs the Firebird connection layer against a private loopback server. The fixture starts the
 * server and creates a database through the embedded engine, with a role granted to a user; each
 * test then attaches over the network to that file. connect() opens an attachment, reads back the
 * current user and role, and turns any EFbError into its message so refusals compare as text.
 * countOf() counts rows in a transaction it rolls back. The tests cover logins and refusals with
 * their translated messages, a Windows-1252 parameter after the describing attachment is ended,
 * and FbConnectionErrorText on its own.
 */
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
        // The client library is loaded first, so the embedded CreateDatabase below runs with the
        // writable lock folder the library picks.
        FbTestUseWritableLockFolder();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.Start());
        host = server.Host();

        // A database made through the embedded engine, then served.
        TFbDatabase db;
        db.DatabaseName = dir.filePath(QStringLiteral("servida.fdb"));
        db.SetLoginParams(QStringLiteral("SYSDBA"), QString());
        db.CreateDatabase();
        // The role and its grant to VENDEDOR are what the second login in LoginsAndTheirRefusals
        // reports as its current role.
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
            // If Open fails it throws EFbError and the query below never runs. The catch turns any
            // failure into the returned message.
            db.Open();
            TFbTransaction tr(&db);
            TFbQuery q(&db, &tr);
            q.SetSQL(QStringLiteral("SELECT CURRENT_USER, CURRENT_ROLE FROM RDB$DATABASE"));
            q.ExecQuery();
            q.Next();
            // currentUser gets "USER/ROLE", for example "SYSDBA/NONE" for a login that has no
            // role.
            if (currentUser)
                *currentUser = q.Value(0).toString() + QLatin1Char('/') + q.Value(1).toString();
            return QString();
        } catch (const EFbError &e) {
            // Errors from Open, the transaction or the query all come back as text, so an empty
            // string means the whole round trip succeeded.
            return e.Message;
        }
    }

    // The rows of "TABLE WHERE ..." as the attachment sees them now.
    static int countOf(TFbDatabase &db, const QString &from)
    {
        TFbTransaction tr(&db);
        TFbQuery q(&db, &tr);
        // from is pasted after FROM unchanged, so it may carry its own WHERE clause, as the
        // MON$ATTACHMENTS filter does.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM ") + from);
        q.ExecQuery();
        q.Next();
        const int n = q.Value(0).toInt();
        q.Close();
        // Firebird's MON$ tables are one snapshot per transaction. Rolling back lets each call
        // read the monitoring tables anew.
        tr.Rollback();
        return n;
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
    // The user logs in lower-case and comes back as VENDEDOR, with the role granted in SetUp
    // already active.
    EXPECT_EQ(connect(served, QStringLiteral("vendedor"), QStringLiteral("vendedor"), &who), QString());
    EXPECT_EQ(who, QStringLiteral("VENDEDOR/USUARIO_MICROSIP"));

    // Each refusal pairs a fragment the driver's raw message must contain with the exact Spanish
    // text FbConnectionErrorText must give. The cases are a wrong password, a port nobody listens
    // on, and a file that does not exist.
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
        // The full driver message is streamed so that a failing case shows what the driver
        // actually said.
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
        // The name is inserted as raw octets, so it is stored byte for byte whatever the
        // connection's character set.
        db.ExecuteImmediate(QStringLiteral(
            "INSERT INTO ARTICULOS VALUES (7, CAST(x'54696E746120934194' AS VARCHAR(40) CHARACTER SET OCTETS))"));
        db.ExecuteImmediate(QStringLiteral("GRANT SELECT ON ARTICULOS TO USUARIO_MICROSIP"));
    }
    const QString served = host + QLatin1Char(':') + dir.filePath(QStringLiteral("servida.fdb"));
    TFbDatabase db;
    db.DatabaseName = served;
    db.SetLoginParams(QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    db.Open();
    TFbTransaction tr(&db);
    auto findsTheRow = [&](const char *when) {
        TFbQuery q(&db, &tr);
        q.SetSQL(QStringLiteral("SELECT ID, NOMBRE FROM ARTICULOS WHERE NOMBRE = :N"));
        // The parameter is a Unicode string with non-ASCII quotes. The row is found only if it
        // reaches the server as the same bytes that were stored.
        q.Params.ByName(QStringLiteral("N")).SetAsString(QString::fromUtf8("Tinta “A”"));
        try {
            // A failed execution becomes a test failure carrying the driver's message and ends
            // this check before Next().
            q.ExecQuery();
        } catch (const EFbError &e) {
            ADD_FAILURE() << when << ": " << e.Message.toStdString();
            return;
        }
        // An ASSERT inside the lambda returns only from the lambda, so the later rounds still run.
        ASSERT_TRUE(q.Next()) << when;
        EXPECT_EQ(q.Value(0).toInt(), 7) << when;
        EXPECT_EQ(q.Value(1).toString(), QString::fromUtf8("Tinta “A”")) << when;
    };
    findsTheRow("first");

    // An administrator ends the describing attachment (character set NONE,
    // id 0) while the program's own lives on: the next text parameter opens
    // it again instead of failing with "Cannot transliterate".
    for (int round = 0; round < 2; ++round) {
        TFbDatabase admin;
        admin.DatabaseName = served;
        admin.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        admin.Open();
        // Describing attachments are VENDEDOR's with character set id 0. Exactly one is expected,
        // which also shows the program's own attachment uses another set.
        const QString ended = QStringLiteral("MON$ATTACHMENTS WHERE MON$USER = 'VENDEDOR' AND MON$CHARACTER_SET_ID = 0");
        ASSERT_EQ(countOf(admin, ended), 1) << round;
        // Deleting a row from MON$ATTACHMENTS is how Firebird ends another attachment. The count
        // is read again to make sure it went.
        admin.ExecuteImmediate(QStringLiteral("DELETE FROM ") + ended);
        ASSERT_EQ(countOf(admin, ended), 0) << round;
        admin.Close();
        // The second round shows that the reopened describing attachment can itself be ended and
        // reopened.
        findsTheRow(round == 0 ? "after the describing attachment was ended" : "after it was ended again");
        // The program's own attachment must stay connected through both rounds.
        EXPECT_TRUE(db.Connected());
    }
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
    // Each known driver message maps to one fixed text, with or without trailing detail. An
    // unknown one is wrapped with its own text after "Error: ".
    for (const auto &[driver, shown] : cases)
        EXPECT_EQ(FbConnectionErrorText(QString::fromUtf8(driver)), QString::fromUtf8(shown)) << driver;
    // With true as the second argument, advice about the main connection is appended to the login
    // refusal.
    EXPECT_EQ(FbConnectionErrorText(QStringLiteral("Your user name and password are not defined"), true),
              QStringLiteral("El usuario o la contraseña no son válidos. Configure correctamente su Conexión Principal"));
}
