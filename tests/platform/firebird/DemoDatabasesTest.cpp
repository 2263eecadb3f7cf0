/*
 * Runs the program's own queries on the shared demo databases through the Firebird client. Every
 * analysis-module query, given its dialog's defaults, must return rows. A sales procedure must
 * agree with a direct sum over document lines, and the login queries must list each user's
 * companies. A user in the role must be able to call procedures, read accented names and fire the
 * triggers of tables created by SYSDBA. A lock file makes test processes take turns on the demo
 * files, and the one test that writes works on a copy.
 */
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbStoredProc.h"
#include "platform/firebird/FbTransaction.h"

#include "DemoModuleQueries.h"
#include "FbTestSupport.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The demo databases, built once by demo/make-demo and shared by the tests of this program.
QString demoDataFolder()
{
    // Kept in a static so the demo is found once per process. An empty result is tried again on
    // the next call.
    static QString folder;
    if (folder.isEmpty()) {
        const QString root = FbDemoFolder(QStringLiteral("quelva-demo-test-"), {});
        if (!root.isEmpty())
            folder = root + QStringLiteral("/datos");
    }
    return folder;
}

// A connection as the program makes it: user, password and, but for SYSDBA, the ERP role.
struct Connection {
    // The transaction is tied to db once db is open and is started at once, so every query on a
    // Connection runs inside tr.
    Connection(const QString &file, const QString &user)
    {
        db.DatabaseName = file;
        db.SetLoginParams(user, QStringLiteral("masterkey"));
        db.Open();
        tr.Database = &db;
        tr.StartTransaction();
    }
    // Members are destroyed in reverse order, so tr goes before the db it points to.
    TFbDatabase db;
    TFbTransaction tr;
};

// Runs a module query with its dialog's values and counts the rows.
int runModuleQuery(Connection &c, const QByteArray &sql, bool cutOff, const QString &tipoVenta = QStringLiteral("N"),
                   const QString &desglose = QStringLiteral("M"))
{
    TFbQuery q(&c.db, &c.tr);
    q.SetSQL(QString::fromUtf8(sql));
    // The dialogs' defaults on the demo's last day, at noon.
    const QDate today = FbDemoLastDay();
    // Only parameters the query declares are set and other names are skipped, so one list of
    // values serves every module.
    auto set = [&](const char *name, const QVariant &v) {
        if (TFbParam *p = q.Params.FindParam(QString::fromLatin1(name)))
            p->Value = v;
    };
    // The cut-off modules send their fixed start as a text, the others a date.
    set("FECHA_INICIAL", cutOff ? QVariant(QStringLiteral("01/01/1000")) : QVariant(today.addYears(-1)));
    set("FECHA_FINAL", QVariant(QDateTime(today, QTime(12, 0))));
    set("TIPO_VENTA", tipoVenta);
    set("TIPO_COMPRA", tipoVenta);
    set("DESGLOSE", desglose);
    set("TIPO_DOCTO", QStringLiteral("%"));
    set("F_FECHA_INICIAL_CREACION", today.addYears(-2));
    set("F_FECHA_FINAL_CREACION", today);
    set("F_FECHA_INICIAL_ACCION", today.addYears(-2));
    set("F_FECHA_FINAL_ACCION", today);
    set("F_FECHA_INICIAL_ACTIVIDAD", today.addYears(-2));
    set("F_FECHA_FINAL_ACTIVIDAD", today);
    // Every declared parameter must have a value. A null here means the module uses a name this
    // list does not set.
    for (int i = 0; i < q.Params.Count(); ++i)
        EXPECT_FALSE(q.Params.Param(i).IsNull()) << "parameter " << q.Params.Param(i).Name.toStdString();
    q.ExecQuery();
    int rows = 0;
    while (q.Next())
        ++rows;
    return rows;
}

// The embedded engine opens a database for one process at a time, so tests
// run in parallel take turns on the shared demo.
class DemoDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos = demoDataFolder();
        ASSERT_FALSE(datos.isEmpty()) << "demo/make-demo failed";
        // The lock sits in the parent of the data folder, where every test process looks for it.
        turn = std::make_unique<QLockFile>(datos + QStringLiteral("/../in-use.lock"));
        // With a stale time of 0, a lock is never broken because of its age, however long a test
        // holds it.
        turn->setStaleLockTime(0);
        // lock() blocks until whichever process holds the lock lets it go.
        turn->lock();
    }
    // Destroying the QLockFile releases the lock for the next process.
    void TearDown() override { turn.reset(); }
    QString datos;
    std::unique_ptr<QLockFile> turn;
};

} // namespace

TEST_F(DemoDatabases, EveryModuleQueryReturnsRows)
{
    // Both company databases must serve every module for SUPERVISOR, a user who logs in with the
    // role.
    for (const QString &company : {QStringLiteral("EMPRESA_DEMO"), QStringLiteral("SUCURSAL_NORTE")}) {
        Connection c(datos + QLatin1Char('/') + company + QStringLiteral(".fdb"), QStringLiteral("SUPERVISOR"));
        const std::vector<DemoModuleQuery> queries = DemoModuleQueries(false);
        // The predefined modules are expected to number 11, so a change in the query file stops
        // the test before any query runs.
        ASSERT_EQ(queries.size(), 11u);
        for (const DemoModuleQuery &m : queries) {
            const QString key = QString::fromLatin1(m.key);
            // Modules 114, 122 and 131 are the ones that send their fixed start date as text.
            const bool cutOff = key == QLatin1String("114") || key == QLatin1String("122") || key == QLatin1String("131");
            EXPECT_GT(runModuleQuery(c, m.sql, cutOff), 0) << company.toStdString() << " module " << m.key.constData();
        }
        // The other options of the sales and purchases dialogs.
        EXPECT_GT(runModuleQuery(c, queries[0].sql, false, QStringLiteral("B"), QStringLiteral("D")), 0);
        // TIPO_VENTA and TIPO_COMPRA are both set to B, so the same call works for the queries at
        // index 0 and 6 whichever of the two names each one declares.
        EXPECT_GT(runModuleQuery(c, queries[6].sql, false, QStringLiteral("B"), QStringLiteral("D")), 0);
    }
}

TEST_F(DemoDatabases, MarketingQueriesReturnRows)
{
    Connection c(datos + QStringLiteral("/VELMO_MARKETING.fdb"), QStringLiteral("SUPERVISOR"));
    const std::vector<DemoModuleQuery> queries = DemoModuleQueries(true);
    // The marketing modules are those keyed 149 and above, and three are expected.
    ASSERT_EQ(queries.size(), 3u);
    for (const DemoModuleQuery &m : queries)
        EXPECT_GT(runModuleQuery(c, m.sql, false), 0) << "module " << m.key.constData();
}

TEST_F(DemoDatabases, SalesOfACustomerEqualTheLinesOfItsDocuments)
{
    // SYSDBA logs in without the role.
    Connection c(datos + QStringLiteral("/EMPRESA_DEMO.fdb"), QStringLiteral("SYSDBA"));
    const QDate from = FbDemoLastDay().addYears(-1), to = FbDemoLastDay();
    TFbQuery byProc(&c.db, &c.tr);
    // Sums each customer's sales through the ORSP_VE_VENTAS_CLI procedure, with its fourth
    // argument fixed at 'A'.
    byProc.SetSQL(QStringLiteral(
        "SELECT A.NOMBRE, SUM(B.VENTA_IMPORTE) FROM CLIENTES A LEFT JOIN "
        "ORSP_VE_VENTAS_CLI(A.CLIENTE_ID, :FI, :FF, :TV, 'A', :DG) B ON (A.CLIENTE_ID = B.CLIENTE_ID) "
        "WHERE B.ARTICULO_ID <> 0 GROUP BY A.NOMBRE ORDER BY A.NOMBRE"));
    TFbQuery byLines(&c.db, &c.tr);
    // Computes the same totals straight from document lines. Documents with ESTATUS C are left out
    // and lines of type D count as negative. Unless TV is N, only documents of type F count.
    byLines.SetSQL(QStringLiteral(
        "SELECT C.NOMBRE, SUM(IIF(V.TIPO_DOCTO = 'D', -D.PRECIO_TOTAL_NETO, D.PRECIO_TOTAL_NETO)) "
        "FROM DOCTOS_VE V JOIN DOCTOS_VE_DET D ON D.DOCTO_VE_ID = V.DOCTO_VE_ID JOIN CLIENTES C ON C.CLIENTE_ID = V.CLIENTE_ID "
        "WHERE V.ESTATUS <> 'C' AND V.FECHA BETWEEN :FI AND :FF AND (V.TIPO_DOCTO = 'F' OR :TV = 'N') "
        "GROUP BY C.NOMBRE ORDER BY C.NOMBRE"));
    // Covers all four pairings of TV and DG. byLines has no DG, so both DG values must give the
    // same totals as byLines.
    for (const char *tv : {"N", "B"}) {
        for (const char *dg : {"M", "D"}) {
            for (TFbQuery *q : {&byProc, &byLines}) {
                q->Params.ByName(QStringLiteral("FI")).SetAsDate(from);
                q->Params.ByName(QStringLiteral("FF")).SetAsDate(to);
                q->Params.ByName(QStringLiteral("TV")).SetAsString(QString::fromLatin1(tv));
                // FindParam is used because only byProc declares DG.
                if (TFbParam *p = q->Params.FindParam(QStringLiteral("DG")))
                    p->SetAsString(QString::fromLatin1(dg));
                q->ExecQuery();
            }
            int customers = 0;
            // Both results are ordered by NOMBRE and walked in step. Each customer's name and
            // total must match, and byProc must end where byLines does.
            while (byLines.Next()) {
                ASSERT_TRUE(byProc.Next());
                EXPECT_EQ(byProc.Value(0).toString(), byLines.Value(0).toString());
                EXPECT_EQ(byProc.Value(1), byLines.Value(1)) << byLines.Value(0).toString().toStdString();
                ++customers;
            }
            EXPECT_FALSE(byProc.Next());
            // Requiring more than 50 customers rules out agreement that comes only from both
            // results being nearly empty.
            EXPECT_GT(customers, 50);
        }
    }
}

TEST_F(DemoDatabases, LoginQueriesListTheCompaniesOfEachUser)
{
    // The login queries run on System/Config.fdb rather than on a company database.
    const QString config = datos + QStringLiteral("/System/Config.fdb");
    struct Case {
        const char *user;
        QStringList companies;
    } cases[] = {
        {"SYSDBA", {"EMPRESA_DEMO", "SUCURSAL_NORTE"}},
        {"supervisor", {"EMPRESA_DEMO", "SUCURSAL_NORTE"}},
        {"VENDEDOR", {"EMPRESA_DEMO"}},
        {"INVITADO", {}},
    };
    // INVITADO gets an empty list, not an error.
    for (const Case &k : cases) {
        const QString user = QString::fromLatin1(k.user);
        Connection c(config, user);
        TFbQuery q(&c.db, &c.tr);
        QString sql = QStringLiteral("SELECT NOMBRE_CORTO FROM EMPRESAS ORDER BY NOMBRE_CORTO");
        // SYSDBA sees every company. For other users, an ACCESO_EMPRESAS of T also means every
        // company; otherwise only the companies joined to that user through EMPRESAS_USUARIOS are
        // listed.
        if (user.toUpper() != QLatin1String("SYSDBA")) {
            q.SetSQL(QStringLiteral("SELECT ACCESO_EMPRESAS FROM USUARIOS WHERE NOMBRE = :NOM"));
            // The name is upper-cased before lookup, which is how the lower-case supervisor still
            // finds its USUARIOS row.
            q.Params.ByName(QStringLiteral("NOM")).SetAsString(user.toUpper());
            q.ExecQuery();
            ASSERT_TRUE(q.Next()) << k.user;
            if (q.Value(0).toString() != QLatin1String("T"))
                sql = QStringLiteral(
                    "SELECT C.NOMBRE_CORTO FROM USUARIOS A INNER JOIN EMPRESAS_USUARIOS B ON (A.USUARIO_ID = B.USUARIO_ID) "
                    "INNER JOIN EMPRESAS C ON (B.EMPRESA_ID = C.EMPRESA_ID) WHERE A.NOMBRE = :NOM ORDER BY NOMBRE_CORTO");
            // q is closed before the same object takes new SQL.
            q.Close();
        }
        q.SetSQL(sql);
        // Only the per-user query declares NOM.
        if (TFbParam *p = q.Params.FindParam(QStringLiteral("NOM")))
            p->SetAsString(user.toUpper());
        q.ExecQuery();
        QStringList got;
        while (q.Next())
            got << q.Value(0).toString();
        EXPECT_EQ(got, k.companies) << k.user;
    }
}

TEST_F(DemoDatabases, AUserInTheRoleGetsCatalogueIdsAndReadsAccents)
{
    Connection c(datos + QStringLiteral("/EMPRESA_DEMO.fdb"), QStringLiteral("VENDEDOR"));
    TFbStoredProc sp(&c.db, &c.tr);
    // GEN_CATALOGO_ID must run with the role's rights and hand out a positive id.
    sp.StoredProcName = QStringLiteral("GEN_CATALOGO_ID");
    sp.ExecProc();
    const int id = sp.FieldByName(QStringLiteral("CATALOGO_ID")).toInt();
    EXPECT_GT(id, 0);

    TFbQuery q(&c.db, &c.tr);
    q.SetSQL(QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :N"));
    // An accented name matched by parameter and read back the same shows the text crosses the
    // connection both ways.
    q.Params.ByName(QStringLiteral("N")).SetAsString(QStringLiteral("Ñandú S.A."));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toString(), QStringLiteral("Ñandú S.A."));
    q.Close();
    // q is reused after Close for a new statement, here reading the demo's highest VERSION_DB.
    q.SetSQL(QStringLiteral("SELECT MAX(VERSION_DB) FROM VERSIONES_DB"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_GT(q.Value(0).toInt(), 1168);
}

// The own tables are created by SYSDBA (Firebird 3 leaves DDL to the owner
// and administrators); their triggers then take ids for the role's users.
TEST_F(DemoDatabases, OwnTableTriggersTakeIdsForAUserInTheRole)
{
    // On a copy, so that the shared demo stays as it was made.
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("EMPRESA_DEMO.fdb"));
    // The copy keeps the new table and trigger out of the shared demo.
    ASSERT_TRUE(QFile::copy(datos + QStringLiteral("/EMPRESA_DEMO.fdb"), copy));
    // The copy is made writable by its owner whatever permissions it came with, so the engine can
    // write to it.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Connection admin(copy, QStringLiteral("SYSDBA"));
    const QStringList statements = {
        QStringLiteral("CREATE TABLE QVX_VERSION (VERSION_ID INTEGER NOT NULL, \nVERSION  INTEGER NOT NULL); "),
        QStringLiteral("ALTER TABLE QVX_VERSION ADD CONSTRAINT PK_QVX_VERSION PRIMARY KEY (VERSION_ID);"),
        QStringLiteral("CREATE TRIGGER QVX_VERSION_BI FOR QVX_VERSION ACTIVE BEFORE INSERT POSITION 0\n"
                       "AS BEGIN IF (NEW.VERSION_ID = -1) THEN NEW.VERSION_ID = GEN_ID(ID_CATALOGOS,1); END"),
        QStringLiteral("GRANT ALL ON QVX_VERSION TO USUARIO_MICROSIP"),
    };
    // Each statement is committed before the next, so the table exists before its key, trigger and
    // grant are created on it.
    for (const QString &sql : statements) {
        TFbQuery q(&admin.db, &admin.tr);
        q.SetSQL(sql);
        q.ExecQuery();
        admin.tr.Commit();
    }
    // SYSDBA detaches before the role user attaches to the same copy.
    admin.db.Close();

    Connection c(copy, QStringLiteral("VENDEDOR"));
    TFbQuery ins(&c.db, &c.tr);
    // A VERSION_ID of -1 asks the trigger for a generated id, which the role user must be allowed
    // to take.
    ins.SetSQL(QStringLiteral("INSERT INTO QVX_VERSION(VERSION_ID, VERSION)\nVALUES(-1, 1)"));
    ins.ExecQuery();
    TFbQuery q(&c.db, &c.tr);
    q.SetSQL(QStringLiteral("SELECT MAX(VERSION) VER, MIN(VERSION_ID) FROM QVX_VERSION"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).toInt(), 1);
    // A positive minimum id shows the trigger replaced the -1.
    EXPECT_GT(q.Value(1).toInt(), 0);
}
