// The cloud commands that need the ERP company: emptying the company's
// cloud tables (as SYSDBA) and the dashboard dialog, whose address lives in
// the company's own table QVX_CONFIG.
#include "app/CompanyPicker.h"
#include "app/AppServices.h"
#include "app/Form33.h"
#include "app/LoginForm.h"
#include "app/QuelvaNubeCarga.h"

#include "AppTestSupport.h"
#include "CloudTestSupport.h"

namespace {

// Adds to the cloud fixture a scripted ERP login and a row count on company K1's cloud tables.
class CloudOnTheErp : public TCloudTest {
protected:
    // The ERP login on the demo entry and its first company.
    void scriptLogin(bool *userLocked = nullptr)
    {
        // Queues answers for two forms: the login form gets the demo entry with its SYSDBA
        // password, and the company picker accepts its first company.
        ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [this, userLocked](TfmConfigConexion &login) {
            // When asked, records whether the form arrived with its user box disabled and set to
            // SYSDBA; the flag pointed to must still exist when the form is shown.
            if (userLocked)
                *userLocked = !login.EditUsuarioEnabled && login.EditUsuario == QLatin1String("SYSDBA");
            login.ComBoxConexion = QStringLiteral("Demo");
            login.EditContrasenia = QStringLiteral("masterkey");
            ui.Press([&] { login.btnAceptarClick(); });
        });
        ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"),
                               [this](TfmEmpresas &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
    }
    // The suffix is appended to QVX_K1, so each cloud table's suffix names its table, as QVX_K1
    // plus _DOCTOS_IN names QVX_K1_DOCTOS_IN.
    int rows(const QString &suffix)
    {
        return SelectCloud(cloud, QStringLiteral("SELECT COUNT(*) AS N FROM QVX_K1") + suffix)
            .Value(0, QStringLiteral("N"))
            .toInt();
    }
};

TEST_F(CloudOnTheErp, InitializationEmptiesTheTablesInOrderUntilOneFails)
{
    // One row goes in each table, so an emptied table counts 0 and a table left alone counts 1.
    for (const TCloudTable &t : CloudTables())
        ExecCloudSql(cloud, QStringLiteral("INSERT INTO QVX_K1") + t.Suffix + QStringLiteral(" (FECHA) VALUES (NOW())"));
    // The purchases table cannot be emptied while this trigger is there.
    ExecCloudSql(cloud, QStringLiteral("CREATE TRIGGER OCUPADA BEFORE DELETE ON QVX_K1_COMPRAS_NETAS_MENSUALES "
                                       "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ocupada'"));
    TAppServices form(ui);
    bool userLocked = false;
    scriptLogin(&userLocked);
    // Answers yes to the confirmation the command asks before emptying anything.
    ui.Confirmations.push_back(true);

    form.Commands().Click(QStringLiteral("InicializarQuelvaNube1Click"));

    EXPECT_TRUE(userLocked) << "the login runs as SYSDBA, its user box disabled";
    // The SYSDBA lock on the user box lasts only for this command: afterwards the box is enabled
    // again.
    EXPECT_TRUE(form.Forms().fmConfigConexion().EditUsuarioEnabled);
    const std::vector<TShownMessage> failed = {
        {mtConfirmation, QStringLiteral("¿Está seguro que desea inicializar Quelva en la Nube?")},
        {mtInformation, QStringLiteral("No fue posible inicializar cubo Comprasde Quelva en la Nube, verifique que no "
                                       "haya usuarios conectados.")}};
    EXPECT_EQ(ui.Messages, failed);
    // The tables are emptied in the order of CloudTables. The first two reach 0, the third
    // (purchases) is stopped by the trigger, and the last two are never reached, so they keep
    // their row.
    const std::vector<int> afterFailure = {0, 0, 1, 1, 1};
    for (size_t i = 0; i < CloudTables().size(); ++i)
        EXPECT_EQ(rows(CloudTables()[i].Suffix), afterFailure[i]) << i;

    // Without the trigger the same command, given a fresh login and confirmation, empties every
    // table.
    ExecCloudSql(cloud, QStringLiteral("DROP TRIGGER OCUPADA"));
    ui.Messages.clear();
    scriptLogin();
    ui.Confirmations.push_back(true);
    form.Commands().Click(QStringLiteral("InicializarQuelvaNube1Click"));
    // Two messages are expected: the confirmation, then the success text.
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, QStringLiteral("La inicialización de Quelva en la Nube terminó correctamente.\r"
                                                  "La actualización de datos en la caché web puede demorar hasta 12 "
                                                  "horas."));
    for (const TCloudTable &t : CloudTables())
        EXPECT_EQ(rows(t.Suffix), 0) << t.Suffix.toStdString();
}

// Tables made before RENGLON are emptied and given the key that keeps every
// line; a second initialization finds nothing more to change.
TEST_F(CloudOnTheErp, InitializationWidensTheKeysOfOlderTables)
{
    for (const TCloudTable &t : CloudTables()) {
        const QString name = QStringLiteral("QVX_K1") + t.Suffix;
        // Each table is given the older key without RENGLON and one row, so the check before the
        // command fails for every table.
        NarrowCloudTable(cloud, name, t.KeyColumns);
        ExecCloudSql(cloud, QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (FECHA) VALUES (NOW())"));
        EXPECT_FALSE(CloudTableKeepsEveryLine(cloud, name, CloudKeyColumns(t.KeyColumns))) << name.toStdString();
    }
    TAppServices form(ui);
    // The first run empties and rekeys the tables; the second must succeed the same way on tables
    // already widened and leave them so.
    for (int run = 0; run < 2; ++run) {
        scriptLogin();
        ui.Confirmations.push_back(true);
        ui.Messages.clear();
        form.Commands().Click(QStringLiteral("InicializarQuelvaNube1Click"));
        ASSERT_EQ(ui.Messages.size(), 2u) << ui.Messages.back().Text.toStdString();
        EXPECT_TRUE(ui.Messages[1].Text.startsWith(QStringLiteral("La inicialización de Quelva en la Nube terminó "
                                                                  "correctamente.")));
        for (const TCloudTable &t : CloudTables()) {
            const QString name = QStringLiteral("QVX_K1") + t.Suffix;
            EXPECT_EQ(rows(t.Suffix), 0) << name.toStdString();
            EXPECT_TRUE(CloudTableKeepsEveryLine(cloud, name, CloudKeyColumns(t.KeyColumns))) << name.toStdString();
            // SHOW INDEX lists one row per column of each index. A single unique key over the
            // upload key columns plus RENGLON therefore gives their count plus one rows, so three
            // key columns give four, and any other unique index would add more.
            EXPECT_EQ(SelectCloud(cloud, QStringLiteral("SHOW INDEX FROM ") + name + QStringLiteral(" WHERE Non_unique = 0"))
                          .RecordCount(),
                      CloudKeyColumns(t.KeyColumns).size() + 1)
                << "one unique key, on the upload key and RENGLON: " << name.toStdString();
        }
    }
}

TEST_F(CloudOnTheErp, TheDashboardAddressIsKeptAndOpened)
{
    TAppServices form(ui);
    scriptLogin();
    // First showing: the dialog's row is made; an empty address opens nothing.
    ui.OnForm<TForm33>(QStringLiteral("Form33"), [&](TForm33 &dashboard) {
        EXPECT_EQ(dashboard.DBEdit1, QString());
        EXPECT_GT(dashboard.dsConfig.AsInteger(QStringLiteral("CONFIG_ID")), 0);
        ui.Press([&] { dashboard.tbVerTableroClick(); });
    });
    form.Commands().Click(QStringLiteral("tbtnEnlaceQuelvaNubeClick"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QStringLiteral("URL incorrecta.")}}));
    EXPECT_TRUE(ui.Urls.empty());

    // Only a web address is saved and opened.
    ui.Messages.clear();
    ui.OnForm<TForm33>(QStringLiteral("Form33"), [&](TForm33 &dashboard) {
        dashboard.DBEdit1 = QStringLiteral("file:///etc/passwd");
        // Saving a file: address is refused with a message, and the dialog stays open with
        // ModalResult still mrNone.
        ui.Press([&] { dashboard.Guardar(QStringLiteral("S")); });
        EXPECT_EQ(dashboard.ModalResult, mrNone);
        dashboard.DBEdit1 = QStringLiteral("tablero.quelva.mx/K1");
        ui.Press([&] { dashboard.tbVerTableroClick(); });
    });
    form.Commands().Click(QStringLiteral("tbtnEnlaceQuelvaNubeClick"));
    const std::vector<TShownMessage> told = {
        {mtInformation, QStringLiteral("URL incorrecta.")},
        {mtInformation, QStringLiteral("Los datos han sido guardados correctamente.")}};
    EXPECT_EQ(ui.Messages, told);
    EXPECT_EQ(ui.Urls, (std::vector<QUrl>{QUrl(QStringLiteral("http://tablero.quelva.mx/K1"))}));
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT URL FROM QVX_CONFIG")).toString(),
              QStringLiteral("tablero.quelva.mx/K1"));

    // A missing cloud table stops the link before the dialog.
    ExecCloudSql(cloud, QStringLiteral("DROP TABLE QVX_K1_DOCTOS_IN"));
    ui.Messages.clear();
    ui.FormsShown.clear();
    form.Commands().Click(QStringLiteral("tbtnEnlaceQuelvaNubeClick"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, QStringLiteral(
                                                                            "No existen las tablas de Quelva en la "
                                                                            "Nube de la empresa K1.")}}));
    // No form at all is shown, neither the dashboard nor a login form.
    EXPECT_TRUE(ui.FormsShown.empty());
}

} // namespace
