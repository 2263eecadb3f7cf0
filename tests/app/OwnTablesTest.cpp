// The own tables created and upgraded in a real embedded database.
#include "app/AppServices.h"
#include "app/OwnTableSteps.h"

#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

class OwnTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The counter gives each SetUp call its own file name (empresa1.fdb first, then
        // empresa2.fdb). ADatabaseAtOrPastTheLastStepIsLeftAlone calls SetUp a second time, and
        // the first file is still in the temporary folder.
        file = CreateErpShell(dir.filePath(QStringLiteral("empresa%1.fdb").arg(++databases)));
    }
    // The main window's own-tables connection on the database.
    void connect(TAppServices &form)
    {
        // The connection must be open on the fixture's file before Verifica_Tabla is called,
        // because every test below calls connect first.
        form.State().IBDatabase1.DatabaseName = file;
        form.State().IBDatabase1.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        form.State().IBDatabase1.Open();
    }
    // A database as an earlier version left it: the version table and steps 1 to n.
    void upgradeTo(int version)
    {
        // This is a separate connection, so the prepared database exists before any TAppServices
        // is made. It leaves the form to find the database exactly as upgradeTo left it.
        TFbDatabase db;
        db.DatabaseName = file;
        db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db.Open();
        // Each statement is a list of lines, joined with CRLF into one text and run as a single
        // statement.
        auto run = [&](const TOwnTableStatement &s) { db.ExecuteImmediate(s.join(QStringLiteral("\r\n"))); };
        // The version table goes in first, because every step below records itself in QVX_VERSION.
        for (const auto &s : OwnTablesVersionTable())
            run(s);
        for (int step = 1; step <= version; ++step) {
            // OwnTablesSteps is zero-based, so step 1 is element 0. upgradeTo(3) runs elements 0
            // to 2.
            for (const auto &s : OwnTablesSteps()[size_t(step - 1)])
                run(s);
            // Each step adds one version row, so upgradeTo(3) leaves three rows holding 1, 2 and
            // 3. The tests count these rows.
            run({QStringLiteral("INSERT INTO QVX_VERSION(VERSION_ID, VERSION) VALUES(-1, %1)").arg(step)});
        }
    }
    // Reads the highest recorded version, not the number of rows. Steps 1 to 6 plus an extra row
    // of 9 therefore read as 9.
    qint64 version() { return SelectValue(file, QStringLiteral("SELECT MAX(VERSION) FROM QVX_VERSION")).toLongLong(); }
    bool hasColumn(const char *table, const char *column)
    {
        // Counts matching rows in the system table of columns. It is true only when exactly one
        // row matches, and the names are passed as given, in uppercase.
        return SelectValue(file, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                                "'%1' AND RDB$FIELD_NAME = '%2'")
                                     .arg(QLatin1String(table), QLatin1String(column)))
                   .toInt() == 1;
    }

    // Holds every database file the fixture creates, including the second one made when SetUp runs
    // again.
    QTemporaryDir dir;
    int databases = 0;
    QString file;
    TEmptyHome home;
    // Records the messages the code under test shows. The tests read and clear them through
    // Messages.
    TScriptedUi ui;
};

TEST_F(OwnTables, AFreshDatabaseReachesTheLastStep)
{
    {
        // The form lives in its own block, so it is destroyed before the checks below read the
        // file.
        TAppServices form(ui);
        connect(form);
        // Verifica_Tabla reports success as true on a database that starts with none of the own
        // tables.
        EXPECT_TRUE(form.Connections().Verifica_Tabla());
    }
    // gtest streams the failure text only when the check fails, so front() is reached only when
    // Messages is not empty.
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text.toStdString();
    EXPECT_EQ(version(), 6);
    EXPECT_TRUE(hasColumn("QVX_CUBOS", "TIPO_CONN"));
    EXPECT_FALSE(hasColumn("QVX_CUBOS", "MOTOR"));
    EXPECT_TRUE(hasColumn("QVX_CONFIG", "URL"));

    // Every own table but the catalogue of connections is granted to the ERP role.
    const QString granted = QStringLiteral(
        "SELECT COUNT(DISTINCT RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'USUARIO_MICROSIP' "
        "AND RDB$RELATION_NAME STARTING WITH 'QVX_'");
    // Exactly eight distinct QVX_ tables carry a privilege for USUARIO_MICROSIP, and
    // QVX_CONEXIONES is not one of them.
    EXPECT_EQ(SelectValue(file, granted).toInt(), 8);
    EXPECT_EQ(SelectValue(file, granted + QStringLiteral(" AND RDB$RELATION_NAME = 'QVX_CONEXIONES'")).toInt(), 0);

    // An id of -1 becomes the generator's next value.
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE) VALUES (-1, 'C1', 'Cubo')"));
    // CUBO_ID is read back greater than zero although -1 was inserted.
    EXPECT_GT(SelectValue(file, QStringLiteral("SELECT CUBO_ID FROM QVX_CUBOS")).toInt(), 0);
}

TEST_F(OwnTables, AnOlderDatabaseGetsOnlyTheStepsItLacks)
{
    // Leaves the database at version 3 with one cube row, before the form's upgrade runs steps 4
    // to 6.
    upgradeTo(3);
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE) VALUES (-1, 'VIEJO', 'Cubo viejo')"));
    {
        TAppServices form(ui);
        connect(form);
        form.Connections().Verifica_Tabla();
    }
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(version(), 6);
    // The row written at version 3 must come out of the upgrade with TIPO_CONN set to MSP.
    EXPECT_EQ(SelectValue(file, QStringLiteral("SELECT TIPO_CONN FROM QVX_CUBOS WHERE CLAVE = 'VIEJO'")).toString(),
              QStringLiteral("MSP"));
    // One row per step: the version table never had steps 1 to 3 twice.
    EXPECT_EQ(SelectValue(file, QStringLiteral("SELECT COUNT(*) FROM QVX_VERSION")).toInt(), 6);
}

TEST_F(OwnTables, AFailedStepStopsTheUpgradeAndIsTriedAgain)
{
    upgradeTo(3);
    // A table of that name is created before step 4 runs, and step 4 then fails on this database.
    ExecSql(file, QStringLiteral("CREATE TABLE QVX_CONEXIONES (CONEXION_ID INTEGER NOT NULL)"));
    const QString paso4 = QStringLiteral(
        "Error al actualizar al Paso 4. Verifique que no haya usuarios conectados y vuelva a intentarlo.");
    // Two rounds show that the failed step is not recorded and is run again. Both rounds show the
    // same single error and still read version 3.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The ui is shared across rounds, so the first round's message is cleared before the
        // second round counts.
        ui.Messages.clear();
        // The form belongs to the loop body and is destroyed at the end of each round.
        TAppServices form(ui);
        connect(form);
        form.Connections().Verifica_Tabla();
        ASSERT_EQ(ui.Messages.size(), 1u) << "attempt " << attempt;
        EXPECT_EQ(ui.Messages[0], (TShownMessage{mtError, paso4}));
        EXPECT_EQ(version(), 3);
    }
    // No step after the failed one ran, so the column of a later step is absent.
    EXPECT_FALSE(hasColumn("QVX_CUBOS", "TIPO_CONN"));
}

TEST_F(OwnTables, ADatabaseAtOrPastTheLastStepIsLeftAlone)
{
    // Start 6 is exactly the last step. Start 9 is a version past it.
    for (const int start : {6, 9}) {
        // The first round already brought its file to 6, so the second round needs a fresh file
        // from SetUp.
        if (start == 9)
            SetUp();
        upgradeTo(6);
        if (start == 9)
            ExecSql(file, QStringLiteral("INSERT INTO QVX_VERSION(VERSION_ID, VERSION) VALUES(-1, 9)"));
        // Counts the rows before connecting. The equal count afterwards shows that no version row
        // was added.
        const int rows = SelectValue(file, QStringLiteral("SELECT COUNT(*) FROM QVX_VERSION")).toInt();
        {
            TAppServices form(ui);
            connect(form);
            form.Connections().Verifica_Tabla();
        }
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(version(), start);
        EXPECT_EQ(SelectValue(file, QStringLiteral("SELECT COUNT(*) FROM QVX_VERSION")).toInt(), rows);
    }
}

} // namespace
