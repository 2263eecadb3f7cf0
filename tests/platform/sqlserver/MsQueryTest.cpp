// The SQL Server layer: parameters, connection strings, a query read as a
// dataset through a fake server, and one real login refused through FreeTDS.
#include "platform/sqlserver/MsConnection.h"
#include "platform/sqlserver/MsQuery.h"
#include "platform/sqlserver/MsSqlParams.h"

#include "FakeMsDriver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that was free a moment ago: nothing listens there.
quint16 closedPort()
{
    // Return values are not checked; a failure only shows up later as a wrong port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zero-initialised sin_port asks the kernel to choose a free port on bind.
    bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    // Reads back the port the kernel chose.
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    // Closing releases the port, so a connection attempt there should find nothing listening,
    // unless another process takes the port in the meantime.
    close(fd);
    return ntohs(address.sin_port);
}

// Logs a connection in to the fake server as sa.
void connectAsSa(TMSConnection &connection, TFakeMsDriver &server)
{
    // The password is left at its default, which must match the fake's default empty
    // AcceptedPassword for Open to succeed.
    connection.Driver = &server;
    connection.Login.User = QStringLiteral("sa");
    connection.Open();
}

// Names come out uppercased and listed once each, in order of first use: ":B, :A, :B" lists B then
// A, and F_DESDE and f_desde count as one name.
TEST(MsParams, NamesBecomeAtMarkersOutsideQuotesBracketsAndComments)
{
    const struct {
        const char *sql;
        const char *text;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE F >= :F_DESDE AND F <= :f_desde", "SELECT * FROM T WHERE F >= @F_DESDE AND F <= @F_DESDE",
         {"F_DESDE"}},
        {"SELECT ':X', \":Y\", [a:Z] FROM T WHERE A = :C_A", "SELECT ':X', \":Y\", [a:Z] FROM T WHERE A = @C_A", {"C_A"}},
        {"SELECT 'it''s :X' -- :Y\nFROM T /* :Z */ WHERE B = :N_B", "SELECT 'it''s :X' -- :Y\nFROM T /* :Z */ WHERE B = @N_B",
         {"N_B"}},
        {"SELECT geography::Point(1, 2, 4326), '10:30'", "SELECT geography::Point(1, 2, 4326), '10:30'", {}},
        {"SELECT :B, :A, :B", "SELECT @B, @A, @B", {"B", "A"}},
        // Comments nest: the whole of this one is a comment.
        {"SELECT 1 /* /* */ :X */ , :Y", "SELECT 1 /* /* */ :X */ , @Y", {"Y"}},
    };
    for (const auto &c : cases) {
        const MsParsedSql parsed = MsParseParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.Text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(parsed.Names, c.names) << c.sql;
    }
}

TEST(MsParams, ValuesAreDeclaredAndQuotedNeverJoinedIntoTheStatement)
{
    // With no values the text passes through unchanged, without an sp_executesql wrapper.
    EXPECT_EQ(MsExecuteSqlText(QStringLiteral("SELECT 1"), {}), QStringLiteral("SELECT 1"));
    const std::vector<TMsParamValue> values = {
        {QStringLiteral("C_NOMBRE"), QStringLiteral("O'Brien'; DROP TABLE T --")},
        {QStringLiteral("F_DESDE"), QDate(2024, 1, 31)},
        {QStringLiteral("N_X"), QVariant()},
    };
    // The statement itself is re-quoted with its quotes doubled. Each value is declared by type,
    // and a date is sent as yyyy-MM-dd text. A null value becomes NULL declared nvarchar(1). The
    // quote inside the injected text is doubled, so it stays inside its literal.
    EXPECT_EQ(MsExecuteSqlText(QStringLiteral("SELECT * FROM T WHERE N = @C_NOMBRE AND 'a''b' = @F_DESDE"), values),
              QStringLiteral("EXEC sp_executesql N'SELECT * FROM T WHERE N = @C_NOMBRE AND ''a''''b'' = @F_DESDE', "
                             "N'@C_NOMBRE nvarchar(max), @F_DESDE date, @N_X nvarchar(1)', "
                             "@C_NOMBRE = N'O''Brien''; DROP TABLE T --', @F_DESDE = N'2024-01-31', @N_X = NULL"));
}

TEST(MsConnection, TheConnectionStringFillsTheLoginFields)
{
    TMSConnection c;
    c.Login.User = QStringLiteral("kept");
    // Spaces around keys and values are trimmed. A double-quoted value may hold ';' and uses ""
    // for a quote. Keys that are absent, such as a user, leave their field as it was.
    c.SetConnectString(QStringLiteral("Provider=SQLOLEDB.1; Data Source = srv\\SQL2019 ;Initial Catalog=Velmo;"
                                      "Password=\"a;b=\"\"c\"\"\";Connect Timeout=7"));
    EXPECT_EQ(c.Login.Server, QStringLiteral("srv\\SQL2019"));
    EXPECT_EQ(c.Login.Database, QStringLiteral("Velmo"));
    EXPECT_EQ(c.Login.Password, QStringLiteral("a;b=\"c\""));
    EXPECT_EQ(c.Login.User, QStringLiteral("kept"));
    EXPECT_EQ(c.Login.LoginTimeout, 7);
}

TEST(MsQuery, RowsOfTheServerReadAsATypedDataset)
{
    TFakeMsDriver server;
    TMsResult result;
    result.Columns = {{QStringLiteral("NOMBRE"), ftString, 30},
                      {QStringLiteral("IMPORTE"), ftBCD, 2},
                      {QStringLiteral("FECHA"), ftDateTime, 0},
                      {QStringLiteral("PIEZAS"), ftInteger, 0}};
    result.Rows = {{QStringLiteral("Cañón"), QStringLiteral("12.50"), QDateTime(QDate(2024, 2, 1), QTime(10, 30), Qt::UTC), 3},
                   {QVariant(), QStringLiteral("-1.25"), QVariant(), QVariant()}};
    // The fake matches exact text, so the key is the statement after :F_DESDE becomes @F_DESDE.
    server.Results[QStringLiteral("SELECT * FROM V WHERE F >= @F_DESDE")] = result;

    TMSConnection connection;
    connectAsSa(connection, server);
    TMSQuery query;
    query.Connection = &connection;
    query.SetSQL(QStringLiteral("SELECT * FROM V WHERE F >= :F_DESDE"));
    query.ParamByName(QStringLiteral("f_desde")).SetAsDate(QDate(2024, 1, 1));
    // ParamByName ignores case but throws for a name the statement does not contain.
    EXPECT_THROW(query.ParamByName(QStringLiteral("F_HASTA")), EMsError);
    query.Open();

    ASSERT_EQ(server.Calls.size(), 1u);
    ASSERT_EQ(server.Calls[0].Params.size(), 1u);
    EXPECT_EQ(server.Calls[0].Params[0].Name, QStringLiteral("F_DESDE"));
    EXPECT_EQ(server.Calls[0].Params[0].Value, QVariant(QDate(2024, 1, 1)));
    ASSERT_EQ(query.FieldCount(), 4);
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOMBRE"))->DataType(), ftString);
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Cañón"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("IMPORTE"))->AsFloat(), 12.5);
    // Date-times read as a day count with the time as a fraction: 10:30 is 10.5 / 24 = 0.4375 of a
    // day.
    EXPECT_EQ(query.FieldByName(QStringLiteral("FECHA"))->AsDateTime(), 45323.4375);
    EXPECT_EQ(query.FieldByName(QStringLiteral("PIEZAS"))->AsInteger(), 3);
    query.Next();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("NOMBRE"))->IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("IMPORTE"))->AsFloat(), -1.25);
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecordCount(), 2);

    // Setting another text closes the query; the values of names that stay are kept.
    query.SetSQL(QStringLiteral("SELECT * FROM W WHERE F >= :F_DESDE"));
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.ParamByName(QStringLiteral("F_DESDE")).Value, QVariant(QDate(2024, 1, 1)));
    try {
        query.Open();
        FAIL() << "an unknown statement opened";
    } catch (const EMsError &e) {
        // The fake has no entry for this text, so it throws with the statement's first word.
        EXPECT_EQ(e.Message, QStringLiteral("Incorrect syntax near 'SELECT'."));
    }
    EXPECT_FALSE(query.Active());
}

TEST(MsQuery, ColumnsThatShareANameOrHaveNoneReadAsFieldsOfTheirOwn)
{
    // SQL Server names both columns of two tables NOMBRE and an expression
    // without an alias not at all.
    TFakeMsDriver server;
    TMsResult result;
    result.Columns = {{QStringLiteral("NOMBRE"), ftString, 20}, {QStringLiteral("NOMBRE"), ftString, 20}, {QString(), ftInteger, 0}};
    result.Rows = {{QStringLiteral("Ana"), QStringLiteral("Marta"), 3500}};
    const QString sql = QStringLiteral("SELECT C.NOMBRE, V.NOMBRE, SUM(T.IMPORTE) * 100 FROM T");
    server.Results[sql] = result;
    TMSConnection connection;
    connectAsSa(connection, server);
    TMSQuery query;
    query.Connection = &connection;
    query.SetSQL(sql);
    // Opening twice checks that names are derived afresh on each open, so they do not drift to
    // NOMBRE_2 and so on.
    for (int open = 0; open < 2; ++open) {
        query.Open();
        // A repeated name gets "_1" appended. A nameless column is called COLUMN plus its 1-based
        // position, here 3.
        EXPECT_EQ(query.FieldNames(), QStringList({"NOMBRE", "NOMBRE_1", "COLUMN3"}));
        EXPECT_EQ(query.FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("Ana"));
        EXPECT_EQ(query.FieldByName(QStringLiteral("NOMBRE_1"))->AsString(), QStringLiteral("Marta"));
        EXPECT_EQ(query.FieldByName(QStringLiteral("COLUMN3"))->AsInteger(), 3500);
        query.Close();
    }
}

TEST(MsQuery, AReadOnlyQueryIsRolledBackAfterItsRowsAlsoWhenItFails)
{
    TFakeMsDriver server;
    // Aggregate order: the column list, then the rows.
    server.Results[QStringLiteral("SELECT N FROM T")] = {{{QStringLiteral("N"), ftInteger, 0}}, {{1}, {2}}};
    TMSConnection connection;
    connectAsSa(connection, server);
    TMSQuery query;
    query.Connection = &connection;
    query.ReadOnly = true;
    const QString begin = QStringLiteral("SET XACT_ABORT ON; BEGIN TRANSACTION");
    const QString rollback = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
    // Drains the recorded calls, so each check sees only what one Open sent.
    auto sent = [&] {
        QStringList texts;
        for (const TFakeMsDriver::Call &c : server.Calls)
            texts << c.Sql;
        server.Calls.clear();
        return texts;
    };

    query.SetSQL(QStringLiteral("SELECT N FROM T"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    // A read-only query wraps its statement in a transaction that is always rolled back.
    EXPECT_EQ(sent(), QStringList({begin, QStringLiteral("SELECT N FROM T"), rollback}));

    query.SetSQL(QStringLiteral("SELECT X FROM NADA"));
    EXPECT_THROW(query.Open(), EMsError);
    // The rollback is still sent after the statement fails; the fake accepts any text containing
    // TRANSACTION without a table entry.
    EXPECT_EQ(sent(), QStringList({begin, QStringLiteral("SELECT X FROM NADA"), rollback}));
    EXPECT_FALSE(query.Active());
}

TEST(MsConnection, AWrongLoginIsRefusedByTheServer)
{
    TFakeMsDriver server;
    TMSConnection connection;
    connection.Driver = &server;
    connection.Login.User = QStringLiteral("sa");
    connection.Login.Password = QStringLiteral("wrong");
    EXPECT_THROW(connection.Open(), EMsError);
    EXPECT_FALSE(connection.Connected());
    // With no open connection, asking for a session throws rather than giving an empty one.
    EXPECT_THROW(connection.Session(), EMsError);
}

TEST(MsConnection, FreeTdsReportsAServerThatCannotBeReached)
{
    // No Driver is set, so Open goes through the real FreeTDS client.
    TMSConnection connection;
    connection.Login.Server = QStringLiteral("127.0.0.1");
    connection.Login.Port = closedPort();
    connection.Login.User = QStringLiteral("sa");
    connection.Login.Password = QStringLiteral("secret");
    // Keeps the failed attempt to about two seconds.
    connection.Login.LoginTimeout = 2;
    try {
        connection.Open();
        FAIL() << "a login without a server succeeded";
    } catch (const EMsError &e) {
        EXPECT_TRUE(e.Message.contains(QLatin1String("connect"), Qt::CaseInsensitive)) << e.what();
        // The error text must not echo the password.
        EXPECT_FALSE(e.Message.contains(QLatin1String("secret")));
    }
    EXPECT_FALSE(connection.Connected());
}

} // namespace
