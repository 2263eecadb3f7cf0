// The MySQL client on a private loopback server: texts in Windows-1252, and
// LOAD DATA LOCAL answered only for the file the program names.
#include "platform/mysql/MySqlConnection.h"
#include "platform/mysql/MySqlQuery.h"

#include "MariaDbTestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a started MariaDB test server, a connection to its database, and an empty table
// T(A VARCHAR(20), B DECIMAL(10,2)). An ASSERT failing in SetUp skips the test body.
class MySqlConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << "scripts/mariadb-server did not start";
        connection.HostName = TMariaDbTestServer::Host();
        connection.Port = server.Port();
        connection.Database = TMariaDbTestServer::Database();
        connection.User = TMariaDbTestServer::User();
        connection.Password = TMariaDbTestServer::Password();
        connection.Connect();
        exec(QStringLiteral("CREATE TABLE T (A VARCHAR(20), B DECIMAL(10,2))"));
    }
    void exec(const QString &sql)
    {
        TMySqlQuery q(&connection);
        q.SQL = sql;
        q.ExecSQL();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString load(const QString &path)
    {
        // The path is escaped for the SQL literal because the named file holds an apostrophe.
        // Fields end in ';' and lines in CR LF, to match the files written.
        return QStringLiteral("LOAD DATA LOCAL INFILE '") + connection.EscapeString(path) +
               QStringLiteral("' INTO TABLE T FIELDS TERMINATED BY ';' LINES TERMINATED BY '\\r\\n' (A,B)");
    }
    int rows()
    {
        TMySqlQuery q(&connection);
        q.SQL = QStringLiteral("SELECT COUNT(*) AS N FROM T");
        q.Open();
        // Value takes a row index and a column name.
        return q.Value(0, QStringLiteral("N")).toInt();
    }

    TMariaDbTestServer server;
    QTemporaryDir dir;
    TMySqlConnection connection;
};

TEST_F(MySqlConnection, LoadsOnlyTheNamedFile)
{
    const QString named = writeFile(QStringLiteral("it's named.txt"), "Cami\xf3n;1.50\r\n");
    const QString other = writeFile(QStringLiteral("other.txt"), "otro;2\r\n");

    TMySqlQuery q(&connection);
    // Nothing named: every file is refused.
    q.SQL = load(named);
    // Until SetLocalInfile names a file, LOAD DATA LOCAL throws EMySqlError.
    EXPECT_THROW(q.ExecSQL(), EMySqlError);
    connection.SetLocalInfile(named);
    // With one file named, a request for another is refused with a message containing "refused",
    // and nothing is loaded.
    q.SQL = load(other);
    try {
        q.ExecSQL();
        ADD_FAILURE() << "another file was sent";
    } catch (const EMySqlError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("refused"))) << e.Message.toStdString();
    }
    EXPECT_EQ(rows(), 0);

    q.SQL = load(named);
    // The named file loads one row. Its Windows-1252 bytes read back as Unicode text, and the
    // decimal reads as "1.50".
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    TMySqlQuery read(&connection);
    read.SQL = QStringLiteral("SELECT A, B FROM T");
    read.Open();
    ASSERT_EQ(read.RecordCount(), 1);
    EXPECT_EQ(read.Value(0, QStringLiteral("A")).toString(), QStringLiteral("Camión"));
    // Column names match without regard to case, so "b" finds B.
    EXPECT_EQ(read.Value(0, QStringLiteral("b")).toString(), QStringLiteral("1.50"));
}

TEST_F(MySqlConnection, ErrorsCarryTheServersMessage)
{
    TMySqlQuery q(&connection);
    q.SQL = QStringLiteral("SELECT * FROM NO_EXISTE");
    try {
        q.Open();
        ADD_FAILURE() << "no error";
    } catch (const EMySqlError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("NO_EXISTE"))) << e.Message.toStdString();
    }
    TMySqlConnection refused;
    refused.HostName = TMariaDbTestServer::Host();
    refused.Port = server.Port();
    refused.User = TMariaDbTestServer::User();
    refused.Password = QStringLiteral("equivocada");
    // A wrong password throws from Connect and leaves the connection closed.
    EXPECT_THROW(refused.Connect(), EMySqlError);
    EXPECT_FALSE(refused.Connected());
    // NULL reads as an invalid value, and a text comes back with its accents.
    q.SQL = QStringLiteral("SELECT NULL AS N, 'Año' AS T");
    q.Open();
    EXPECT_FALSE(q.Value(0, QStringLiteral("N")).isValid());
    EXPECT_EQ(q.Value(0, QStringLiteral("T")).toString(), QStringLiteral("Año"));
}

TEST_F(MySqlConnection, ColumnsThatShareANameReadAsColumnsOfTheirOwn)
{
    exec(QStringLiteral("INSERT INTO T VALUES ('Ana', 10), ('Beto', 25)"));
    TMySqlQuery q(&connection);
    q.SQL = QStringLiteral("SELECT X.A, Y.A, SUM(X.B) FROM T X JOIN T Y ON Y.B > X.B GROUP BY X.A, Y.A");
    q.Open();
    // A repeated column name gets a suffix, so the second A reads as A_1, and the expression keeps
    // its own text as its name.
    EXPECT_EQ(q.FieldNames(), QStringList({"A", "A_1", "SUM(X.B)"}));
    // Only Ana (10) has a row with a larger B to join, Beto (25), so there is one row.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Value(0, QStringLiteral("A")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(q.Value(0, QStringLiteral("A_1")).toString(), QStringLiteral("Beto"));
}

} // namespace
