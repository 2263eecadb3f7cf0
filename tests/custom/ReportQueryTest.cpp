// A report template's Firebird query on the own-tables connection: one select, read
// in a read-only transaction, its rows printed by a data band and its fields by memos;
// a text the custom cubes' check refuses never reaches the database.
#include "custom/ReportQueryCheck.h"

#include "app/rpxFIBComponents.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include "AppTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A database with three customers, and the add-in reading it as SYSDBA.
struct CustomerTables {
    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("propias.fdb"));
    TrpxFIBComponents Components;

    CustomerTables()
    {
        rpxRegisterFIBComponents();
        InstallReportQueryCheck();
        CreateErpShell(File);
        ExecSql(File, QStringLiteral("CREATE TABLE CLIENTES (NOMBRE VARCHAR(40), SALDO NUMERIC(15,2))"));
        for (const char *row : {"('Ana', 10.5)", "('Beto', 0)", "('Carla', 7.25)"})
            ExecSql(File, QStringLiteral("INSERT INTO CLIENTES VALUES ") + QLatin1String(row));
        Components.Login = [this] {
            return TrpxFIBLogin{File, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")};
        };
    }
};

// A report whose data band prints "[Consulta1."NOMBRE"] [Consulta1.SALDO]" once per row
// of the query, read back from its file as a template is.
struct QueryReport {
    TrpxReport Report;

    explicit QueryReport(const QString &ASql)
    {
        TrpxReport design;
        auto *page = new TrpxReportPage(&design);
        page->SetName(QStringLiteral("Page1"));
        auto *query = new TrpxFIBQuery(page);
        query->SetName(QStringLiteral("Consulta1"));
        query->SetSQL(ASql);
        auto *band = new TrpxBand(page, bkMasterData);
        band->SetName(QStringLiteral("Datos"));
        band->SetHeight(20);
        band->SetDataSet(QStringLiteral("Consulta1"));
        auto *memo = new TrpxMemoView(band);
        memo->SetName(QStringLiteral("Fila"));
        memo->SetBounds(0, 0, 300, 18);
        memo->SetText(QStringLiteral("[Consulta1.\"NOMBRE\"] [Consulta1.SALDO]"));
        Report.LoadFromBytes(design.SaveToBytes());
    }
    QStringList Printed() const
    {
        QStringList out;
        for (const auto &o : Report.PreparedPages().GetPage(0).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
                out << m->Text();
        return out;
    }
};

} // namespace

TEST(ReportQuery, ADataBandPrintsEveryRowOfTheSelect)
{
    CustomerTables tables;
    QueryReport r(QStringLiteral("SELECT NOMBRE, SALDO FROM CLIENTES ORDER BY NOMBRE"));
    ASSERT_TRUE(r.Report.Prepare());
    EXPECT_EQ(r.Printed(), (QStringList{QStringLiteral("Ana 10.5"), QStringLiteral("Beto 0"), QStringLiteral("Carla 7.25")}));
    // Prepared again, the band reads the rows again.
    ASSERT_TRUE(r.Report.Prepare());
    EXPECT_EQ(r.Printed().size(), 3);
}

TEST(ReportQuery, OnlyOneSelectRunsAndNothingChanges)
{
    CustomerTables tables;
    const char *const refused[] = {
        "DELETE FROM CLIENTES",
        "SELECT NOMBRE FROM CLIENTES; DELETE FROM CLIENTES",
        "EXECUTE BLOCK AS BEGIN DELETE FROM CLIENTES; END",
        "SELECT NOMBRE FROM CLIENTES WITH LOCK",
        "SELECT NEXT VALUE FOR ID_CATALOGOS FROM RDB$DATABASE",
    };
    for (const char *sql : refused) {
        SCOPED_TRACE(sql);
        QueryReport r{QLatin1String(sql)};
        EXPECT_THROW(r.Report.Prepare(), ERpxError);
    }
    EXPECT_EQ(SelectValue(tables.File, QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).toInt(), 3);
}

TEST(ReportQuery, ASelectThatWouldWriteIsStoppedByTheReadOnlyTransaction)
{
    CustomerTables tables;
    // A selectable procedure that writes: the check lets a select through, the
    // transaction refuses the change.
    ExecSql(tables.File, QStringLiteral("CREATE PROCEDURE BORRA RETURNS (N INTEGER) AS BEGIN "
                                        "DELETE FROM CLIENTES; N = 1; SUSPEND; END"));
    QueryReport r(QStringLiteral("SELECT N FROM BORRA"));
    EXPECT_THROW(r.Report.Prepare(), ERpxError);
    EXPECT_EQ(SelectValue(tables.File, QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).toInt(), 3);
}

TEST(ReportQuery, WithoutAConnectionTheQueryFailsClearly)
{
    rpxRegisterFIBComponents();
    InstallReportQueryCheck();
    TrpxFIBComponents components;
    QueryReport r(QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
    try {
        r.Report.Prepare();
        FAIL() << "prepared without a connection";
    } catch (const ERpxError &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("no tiene una conexión abierta"))) << e.Message.toStdString();
    }
}

// A query attaches on its own with the login it is given, and reads with the
// rights of that login alone; without a user nothing is read.
TEST(ReportQuery, TheQueryReadsWithTheRightsOfItsLogin)
{
    CustomerTables tables;
    const struct {
        QString user, message;
    } cases[] = {
        {QStringLiteral("INVITADO"), QStringLiteral("no permission for SELECT access to TABLE CLIENTES")},
        {QString(), QStringLiteral("La consulta Consulta1 del reporte no se ejecuta: necesita la sesión de un "
                                   "usuario de Microsip.")},
    };
    for (const auto &c : cases) {
        tables.Components.Login = [&] { return TrpxFIBLogin{tables.File, c.user, QStringLiteral("x")}; };
        QueryReport r(QStringLiteral("SELECT NOMBRE, SALDO FROM CLIENTES ORDER BY NOMBRE"));
        try {
            r.Report.Prepare();
            ADD_FAILURE() << "read as " << c.user.toStdString();
        } catch (const ERpxError &e) {
            EXPECT_TRUE(e.Message.contains(c.message)) << e.Message.toStdString();
        }
    }
}
