/*
 * Exercises the Firebird layer against a real database that each FbEmbedded test creates afresh in
 * a temporary folder. It covers column-to-field type mapping, parameters bound by name and by
 * declared type, stored procedures, side-by-side and read-only transactions, and server errors. It
 * also covers editable datasets whose posts are refused, cursors and statements that outlive their
 * transaction or attachment, long selects fetched ahead on a thread, byte-exact raw data, and
 * texts across Windows-1252, ISO8859_1 and UTF-8. A few tests need no database: loading a missing
 * client library, login parameters and conversion of scaled integers to BCD. Queries go through
 * TFbQuery, TFbDataSet or TFbEditDataSet over the fixture's one TFbDatabase and TFbTransaction.
 */
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbDataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbScript.h"
#include "platform/firebird/FbStoredProc.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/CNumberFormat.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include "FbTestSupport.h"
#include "MachineLocale.h"

#include <QTemporaryDir>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

// A fresh ISO8859_1 database in a temporary folder, with one table of every
// column type the program reads and a procedure that hands out ids.
class FbEmbedded : public ::testing::Test {
protected:
    void SetUp() override
    {
        FbTestUseWritableLockFolder();
        ASSERT_TRUE(dir.isValid());
        db.DatabaseName = dir.filePath(QStringLiteral("t.fdb"));
        db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // The database is created fresh for each test, so no test sees another's rows or objects.
        db.CreateDatabase();
        tr.Database = &db;
        // SET TERM switches the statement end to ^, so procedure bodies that contain semicolons
        // reach the server whole. The final COMMIT makes the schema visible to later transactions.
        runScript(QStringLiteral(
            "CREATE TABLE TIPOS (S SMALLINT, I INTEGER, B BIGINT, N NUMERIC(15,2), D DECIMAL(9,4),"
            " F FLOAT, DP DOUBLE PRECISION, C CHAR(5), V VARCHAR(30), M BLOB SUB_TYPE 1,"
            " FE DATE, HO TIME, TS TIMESTAMP);\n"
            "CREATE GENERATOR ID_CATALOGOS;\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE GEN_CATALOGO_ID RETURNS (CATALOGO_ID INTEGER) AS\n"
            "BEGIN CATALOGO_ID = GEN_ID(ID_CATALOGOS, 1); END^\n"
            "CREATE PROCEDURE DOBLE (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = :X * 2; END^\n"
            "SET TERM ; ^\n"
            "COMMIT;\n"));
    }
    // Runs a script in tr and commits.
    void runScript(const QString &text)
    {
        TFbScript s;
        s.Database = &db;
        s.Transaction = &tr;
        s.Script = text;
        s.ExecuteScript();
        tr.Commit();
    }

    QTemporaryDir dir;
    TFbDatabase db;
    TFbTransaction tr;
};

} // namespace

TEST_F(FbEmbedded, ColumnTypesMapToFieldTypes)
{
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT * FROM TIPOS"));
    q.ExecQuery();
    // NUMERIC and DECIMAL both read as ftBCD, FLOAT and DOUBLE PRECISION both as ftFloat, and CHAR
    // and VARCHAR as ftString. A text blob reads as ftMemo and TIMESTAMP as ftDateTime.
    const std::pair<const char *, TFieldType> expected[] = {
        {"S", ftSmallint}, {"I", ftInteger}, {"B", ftLargeint}, {"N", ftBCD}, {"D", ftBCD},
        {"F", ftFloat}, {"DP", ftFloat}, {"C", ftString}, {"V", ftString}, {"M", ftMemo},
        {"FE", ftDate}, {"HO", ftTime}, {"TS", ftDateTime},
    };
    ASSERT_EQ(q.FieldCount(), int(std::size(expected)));
    for (int i = 0; i < q.FieldCount(); ++i) {
        EXPECT_EQ(q.Column(i).Name, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(q.Column(i).FieldType, expected[i].second) << expected[i].first;
    }
    // FieldIndex finds names regardless of case. Size is the declared length for VARCHAR(30) but
    // the number of decimals, 2, for NUMERIC(15,2).
    EXPECT_EQ(q.Column(q.FieldIndex(QStringLiteral("v"))).Size, 30);
    EXPECT_EQ(q.Column(q.FieldIndex(QStringLiteral("N"))).Size, 2);
    // The table is still empty, so the select yields no row.
    EXPECT_FALSE(q.Next());
}

TEST_F(FbEmbedded, ValuesRoundTripThroughNamedParameters)
{
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO TIPOS (S, I, B, N, DP, C, V, M, FE, HO, TS) "
                              "VALUES (:S, :I, :B, :N, :DP, :C, :V, :M, :FE, :HO, :TS)"));
    ins.Params.ByName(QStringLiteral("s")).SetAsInteger(-7);
    ins.Params.ByName(QStringLiteral("I")).SetAsInteger(123456);
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so it must travel as a
    // true 64-bit integer.
    ins.Params.ByName(QStringLiteral("B")).SetAsInt64(9007199254740993LL);
    // A decimal sent as text comes back exact. It is read as an unscaled integer plus the column's
    // scale, then formatted by FbScaledToString.
    ins.Params.ByName(QStringLiteral("N")).SetAsString(QStringLiteral("-1234.56"));
    ins.Params.ByName(QStringLiteral("DP")).SetAsFloat(2.5);
    ins.Params.ByName(QStringLiteral("C")).SetAsString(QStringLiteral("Ñu"));
    ins.Params.ByName(QStringLiteral("V")).SetAsString(QStringLiteral("Cañón"));
    ins.Params.ByName(QStringLiteral("M")).SetAsString(QStringLiteral("Ñandú S.A.\nlínea 2"));
    ins.Params.ByName(QStringLiteral("FE")).SetAsDate(QDate(2024, 1, 13));
    ins.Params.ByName(QStringLiteral("HO")).SetAsTime(QTime(13, 45, 30, 250));
    ins.Params.ByName(QStringLiteral("TS")).SetAsDateTimeFromDays(45304.5); // 2024-01-13 12:00
    ins.ExecQuery();
    tr.Commit();

    TFbQuery q(&db, &tr);
    // D is never written, so its value reads as an invalid QVariant, which is how NULL comes back.
    q.SetSQL(QStringLiteral("SELECT S, I, B, N, DP, C, V, M, FE, HO, TS, D FROM TIPOS WHERE V = :V AND FE = :FE"));
    q.Params.ByName(QStringLiteral("V")).SetAsString(QStringLiteral("Cañón"));
    q.Params.ByName(QStringLiteral("FE")).SetAsDate(QDate(2024, 1, 13));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), -7);
    EXPECT_EQ(q.Value(1).toInt(), 123456);
    EXPECT_EQ(q.Value(2).toLongLong(), 9007199254740993LL);
    EXPECT_EQ(FbScaledToString(q.Value(3).toLongLong(), q.Column(3).Scale), QStringLiteral("-1234.56"));
    EXPECT_DOUBLE_EQ(q.Value(4).toDouble(), 2.5);
    EXPECT_EQ(q.Value(5).toString(), QStringLiteral("Ñu"));
    EXPECT_EQ(q.Value(6).toString(), QStringLiteral("Cañón"));
    EXPECT_EQ(q.Value(7).toString(), QStringLiteral("Ñandú S.A.\nlínea 2"));
    EXPECT_EQ(q.Value(8).toDate(), QDate(2024, 1, 13));
    EXPECT_EQ(q.Value(9).toTime(), QTime(13, 45, 30, 250));
    // Timestamps come back as a UTC QDateTime, so no time-zone shift changes the 12:00.
    EXPECT_EQ(q.Value(10).toDateTime(), QDateTime(QDate(2024, 1, 13), QTime(12, 0), Qt::UTC));
    EXPECT_FALSE(q.Value(11).isValid()); // NULL
    EXPECT_FALSE(q.Next());
    q.Close();

    // The text is stored in the database's own character set, one byte per letter.
    q.SetSQL(QStringLiteral("SELECT OCTET_LENGTH(V) FROM TIPOS"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 5);
}

TEST_F(FbEmbedded, OneNameAtSeveralPlacesAndDatesBoundAsDates)
{
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT CAST(:D AS DATE), CAST(:N AS INTEGER) + CAST(:N AS INTEGER), CAST(CAST(:D AS DATE) AS VARCHAR(20)) FROM RDB$DATABASE"));
    // D and N each appear twice but count as one parameter each, and one value fills every place a
    // name appears.
    EXPECT_EQ(q.Params.Count(), 2);
    // Day first would be refused as text; as a date it is the 13th of January.
    q.Params.ByName(QStringLiteral("d")).SetAsDate(QDate(2024, 1, 13));
    q.Params.ByName(QStringLiteral("N")).SetAsInteger(21);
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toDate(), QDate(2024, 1, 13));
    // Each place N appears takes the same 21, so the sum is 42.
    EXPECT_EQ(q.Value(1).toLongLong(), 42);
    // Cast to text, the date reads year first, showing that the server holds 13 January.
    EXPECT_EQ(q.Value(2).toString(), QStringLiteral("2024-01-13"));
}

TEST_F(FbEmbedded, StoredProceduresReturnTheirOutputs)
{
    TFbStoredProc sp(&db, &tr);
    sp.StoredProcName = QStringLiteral("GEN_CATALOGO_ID");
    sp.ExecProc();
    // Each ExecProc runs the procedure again, so the generator behind it moves on by one.
    const int first = sp.FieldByName(QStringLiteral("CATALOGO_ID")).toInt();
    sp.ExecProc();
    EXPECT_EQ(sp.FieldByName(QStringLiteral("CATALOGO_ID")).toInt(), first + 1);

    TFbStoredProc doble(&db, &tr);
    // A procedure name given in lower case still runs DOBLE.
    doble.StoredProcName = QStringLiteral("doble");
    doble.Params().ByName(QStringLiteral("X")).SetAsInteger(21);
    doble.ExecProc();
    EXPECT_EQ(doble.FieldByName(QStringLiteral("Y")).toInt(), 42);
}

TEST_F(FbEmbedded, SeveralTransactionsOnOneConnection)
{
    // Two transactions share one attachment. An insert in t1 stays invisible to t2 until t1
    // commits.
    TFbTransaction t1(&db), t2(&db);
    t1.StartTransaction();
    t2.StartTransaction();
    TFbQuery a(&db, &t1);
    a.SetSQL(QStringLiteral("INSERT INTO TIPOS (I) VALUES (1)"));
    a.ExecQuery();
    TFbQuery b(&db, &t2);
    b.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TIPOS"));
    b.ExecQuery();
    ASSERT_TRUE(b.Next());
    EXPECT_EQ(b.Value(0).toLongLong(), 0); // not committed yet
    b.Close();
    t1.Commit();
    t2.Commit();
    // t2 is committed and started again, so its new count runs after t1's commit and sees the row.
    t2.StartTransaction();
    b.ExecQuery();
    ASSERT_TRUE(b.Next());
    EXPECT_EQ(b.Value(0).toLongLong(), 1);
    b.Close();
    db.Close(); // rolls back t2
    EXPECT_FALSE(t2.Active());
}

TEST_F(FbEmbedded, AReadOnlyTransactionWritesInNoWay)
{
    TFbScript s;
    s.Database = &db;
    s.Transaction = &tr;
    s.Script = QStringLiteral("INSERT INTO TIPOS (I) VALUES (1);\n"
                              "SET TERM ^ ;\n"
                              "CREATE PROCEDURE BORRA RETURNS (N INTEGER) AS BEGIN DELETE FROM TIPOS; N = 1; SUSPEND; END^\n"
                              "CREATE PROCEDURE BORRA_APARTE RETURNS (N INTEGER) AS BEGIN\n"
                              "  IN AUTONOMOUS TRANSACTION DO DELETE FROM TIPOS; N = 1; SUSPEND; END^\n"
                              "SET TERM ; ^\n"
                              "COMMIT;\n");
    s.ExecuteScript();
    tr.Commit();
    // Autonomous transactions, and the statements they run, inherit the read-only mode.
    const char *writes[] = {
        "DELETE FROM TIPOS",
        "SELECT N FROM BORRA",
        "SELECT N FROM BORRA_APARTE",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN EXECUTE STATEMENT 'DELETE FROM TIPOS' "
        "WITH AUTONOMOUS TRANSACTION; N = 1; SUSPEND; END",
        "EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO UPDATE TIPOS SET I = 2; END",
    };
    TFbTransaction readOnly(&db);
    // ReadOnly is set before any start, so each StartTransaction below opens a read-only
    // transaction.
    readOnly.ReadOnly = true;
    // Each write is tried in a fresh read-only transaction and rolled back, so one attempt leaves
    // nothing for the next.
    for (const char *sql : writes) {
        readOnly.StartTransaction();
        TFbQuery q(&db, &readOnly);
        q.SetSQL(QString::fromLatin1(sql));
        try {
            q.ExecQuery();
            // Fetching every row makes the selectable procedures and blocks run their bodies up to
            // SUSPEND, not only start.
            while (q.Next()) {
            }
            ADD_FAILURE() << "written: " << sql;
        } catch (const EFbError &e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("read-only transaction"))) << e.Message.toStdString();
        }
        readOnly.Rollback();
    }
    // Only the row the script inserted remains: a count of 1 with MAX(I) of 1.
    tr.StartTransaction();
    TFbQuery count(&db, &tr);
    count.SetSQL(QStringLiteral("SELECT COUNT(*), MAX(I) FROM TIPOS"));
    count.ExecQuery();
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Value(0).toLongLong(), 1);
    EXPECT_EQ(count.Value(1).toLongLong(), 1);
}

TEST_F(FbEmbedded, ServerErrorTextsArePassedOnWhole)
{
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT NADA FROM NO_EXISTE"));
    try {
        q.ExecQuery();
        FAIL() << "no error";
    } catch (const EFbError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Table unknown"))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("NO_EXISTE"))) << e.Message.toStdString();
        // SqlCode carries the server's SQLCODE, here -204 for the unknown table.
        EXPECT_EQ(e.SqlCode, -204);
    }
}

// A row the database refuses stays in edit, as typed: without a hook its
// error is raised; with one, the hook tells it and the post is abandoned.
TEST_F(FbEmbedded, ARefusedRowStaysInEditToldByItsHook)
{
    TFbEditDataSet rows(&db, &tr);
    // Rows come from the select, and appended rows are written with InsertSQL when posted.
    rows.SetSelectSQL(QStringLiteral("SELECT I, V FROM TIPOS"));
    rows.InsertSQL = QStringLiteral("INSERT INTO TIPOS (I, V) VALUES (:I, :V)");
    rows.Open();
    rows.Append();
    rows.SetValue(QStringLiteral("I"), 7);
    rows.SetValue(QStringLiteral("V"), QString(31, u'x')); // one more than the column holds
    // Without OnPostError the server's refusal is thrown, and the row stays in dsInsert with its
    // typed values.
    EXPECT_THROW(rows.Post(), EFbError);
    EXPECT_EQ(rows.State(), dsInsert);

    QStringList told;
    rows.OnPostError = [&told](TFbEditDataSet &ds, const EFbError &e) {
        told << ds.AsString(QStringLiteral("I")) + QLatin1Char(' ') + e.Message;
    };
    EXPECT_FALSE(rows.Post());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("7 "))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("truncation"))) << told[0].toStdString();
    EXPECT_EQ(rows.State(), dsInsert);
    // The refused row never joined the dataset, so RecordCount stays 0.
    EXPECT_EQ(rows.RecordCount(), 0);

    // Once V fits the column, posting again succeeds and the hook is not called.
    rows.SetValue(QStringLiteral("V"), QString(30, u'x'));
    EXPECT_TRUE(rows.Post());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(rows.RecordCount(), 1);
    TFbQuery count(&db, &tr);
    count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TIPOS"));
    count.ExecQuery();
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Value(0).toLongLong(), 1) << "the refused statement left nothing behind";
}

TEST(FbClientLoad, MissingLibraryNamesFbclient)
{
    // The library name stays set for the whole process, so the last line puts it back for the
    // tests that follow.
    FbClient::SetLibraryName(QStringLiteral("libfbclient-missing.so.2"));
    TFbDatabase db;
    db.DatabaseName = QStringLiteral("/tmp/none.fdb");
    try {
        db.Open();
        FAIL() << "opened without a client library";
    } catch (const EFbError &e) {
        // The error names the library that could not be loaded.
        EXPECT_TRUE(e.Message.contains(QStringLiteral("load library fbclient"))) << e.Message.toStdString();
    }
    FbClient::SetLibraryName(QStringLiteral("libfbclient.so.2"));
}

TEST(FbDatabaseLogin, RoleForEveryUserButSysdba)
{
    // The role is left out for SYSDBA whatever the case of the name, so sysdba in lower case gets
    // none.
    EXPECT_EQ(TFbDatabase::LoginParams(QStringLiteral("sysdba"), QStringLiteral("k")),
              (QStringList{QStringLiteral("user_name=sysdba"), QStringLiteral("password=k")}));
    EXPECT_EQ(TFbDatabase::LoginParams(QStringLiteral("ANA"), QStringLiteral("k")),
              (QStringList{QStringLiteral("user_name=ANA"), QStringLiteral("password=k"),
                           QStringLiteral("sql_role_name=USUARIO_MICROSIP")}));
}

TEST_F(FbEmbedded, DataSetFieldsAndValues)
{
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO TIPOS (S, I, B, N, DP, V, M, FE, HO, TS) VALUES (:S, :I, :B, :N, :DP, :V, :M, :FE, :HO, :TS)"));
    // Each Variant carries its own type (smallint, 64-bit, BCD or TDateTime), and SetValue binds
    // the parameter by that type.
    const Variant values[] = {Variant::FromSmallint(3), Variant(70000), Variant::FromInt64(5000000000LL),
                              Variant(StrToBcd(QStringLiteral("12.34"))), Variant(0.5), Variant(QStringLiteral("Cañón")),
                              Variant(QStringLiteral("Ñandú")), Variant::FromDateTime(EncodeDate(2024, 1, 13)),
                              Variant::FromDateTime(EncodeTime(8, 30, 0, 0)),
                              Variant::FromDateTime(EncodeDate(2024, 1, 13) + EncodeTime(8, 30, 0, 0))};
    const char *names[] = {"S", "I", "B", "N", "DP", "V", "M", "FE", "HO", "TS"};
    for (int i = 0; i < 10; ++i)
        ins.Params.ByName(QString::fromLatin1(names[i])).SetValue(values[i]);
    ins.ExecQuery();
    // The second insert reuses every value except V, which becomes null.
    ins.Params.ByName(QStringLiteral("V")).SetValue(Variant::Null());
    ins.ExecQuery();

    TFbDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    // NULLS LAST puts the row with a null V second.
    ds.SetSelectSQL(QStringLiteral("SELECT S, I, B, N, DP, V, M, FE, HO, TS FROM TIPOS WHERE FE = :FE ORDER BY V NULLS LAST"));
    ds.ParamByName(QStringLiteral("FE")).SetAsDate(QDate(2024, 1, 13));
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 10);
    const TFieldType types[] = {ftSmallint, ftInteger, ftLargeint, ftBCD, ftFloat, ftString, ftMemo, ftDate, ftTime, ftDateTime};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ds.Fields(i)->DataType(), types[i]) << names[i];
    // A VARCHAR(30) field has the declared length as its Size.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("v"))->Size(), 30);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("S"))->AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("B"))->AsLargeInt(), 5000000000LL);
    EXPECT_EQ(BcdToStrDot(ds.FieldByName(QStringLiteral("N"))->AsBCD()), QStringLiteral("12.34"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("Cañón"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("Ñandú"));
    EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("FE"))->AsDateTime(), EncodeDate(2024, 1, 13));
    // Times and timestamps are compared within 1e-9 of a day, about 0.09 ms, rather than exactly.
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("HO"))->AsDateTime(), EncodeTime(8, 30, 0, 0), 1e-9);
    EXPECT_NEAR(ds.FieldByName(QStringLiteral("TS"))->AsDateTime(), EncodeDate(2024, 1, 13) + EncodeTime(8, 30, 0, 0), 1e-9);
    ds.Next();
    EXPECT_FALSE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("V"))->IsNull());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    ds.First(); // runs the select again
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("Cañón"));
    ds.Close();
}

TEST_F(FbEmbedded, ColumnsThatShareANameReadAsFieldsOfTheirOwn)
{
    // VENTAS joins two tables that each have a NOMBRE column, so the select yields two result
    // columns with the same name.
    runScript(QStringLiteral(
        "CREATE TABLE CLIENTES (ID INTEGER, NOMBRE VARCHAR(20));\n"
        "CREATE TABLE VENDEDORES (ID INTEGER, NOMBRE VARCHAR(20));\n"
        "CREATE TABLE VENTAS (ID INTEGER, CLIENTE INTEGER, VENDEDOR INTEGER, IMPORTE NUMERIC(15,2));\n"
        "COMMIT;\n"
        "INSERT INTO CLIENTES VALUES (1, 'Ana');\n"
        "INSERT INTO CLIENTES VALUES (2, 'Beto');\n"
        "INSERT INTO VENDEDORES VALUES (1, 'Luis');\n"
        "INSERT INTO VENDEDORES VALUES (2, 'Marta');\n"
        "INSERT INTO VENTAS VALUES (1, 1, 2, 10);\n"
        "INSERT INTO VENTAS VALUES (2, 2, 1, 25);\n"
        "COMMIT;\n"));
    const QString joins = QStringLiteral(" FROM VENTAS T JOIN CLIENTES C ON C.ID = T.CLIENTE"
                                         " JOIN VENDEDORES V ON V.ID = T.VENDEDOR ORDER BY T.ID");
    // What the database holds, column by column, each asked for alone.
    auto column = [&](const QString &expression) {
        TFbQuery q(&db, &tr);
        q.SetSQL(QStringLiteral("SELECT ") + expression + joins);
        q.ExecQuery();
        QStringList values;
        while (q.Next())
            values << q.Value(0).toString();
        return values;
    };
    const struct {
        QString sql;
        QStringList names;
        std::vector<QStringList> values; // by field
    } cases[] = {
        {QStringLiteral("SELECT C.NOMBRE, V.NOMBRE, T.IMPORTE") + joins,
         {"NOMBRE", "NOMBRE_1", "IMPORTE"},
         {column(QStringLiteral("C.NOMBRE")), column(QStringLiteral("V.NOMBRE")), {"10", "25"}}},
        {QStringLiteral("SELECT SUM(IMPORTE), SUM(IMPORTE * 100) FROM VENTAS"), {"SUM", "SUM_1"}, {{"35"}, {"3500"}}},
    };
    // Sale 1's seller has ID 2, so V.NOMBRE in sale order reverses the order in which VENDEDORES
    // was filled. A field that read the other table's NOMBRE would therefore show up.
    ASSERT_EQ(cases[0].values[1], QStringList({"Marta", "Luis"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        TFbDataSet ds;
        ds.SetDatabase(&db);
        ds.SetTransaction(&tr);
        ds.SetSelectSQL(c.sql);
        // Every open names the fields alike, and each reads its own column.
        for (int open = 0; open < 2; ++open) {
            ds.Open();
            ASSERT_EQ(ds.FieldNames(), c.names);
            std::vector<QStringList> read(size_t(c.names.size()));
            for (; !ds.Eof(); ds.Next())
                for (qsizetype f = 0; f < c.names.size(); ++f) {
                    const TField *field = ds.FieldByName(c.names[f]);
                    // Texts are compared as strings and numbers go through AsFloat, so NUMERIC 10
                    // reads as "10" and SUM 35 as "35".
                    read[size_t(f)] << (field->DataType() == ftString ? field->AsString() : QString::number(field->AsFloat()));
                }
            EXPECT_EQ(read, c.values);
            ds.Close();
        }
    }
}

TEST_F(FbEmbedded, LongTextsGoIntoTextBlobs)
{
    QString text;
    // 9000 pieces such as "Año 8999; " give a text far past 32767 UTF-8 bytes, long enough that it
    // must go in as a text blob.
    for (int i = 0; i < 9000; ++i)
        text += QStringLiteral("Año %1; ").arg(i);
    ASSERT_GT(text.toUtf8().size(), 32767);
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO TIPOS (I, M) VALUES (1, :M)"));
    ins.Params.ByName(QStringLiteral("M")).SetAsString(text);
    ins.ExecQuery();
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT M, OCTET_LENGTH(M) FROM TIPOS WHERE I = 1"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toString(), text);
    EXPECT_EQ(q.Value(1).toLongLong(), text.size()); // one byte a letter in the database
    TFbQuery tooLong(&db, &tr);
    tooLong.SetSQL(QStringLiteral("INSERT INTO TIPOS (V) VALUES (:V)"));
    tooLong.Params.ByName(QStringLiteral("V")).SetAsString(text);
    // The same text into VARCHAR(30) must fail rather than be cut short.
    EXPECT_THROW(tooLong.ExecQuery(), EFbError);
}

TEST_F(FbEmbedded, ClosingAfterTheTransactionEndedIsQuiet)
{
    TFbDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQL(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"));
    ds.Open();
    EXPECT_FALSE(ds.Eof());
    // Rollback ends the transaction under the open cursor, and Close afterwards must not throw.
    tr.Rollback();
    EXPECT_NO_THROW(ds.Close());
    ds.Open();
    // Closing the attachment ends the cursor too, and Close is again quiet.
    db.Close();
    EXPECT_NO_THROW(ds.Close());
}

// The client library frees a cursor when its transaction ends, and a
// statement when its attachment does; other cursors and statements then
// take their memory. A cursor left open over a commit or a rollback (on a
// long select, with its rows being fetched ahead on a thread), and a
// statement left prepared over a detach, are let go quietly later without
// touching the cursor that took their place, the last row staying
// readable, and the statement runs again once attached.
TEST_F(FbEmbedded, CursorsAndStatementsOutliveTheirTransactionAndAttachment)
{
    TFbQuery fill(&db, &tr);
    fill.ParamCheck = false;
    fill.SetSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 9000) DO BEGIN I = I + 1;"
                               " INSERT INTO TIPOS (I) VALUES (:I); END END"));
    fill.ExecQuery();
    tr.Commit();
    TFbQuery other(&db, &tr);
    // Opening other right after q's cursor or statement is freed lets it take the freed memory,
    // which q's later Close must not disturb.
    auto openOther = [&] {
        other.SetSQL(QStringLiteral("SELECT I FROM TIPOS ORDER BY I"));
        other.ExecQuery();
        ASSERT_TRUE(other.Next());
    };
    // Commit and rollback are each tried after 1 row and after 6000 rows. The larger count is a
    // long select whose rows are fetched ahead on a thread.
    for (const bool commit : {true, false})
        for (const int rows : {1, 6000}) {
            SCOPED_TRACE(testing::Message() << commit << " " << rows);
            TFbQuery q(&db, &tr);
            q.SetSQL(QStringLiteral("SELECT I FROM TIPOS ORDER BY I"));
            q.ExecQuery();
            for (int i = 0; i < rows; ++i)
                ASSERT_TRUE(q.Next());
            // Ending the transaction frees q's cursor in the client library, and openOther then
            // makes a new cursor.
            commit ? tr.Commit() : tr.Rollback();
            openOther();
            // The row read before the end stays readable.
            EXPECT_EQ(q.Value(0).toInt(), rows);
            // The next fetch fails. Close must then let q go without touching other's cursor,
            // which still moves on to row 2.
            EXPECT_THROW(q.Next(), EFbError);
            EXPECT_NO_THROW(q.Close());
            // After Close, Next returns false instead of throwing.
            EXPECT_FALSE(q.Next());
            ASSERT_TRUE(other.Next());
            EXPECT_EQ(other.Value(0).toInt(), 2);
            other.Close();
            tr.Commit();
        }

    TFbQuery kept(&db, &tr);
    kept.SetSQL(QStringLiteral("SELECT COUNT(*) FROM TIPOS"));
    kept.ExecQuery();
    ASSERT_TRUE(kept.Next());
    // Detaching frees kept's prepared statement. After attaching again, the old value is still
    // readable and ExecQuery runs the statement anew.
    db.Close();
    db.Open();
    openOther();
    // The 9000 rows are those the block inserted.
    EXPECT_EQ(kept.Value(0).toInt(), 9000);
    kept.ExecQuery();
    ASSERT_TRUE(kept.Next());
    EXPECT_EQ(kept.Value(0).toInt(), 9000);
    tr.Commit();
}

TEST_F(FbEmbedded, DayFirstTextsForDatesAreReadAsTheDatesTheyMean)
{
    // Day-first texts are read day first: 01/02/2024 is 1 February, not 2 January, and 01/01/1000
    // keeps its year.
    const std::pair<const char *, QDate> cases[] = {
        {"13/01/2024", QDate(2024, 1, 13)},
        {"01/02/2024", QDate(2024, 2, 1)},
        {"01/01/1000", QDate(1000, 1, 1)},
        {"2024-01-13", QDate(2024, 1, 13)}, // left to the server, which reads it right
    };
    TFbQuery q(&db, &tr);
    // D is cast both to DATE and to TIMESTAMP, and both must give the same day.
    q.SetSQL(QStringLiteral("SELECT CAST(:D AS DATE), CAST(:D AS TIMESTAMP) FROM RDB$DATABASE"));
    for (const auto &[text, date] : cases) {
        q.Params.ByName(QStringLiteral("D")).SetAsString(QString::fromLatin1(text));
        q.ExecQuery();
        ASSERT_TRUE(q.Next()) << text;
        EXPECT_EQ(q.Value(0).toDate(), date) << text;
        EXPECT_EQ(q.Value(1).toDateTime().date(), date) << text;
        q.Close();
    }
}

// A parameter given a type stands where a bare one meets nothing that types
// it (SELECT :X, :X * 2, 'a' || :X) and keeps the digits given; a change of
// type prepares the text again, and a new text starts untyped. Where the
// grammar takes a bare parameter only (OFFSET), it stays bare.
TEST_F(FbEmbedded, ATypedParameterStandsWhereNothingElseTypesIt)
{
    EXPECT_EQ(db.DefaultCharacterSet(), QStringLiteral("ISO8859_1"));
    const QString sql = QStringLiteral("SELECT :X * 2, 'a' || :X, -:X FROM RDB$DATABASE");
    TFbQuery q(&db, &tr);
    q.SetSQL(sql);
    TFbParam &x = q.Params.ByName(QStringLiteral("X"));
    x.SetAsString(QStringLiteral("2.5"));
    EXPECT_THROW(q.ExecQuery(), EFbError); // Data type unknown
    auto row = [&q] {
        q.ExecQuery();
        EXPECT_TRUE(q.Next());
        const QStringList values{FbScaledToString(q.Value(0).toLongLong(), q.Column(0).Scale), q.Value(1).toString(),
                                 FbScaledToString(q.Value(2).toLongLong(), q.Column(2).Scale)};
        q.Close();
        return values;
    };
    // Declared as NUMERIC(18,1), X doubles 2.5 to 5.0 with one decimal, and the concatenation and
    // negation read it as 2.5.
    x.ServerType = QStringLiteral("NUMERIC(18,1)");
    EXPECT_EQ(row(), (QStringList{"5.0", "a2.5", "-2.5"}));
    // Changing the type prepares the text again. With two decimals, 2.25 doubles to 4.50.
    x.ServerType = QStringLiteral("NUMERIC(18,2)");
    x.SetAsString(QStringLiteral("2.25"));
    EXPECT_EQ(row(), (QStringList{"4.50", "a2.25", "-2.25"}));
    // Setting the SQL again drops the declared type but keeps the value 2.25, so the bare
    // parameter fails to prepare once more.
    q.SetSQL(sql);
    EXPECT_EQ(q.Params.ByName(QStringLiteral("X")).Value.toString(), QStringLiteral("2.25"));
    EXPECT_THROW(q.ExecQuery(), EFbError);

    q.SetSQL(QStringLiteral("SELECT R FROM (SELECT 1 AS R FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE) "
                            "ORDER BY R OFFSET :N ROWS"));
    q.Params.ByName(QStringLiteral("N")).SetAsString(QStringLiteral("1"));
    // OFFSET takes only a bare parameter, so the declared type is not applied. Skipping 1 of the
    // rows 1 and 2 leaves 2.
    q.Params.ByName(QStringLiteral("N")).ServerType = QStringLiteral("NUMERIC(18,0)");
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 2);
    EXPECT_FALSE(q.Next());
}

// The engine runs inside the program's process and writes a double turned
// into a text in the C library's number format: on a Spanish desktop with a
// comma, unless the process keeps C's, as the program does.
TEST_F(FbEmbedded, ADoubleIsWrittenWithAPointOnASpanishDesktop)
{
    // Each call prepares and runs the cast anew, so it picks up the number format the process has
    // at that moment.
    const auto written = [this] {
        TFbQuery q(&db, &tr);
        q.SetSQL(QStringLiteral("SELECT CAST(1.5e0 AS VARCHAR(30)) FROM RDB$DATABASE"));
        q.ExecQuery();
        EXPECT_TRUE(q.Next());
        return q.Value(0).toString();
    };
    const TMachineLocale spain(QStringLiteral("es_ES.UTF-8"));
    ASSERT_TRUE(spain.Valid()) << "localedef";
    // Under the Spanish locale the engine writes the decimal with a comma.
    EXPECT_EQ(written(), QStringLiteral("1,500000000000000")) << "the desktop's format, taken";
    // After KeepCNumberFormat the same cast writes a point, even while the Spanish locale is still
    // alive.
    KeepCNumberFormat();
    EXPECT_EQ(written(), QStringLiteral("1.500000000000000"));
}

TEST(FbScaledToBcd, AsTheTextOfTheValueReads)
{
    // Each expected BCD is parsed from FbScaledToString's text. The cases include the qint64
    // minimum, the maximum at scale -6, eighteen nines at scale -18, and trailing zeros such as
    // 1000000 at -5, which reads 10.00000.
    const std::pair<qint64, int> cases[] = {
        {0, -2}, {5, -2}, {-5, -2}, {100, -2}, {-100, -2}, {123456, -2}, {120, -3}, {5, -4}, {-1, -18},
        {999999999999999999LL, -18}, {std::numeric_limits<qint64>::min(), -2}, {std::numeric_limits<qint64>::max(), -6},
        {1000000, -5}, {-70, -1},
    };
    for (const auto &[unscaled, scale] : cases) {
        const TBcd expected = StrToBcd(FbScaledToString(unscaled, scale));
        const TBcd got = FbScaledToBcd(unscaled, scale);
        // Compared as hex, byte for byte, so a difference in precision or sign bytes shows even
        // where the numbers are equal.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&got), sizeof got).toHex(),
                  QByteArray(reinterpret_cast<const char *>(&expected), sizeof expected).toHex())
            << unscaled << " " << scale;
    }
}

// GetData reads the fetched bytes itself; it gives what the values say.
TEST_F(FbEmbedded, RawDataAgreesWithTheValues)
{
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO TIPOS (S, I, B, N, D, F, DP, C, V, FE, HO, TS) "
                              "VALUES (:S, :I, :B, :N, :D, :F, :DP, :C, :V, :FE, :HO, :TS)"));
    const struct {
        const char *n, *d, *c, *v;
        int year;
        double f, dp;
    } rows[] = {{"12.30", "-0.0005", "ab", "plain text", 2024, 0.1, 0.1},
                {"-0.07", "1.0000", "Ñu", "Cañón", 1850, -2.5, -2.5e-300},
                {"0", "-99999.9999", "", "", 1, 1e30, 1e300}};
    for (const auto &r : rows) {
        ins.Params.ByName(QStringLiteral("S")).SetAsInteger(-r.year % 30000);
        ins.Params.ByName(QStringLiteral("I")).SetAsInteger(-r.year * 1000);
        ins.Params.ByName(QStringLiteral("B")).SetAsInt64(qint64(r.year) << 40);
        ins.Params.ByName(QStringLiteral("N")).SetAsString(QString::fromLatin1(r.n));
        ins.Params.ByName(QStringLiteral("D")).SetAsString(QString::fromLatin1(r.d));
        ins.Params.ByName(QStringLiteral("F")).SetAsFloat(r.f);
        ins.Params.ByName(QStringLiteral("DP")).SetAsFloat(r.dp);
        ins.Params.ByName(QStringLiteral("C")).SetAsString(QString::fromUtf8(r.c));
        ins.Params.ByName(QStringLiteral("V")).SetAsString(QString::fromUtf8(r.v));
        ins.Params.ByName(QStringLiteral("FE")).SetAsDate(QDate(r.year, 2, 28));
        ins.Params.ByName(QStringLiteral("HO")).SetAsTime(QTime(23, 59, 59, 999));
        ins.Params.ByName(QStringLiteral("TS")).SetAsDateTime(QDateTime(QDate(r.year, 3, 1), QTime(6, 7, 8, 9), Qt::UTC));
        ins.ExecQuery();
    }
    TFbQuery nulls(&db, &tr);
    nulls.SetSQL(QStringLiteral("INSERT INTO TIPOS (S) VALUES (NULL)"));
    // A row with only S set fills every other field with null.
    nulls.ExecQuery();

    TFbDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQL(QStringLiteral("SELECT S, I, B, N, D, F, DP, C, V, FE, HO, TS FROM TIPOS"));
    ds.Open();
    int rowsRead = 0;
    for (; !ds.Eof(); ds.Next(), ++rowsRead)
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField *f = ds.Fields(i);
            // The buffer is one byte longer than DataSize and filled with 0x5a, so any write past
            // the field's size shows in the comparison.
            QByteArray raw(f->DataSize() + 1, '\x5a');
            const bool got = f->GetData(raw.data());
            const Variant v = f->Value();
            // GetData returns true just when the value is not null.
            ASSERT_EQ(got, !v.IsNull()) << f->FieldName().toStdString();
            if (!got)
                continue;
            QByteArray expected(raw.size(), '\x5a');
            // The expected bytes are the value in its engine form, copied into a buffer filled the
            // same way.
            auto put = [&](auto x) { std::memcpy(expected.data(), &x, sizeof x); };
            switch (f->DataType()) {
            case ftSmallint: put(qint16(v.AsInteger())); break;
            case ftInteger: put(qint32(v.AsInteger())); break;
            case ftLargeint: put(v.AsInt64()); break;
            case ftBCD: put(v.AsBcd()); break;
            case ftFloat: put(v.AsDouble()); break;
            case ftDate: put(DateTimeToRawDate(v.AsDateTime())); break;
            case ftTime: put(DateTimeToRawTime(v.AsDateTime())); break;
            case ftDateTime: put(DateTimeToRawDateTime(v.AsDateTime())); break;
            // A string is its ANSI bytes followed by a zero, and the rest of the buffer keeps the
            // filler.
            case ftString: {
                const QByteArray s = v.AsAnsiString();
                std::memcpy(expected.data(), s.constData(), size_t(s.size()));
                expected[s.size()] = 0;
                break;
            }
            default: FAIL() << f->FieldName().toStdString();
            }
            EXPECT_EQ(raw.toHex(), expected.toHex()) << f->FieldName().toStdString() << " row " << rowsRead;
        }
    // Three inserted rows plus the row of nulls.
    EXPECT_EQ(rowsRead, 4);
}

// A value sent back as the server gave it (ServerValue) finds its own row,
// and no other: times and time stamps to the 1/10,000 of a second the server
// keeps, texts of character set NONE in whatever bytes their clients wrote
// (Windows-1252 or UTF-8), CHARs without their padding, and texts of a
// character set of their own.
TEST_F(FbEmbedded, AValueSentBackAsTheServerGaveItFindsItsOwnRow)
{
    runScript(QString::fromUtf8(
        "CREATE TABLE MARCAS (ID INTEGER, HO TIME, TS TIMESTAMP, NV VARCHAR(20) CHARACTER SET NONE,"
        " NC CHAR(8) CHARACTER SET NONE, ISO VARCHAR(20));\n"
        "INSERT INTO MARCAS VALUES (1, '12:34:56.7891', '2024-02-29 12:34:56.7891', x'5065F161', x'5065F161', "
        "'Peña');\n"
        "INSERT INTO MARCAS VALUES (2, '12:34:56.7890', '2024-02-29 12:34:56.7890', x'5065C3B161', x'5065C3B161', "
        "'Pena');\n"
        "INSERT INTO MARCAS VALUES (3, '12:34:56.7895', '2024-02-29 12:34:56.7895', x'80', x'80', 'Peñas');\n"
        "COMMIT;\n"));
    // The fractions, in 1/10,000 of a second, differ only below a millisecond.
    const int fractions[] = {7891, 7890, 7895};
    TFbQuery read(&db, &tr);
    read.SetSQL(QStringLiteral("SELECT ID, HO, TS, NV, NC, ISO FROM MARCAS ORDER BY ID"));
    read.ExecQuery();
    for (int row = 1; row <= 3; ++row) {
        ASSERT_TRUE(read.Next());
        // ServerValue keeps the fraction as the server sent it, which a millisecond QTime would
        // lose.
        for (int c : {1, 2})
            EXPECT_EQ(read.ServerValue(c).value<TFbServerValue>().TimeFraction(), fractions[row - 1]);
        // NV is declared CHARACTER SET NONE and ISO is not.
        EXPECT_TRUE(read.ServerValue(3).value<TFbServerValue>().InCharsetNone());
        EXPECT_FALSE(read.ServerValue(5).value<TFbServerValue>().InCharsetNone());
        for (int c = 1; c < read.FieldCount(); ++c) {
            SCOPED_TRACE(read.Column(c).Name.toStdString() + " of row " + std::to_string(row));
            TFbQuery find(&db, &tr);
            find.SetSQL(QStringLiteral("SELECT ID FROM MARCAS WHERE %1 = :V").arg(read.Column(c).Name));
            // The ServerValue is bound unchanged, so the lookup compares the exact stored value
            // and must find only its own row.
            find.Params.ByName(QStringLiteral("V")).Value = read.ServerValue(c);
            find.ExecQuery();
            QList<int> found;
            while (find.Next())
                found << find.Value(0).toInt();
            EXPECT_EQ(found, QList<int>{row});
        }
    }
    EXPECT_FALSE(read.Next());
}

// A select of more rows than a few blocks goes on fetching them on a thread
// of its own: every row comes in order with its values, a dataset closed or
// run again part way (the thread waiting for room, with more rows than its
// blocks hold) starts afresh, and a fetch that fails is raised after the
// rows before it.
TEST_F(FbEmbedded, LongSelectsReadAheadInOrder)
{
    // 40000 rows, far more than the few blocks fetched ahead can hold.
    constexpr int kRows = 40000;
    TFbQuery fill(&db, &tr);
    fill.ParamCheck = false;
    fill.SetSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN I = I + 1;"
                               " INSERT INTO TIPOS (I, V, DP) VALUES (:I, 'Fila ' || :I, :I * 0.5); END END")
                    .arg(kRows));
    fill.ExecQuery();
    tr.Commit();

    TFbDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQL(QStringLiteral("SELECT I, V, DP FROM TIPOS ORDER BY I"));
    // The first pass reads every row. The second stops at 6000 while the thread waits for room,
    // and the third open must still start from row 1.
    for (const int stopAt : {kRows, 6000, kRows}) {
        SCOPED_TRACE(stopAt);
        ds.Open();
        int rows = 0;
        for (; !ds.Eof() && rows < stopAt; ds.Next(), ++rows) {
            ASSERT_EQ(ds.Fields(0)->AsInteger(), rows + 1);
            ASSERT_EQ(ds.Fields(1)->AsString(), QStringLiteral("Fila %1").arg(rows + 1));
            ASSERT_EQ(ds.Fields(2)->AsFloat(), (rows + 1) * 0.5);
        }
        EXPECT_EQ(rows, stopAt);
        // Eof is reached only when every row has been read.
        EXPECT_EQ(ds.Eof(), stopAt == kRows);
        ds.Close();
    }

    // With rows in the order they were inserted, row 8000 divides by zero. The 7999 rows before it
    // must be read first, and the error is raised on the move to row 8000.
    ds.SetSelectSQL(QStringLiteral("SELECT I, 1 / (I - 8000) FROM TIPOS"));
    ds.Open();
    int rows = 0;
    EXPECT_THROW(
        for (; !ds.Eof(); ds.Next()) {
            ASSERT_EQ(ds.Fields(0)->AsInteger(), ++rows);
        },
        EFbError);
    EXPECT_EQ(rows, 7999);
    ds.Close();
    tr.Commit();
}

namespace {

// Names with the characters that Windows-1252 keeps where Latin-1 has its C1
// controls, beside Latin-1 and plain ones, in columns of three character
// sets: ISO8859_1 (the database's and the ERP's), WIN1252 and UTF8, and as
// the parameter of a procedure.
class FbWindows1252Texts : public FbEmbedded {
protected:
    void SetUp() override
    {
        FbEmbedded::SetUp();
        // ID_DE selects ids by the ISO column, so a procedure's VARCHAR input is tested alongside
        // the table columns.
        runScript(QStringLiteral(
            "CREATE TABLE NOMBRES (ID INTEGER, ISO VARCHAR(40), WIN VARCHAR(40) CHARACTER SET WIN1252,"
            " UNI VARCHAR(40) CHARACTER SET UTF8, MEMO BLOB SUB_TYPE 1);\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE ID_DE (N VARCHAR(40)) RETURNS (ID INTEGER) AS\n"
            "BEGIN FOR SELECT ID FROM NOMBRES WHERE ISO = :N INTO :ID DO SUSPEND; END^\n"
            "SET TERM ; ^\n"
            "COMMIT;\n"));
    }

    // The ids a statement returns, with the one parameter N set to the text.
    QList<int> ids(const QString &sql, const QString &text)
    {
        TFbQuery q(&db, &tr);
        q.SetSQL(sql);
        q.Params.ByName(QStringLiteral("N")).SetAsString(text);
        q.ExecQuery();
        QList<int> found;
        while (q.Next())
            found << q.Value(0).toInt();
        return found;
    }
    // The attachments to the database that users made, seen afresh.
    int attachments()
    {
        TFbTransaction fresh(&db);
        TFbQuery q(&db, &fresh);
        // MON$SYSTEM_FLAG = 0 leaves the engine's own attachments out of the count.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"));
        q.ExecQuery();
        q.Next();
        const int n = q.Value(0).toInt();
        fresh.Commit();
        return n;
    }

    // The first two names hold characters that Windows-1252 has and Latin-1 lacks. The third uses
    // Latin-1 only and the fourth plain ASCII.
    const QStringList names{QString::fromUtf8("Tinta “A” – 100€"), QString::fromUtf8("‘Guion’ — largo… ™"),
                            QString::fromUtf8("Cañón"), QStringLiteral("Tinta A")};
};

} // namespace

TEST_F(FbWindows1252Texts, TextsReadFromAColumnFindTheirRowsAgain)
{
    // Written as the ERP's Windows clients write: the Windows-1252 bytes as
    // they are, also into the ISO8859_1 column.
    for (int i = 0; i < names.size(); ++i) {
        // The Windows-1252 bytes go into the SQL as a hex OCTETS literal, so the server stores
        // them unconverted in both ISO and WIN.
        const QString bytes = QString::fromLatin1(UnicodeToCp1252(names[i]).toHex());
        TFbQuery ins(&db, &tr);
        ins.SetSQL(QStringLiteral("INSERT INTO NOMBRES (ID, ISO, WIN, UNI) VALUES (%1,"
                                  " CAST(x'%2' AS VARCHAR(40) CHARACTER SET OCTETS),"
                                  " CAST(x'%2' AS VARCHAR(40) CHARACTER SET OCTETS), :UNI)")
                       .arg(i)
                       .arg(bytes));
        // UNI gets the text through a parameter instead.
        ins.Params.ByName(QStringLiteral("UNI")).SetAsString(names[i]);
        ins.ExecQuery();
    }
    tr.Commit();
    // Equality either way round, LIKE, STARTING WITH and IN each set the parameter against the
    // column in a different grammar, and each must find the row.
    const char *finds[] = {
        "SELECT ID FROM NOMBRES WHERE %1 = :N",
        "SELECT ID FROM NOMBRES WHERE :N = %1",
        "SELECT ID FROM NOMBRES WHERE %1 LIKE :N",
        "SELECT ID FROM NOMBRES WHERE %1 STARTING WITH :N",
        "SELECT ID FROM NOMBRES WHERE %1 IN (:N, 'x')",
    };
    TFbQuery read(&db, &tr);
    read.SetSQL(QStringLiteral("SELECT ID, ISO, WIN, UNI FROM NOMBRES ORDER BY ID"));
    read.ExecQuery();
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(read.Next());
        for (int c = 1; c <= 3; ++c) {
            const QString column = read.Column(c).Name;
            const QString text = read.Value(c).toString();
            SCOPED_TRACE((column + QLatin1Char(' ') + text).toStdString());
            // Each column reads back as the original name, including ISO, whose stored bytes are
            // Windows-1252.
            EXPECT_EQ(text, names[i]);
            for (const char *find : finds)
                EXPECT_EQ(ids(QString::fromLatin1(find).arg(column), text), QList<int>{i}) << find;
        }
        // As the procedure's VARCHAR input, the ISO text must find its row too.
        EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM ID_DE(:N)"), read.Value(1).toString()), QList<int>{i});
        // Each parameter goes as its own column holds it.
        TFbQuery all(&db, &tr);
        // The same name bound three times must match all three columns at once, each in its own
        // character set.
        all.SetSQL(QStringLiteral("SELECT ID FROM NOMBRES WHERE ISO = :A AND WIN = :B AND UNI = :C"));
        for (const char *p : {"A", "B", "C"})
            all.Params.ByName(QString::fromLatin1(p)).SetAsString(names[i]);
        all.ExecQuery();
        ASSERT_TRUE(all.Next());
        EXPECT_EQ(all.Value(0).toInt(), i);
        EXPECT_FALSE(all.Next());
    }
    EXPECT_FALSE(read.Next());
}

TEST_F(FbWindows1252Texts, WrittenTextsKeepTheirWindows1252Bytes)
{
    // The memo text grows past 32767 UTF-8 bytes, so the first memo goes in as a long text.
    QString longText;
    while (longText.toUtf8().size() <= 32767)
        longText += names[0] + QLatin1Char(' ');
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO NOMBRES (ID, ISO, WIN, UNI, MEMO) VALUES (:ID, :T, :T, :T, :M)"));
    for (int i = 0; i < names.size(); ++i) {
        ins.Params.ByName(QStringLiteral("ID")).SetAsInteger(i);
        // The same single-byte text is bound into columns of three character sets, and each must
        // read back as the Unicode name.
        ins.Params.ByName(QStringLiteral("T")).SetValue(Variant(UnicodeToCp1252(names[i]))); // a single-byte text
        ins.Params.ByName(QStringLiteral("M")).SetAsString(i == 0 ? longText : names[i]);
        ins.ExecQuery();
    }
    tr.Commit();
    TFbQuery q(&db, &tr);
    q.SetSQL(QStringLiteral("SELECT ISO, WIN, UNI, MEMO, CAST(ISO AS VARCHAR(40) CHARACTER SET OCTETS),"
                            " CAST(WIN AS VARCHAR(40) CHARACTER SET OCTETS) FROM NOMBRES ORDER BY ID"));
    q.ExecQuery();
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        ASSERT_TRUE(q.Next());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(q.Value(c).toString(), names[i]) << c;
        EXPECT_EQ(q.Value(3).toString(), i == 0 ? longText : names[i]);
        // Cast to OCTETS, ISO and WIN hold exactly the Windows-1252 bytes.
        EXPECT_EQ(q.Value(4).toByteArray(), UnicodeToCp1252(names[i]));
        EXPECT_EQ(q.Value(5).toByteArray(), UnicodeToCp1252(names[i]));
    }
}

// A text typed in the database's own character set finds the Windows-1252
// quotes, dashes and euro signs its ISO8859_1 column keeps, as a bare
// parameter compared with the column does.
TEST_F(FbWindows1252Texts, ATextTypedInTheDatabasesCharacterSetFindsItsRow)
{
    TFbQuery ins(&db, &tr);
    ins.SetSQL(QStringLiteral("INSERT INTO NOMBRES (ID, ISO) VALUES (:ID, :T)"));
    for (int i = 0; i < names.size(); ++i) {
        ins.Params.ByName(QStringLiteral("ID")).SetAsInteger(i);
        ins.Params.ByName(QStringLiteral("T")).SetAsString(names[i]);
        ins.ExecQuery();
    }
    tr.Commit();
    for (int i = 0; i < names.size(); ++i) {
        TFbQuery q(&db, &tr);
        // N is both compared with ISO and returned through || '', so the returned text shows how
        // the server read it.
        q.SetSQL(QStringLiteral("SELECT ID, :N || '' FROM NOMBRES WHERE ISO = :N"));
        for (int p = 0; p < q.Params.Count(); ++p) {
            q.Params.Param(p).SetAsString(names[i]);
            // Declared as VARCHAR of the name's length in the database's character set, here
            // ISO8859_1.
            q.Params.Param(p).ServerType =
                QStringLiteral("VARCHAR(%1) CHARACTER SET %2").arg(names[i].size()).arg(db.DefaultCharacterSet());
        }
        q.ExecQuery();
        ASSERT_TRUE(q.Next()) << names[i].toStdString();
        EXPECT_EQ(q.Value(0).toInt(), i);
        EXPECT_EQ(q.Value(1).toString(), names[i]);
        EXPECT_FALSE(q.Next());
    }
}

TEST_F(FbWindows1252Texts, OnlyWindows1252TextsAskHowTheirParametersAreDeclared)
{
    const QString find = QStringLiteral("SELECT ID FROM NOMBRES WHERE ISO = :N");
    // At the start only the test's own attachment exists.
    EXPECT_EQ(attachments(), 1);
    // Latin-1 and plain texts bind without a lookup, so no extra attachment appears.
    for (const QString &plain : {names[2], names[3]})
        EXPECT_TRUE(ids(find, plain).isEmpty());
    EXPECT_EQ(attachments(), 1);
    // A text with characters that only Windows-1252 holds makes the layer describe the parameter
    // over a second attachment, which stays open.
    EXPECT_TRUE(ids(find, names[0]).isEmpty());
    EXPECT_EQ(attachments(), 2); // described in character set NONE
    tr.Commit();
    db.Close();
    db.Open();
    // After detaching and attaching again, only the test's attachment is left.
    EXPECT_EQ(attachments(), 1);
    // A text that its target's character set cannot hold still fails as before.
    EXPECT_THROW(ids(QStringLiteral("SELECT ID FROM ID_DE(:N)"), QString::fromUtf8("Ā€")), EFbError);
}
