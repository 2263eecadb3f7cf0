// The ERP login, the company picker and the version check on the demo's
// real system and company databases.
#include "app/CompanyPicker.h"
#include "app/AppServices.h"
#include "app/LoginForm.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

// The information message a login with no company to open must show, compared whole in
// AUserWithoutCompaniesIsToldSo.
const QString kNoCompanies = QStringLiteral("No existen empresas declaradas.");

// Each test gets its own copy of the demo databases and one scripted UI that answers forms by
// their names; SetUp stops the test when the demo copy could not be built.
class Login : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed"; }

    // Logs in through the dialog; the picker takes `company` ("" closes it
    // with its close box, "-" cancels) and records what it listed.
    void login(TAppServices &form, const QString &user, const QString &password, const QString &company)
    {
        // Registered before ShowModal below, so the scripted UI finds it when the connection
        // dialog is shown: it fills user and password and presses Aceptar, which is what leads on
        // to the company picker.
        ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &dialog) {
            dialog.EditUsuario = user;
            dialog.EditContrasenia = password;
            ui.Press([&] { dialog.btnAceptarClick(); });
        });
        // The picker first copies its list into listed, so every call records what this login
        // offered; then "-" presses Cancelar, a name picks its row and presses Aceptar, and ""
        // presses nothing at all.
        ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&, company](TfmEmpresas &picker) {
            listed = picker.Companies();
            if (company == QLatin1String("-"))
                ui.Press([&] { picker.btnCancelarClick(); });
            else if (!company.isEmpty()) {
                // indexOf gives -1 for a company the picker did not list, and that -1 is set as
                // the row unchanged.
                picker.Row = int(listed.indexOf(company));
                ui.Press([&] { picker.btnAceptarClick(); });
            }
        });
        // Only the connection dialog is opened here; the picker appears from inside it, which is
        // why both handlers have to be in place first.
        form.Forms().fmConfigConexion().ShowModal(ui);
    }
    // Reads CURRENT_ROLE through the shared dsWQuery1 on the open company connection; gives an
    // empty text when no row comes back, and trims the value so trailing blanks take no part in
    // the comparison.
    QString currentRole(TAppServices &form)
    {
        form.State().dsWQuery1.SetSQL(QStringLiteral("SELECT CURRENT_ROLE FROM RDB$DATABASE"));
        form.State().dsWQuery1.ExecQuery();
        return form.State().dsWQuery1.Next() ? form.State().dsWQuery1.Value(0).toString().trimmed() : QString();
    }

    // A fresh demo copy for each test, so changes such as the VERSIONES_DB updates below never
    // reach another test.
    TDemoCopy demo;
    TScriptedUi ui;
    // The companies the picker listed at the most recent login; login overwrites it every time the
    // picker is shown.
    QStringList listed;
};

// The user is typed in three different cases, yet G_NomUsuario always comes back in capitals; all
// three share the password "clave".
TEST_F(Login, EachUserSeesTheCompaniesItMayOpen)
{
    const QStringList both = {QStringLiteral("EMPRESA_DEMO"), QStringLiteral("SUCURSAL_NORTE")};
    const struct {
        const char *user;
        QStringList companies;
        qint32 id;
        const char *name;
        const char *role;
    } cases[] = {
        {"sysdba", both, 0, "SYSDBA", "NONE"},
        {"Supervisor", both, 1, "SUPERVISOR", "USUARIO_MICROSIP"},
        {"VENDEDOR", {QStringLiteral("EMPRESA_DEMO")}, 2, "VENDEDOR", "USUARIO_MICROSIP"},
    };
    for (const auto &c : cases) {
        // A new TAppServices for each user but the same ui, so ui.Messages collects across all
        // three cases and the check after the loop covers every login.
        TAppServices form(ui);
        login(form, QString::fromLatin1(c.user), QStringLiteral("clave"), QStringLiteral("EMPRESA_DEMO"));
        EXPECT_EQ(listed, c.companies) << c.user;
        // ASSERT stops the whole test at the first user whose company database fails to open,
        // before the role query would run on a closed connection.
        ASSERT_TRUE(form.State().IBDatabase1.Connected()) << c.user;
        EXPECT_EQ(form.State().IBDatabase1.DatabaseName, demo.Company());
        EXPECT_EQ(form.State().G_UsuarioId, c.id) << c.user;
        EXPECT_EQ(form.State().G_NomUsuario, QString::fromLatin1(c.name));
        // SYSDBA works with no role ("NONE"); the other users come in under USUARIO_MICROSIP.
        EXPECT_EQ(currentRole(form), QString::fromLatin1(c.role)) << c.user;
        EXPECT_EQ(form.State().lblEmpresa, QStringLiteral("EMPRESA_DEMO"));
    }
    EXPECT_TRUE(ui.Messages.empty());
}

// INVITADO is shown the no-companies message and nothing else, and neither the company connection
// nor the dialog's own IBDatabase2 is left open afterwards.
TEST_F(Login, AUserWithoutCompaniesIsToldSo)
{
    {
        const char *user = "INVITADO";
        TAppServices form(ui);
        login(form, QString::fromLatin1(user), QStringLiteral("clave"), QStringLiteral("EMPRESA_DEMO"));
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, kNoCompanies}})) << user;
        EXPECT_FALSE(form.State().IBDatabase1.Connected());
        EXPECT_FALSE(form.Forms().fmConfigConexion().IBDatabase2.Connected());
    }
}

TEST_F(Login, EmptyUserOrPasswordKeepTheDialogOpen)
{
    TAppServices form(ui);
    TfmConfigConexion &dialog = form.Forms().fmConfigConexion();
    // Two cases: an empty user, then an empty password; either one is refused the same way.
    for (const auto &[user, password] : {std::pair{QString(), QStringLiteral("x")}, std::pair{QStringLiteral("SYSDBA"), QString()}}) {
        dialog.EditUsuario = user;
        dialog.EditContrasenia = password;
        // ModalResult is reset before each press, so the check that follows sees only the result
        // of this press.
        dialog.ModalResult = mrNone;
        ui.Press([&] { dialog.btnAceptarClick(); });
        EXPECT_EQ(dialog.ModalResult, mrNone);
        // back() checks the newest message, since each pass adds one more.
        EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, QStringLiteral("Especifíque un usuario y una contraseña.")}));
    }
    EXPECT_FALSE(dialog.IBDatabase2.Connected());
}

// All four logins share one form, so what an earlier login chose carries over to the next one.
TEST_F(Login, ThePickerClosedOrCancelled)
{
    TAppServices form(ui);
    // Closed with its close box at the first login: no company.
    login(form, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString());
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
    // Chosen, then closed at the next login: the previous company opens again.
    login(form, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("EMPRESA_DEMO"));
    form.Connections().Desconectar();
    // The picker is left untouched, and the company chosen at the previous login is opened again.
    login(form, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString());
    EXPECT_TRUE(form.State().IBDatabase1.Connected());
    form.Connections().Desconectar();
    // Cancelled: nothing opens.
    login(form, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("-"));
    // Cancelling sets the dialog's company name to "_NINGUNA_" and opens nothing.
    EXPECT_EQ(form.Forms().fmConfigConexion().NombreEmpresa, QStringLiteral("_NINGUNA_"));
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
}

TEST_F(Login, ThePickerSearchesByTheStartOfTheName)
{
    TAppServices form(ui);
    // Fills the dialog's list directly, so the picker searches these three names without any
    // database.
    form.Forms().fmConfigConexion().Empresas = {QStringLiteral("ALFA"), QStringLiteral("BETA"),
                                                QStringLiteral("BRAVO")};
    TfmEmpresas &picker = form.Forms().fmEmpresas();
    // Each call passes the whole typed text: "b" finds BETA (row 1) without regard to case, "Z"
    // matches nothing and leaves row 1, "A" finds ALFA (0), "br" skips BETA and finds BRAVO (2).
    for (const auto &[typed, row] : {std::pair{"b", 1}, std::pair{"Z", 1}, std::pair{"A", 0}, std::pair{"br", 2}}) {
        picker.dbEmpresasKeyPress(QString::fromLatin1(typed));
        EXPECT_EQ(picker.Row, row) << typed;
    }
}

// The administrator's login lends the dialog with SYSDBA in it and the user
// box locked; however it ends, a failure of the dialog included, the user's
// own login is given back.
TEST_F(Login, TheAdministratorsLoginGivesTheUsersBackWhenTheDialogFails)
{
    TAppServices form(ui);
    TfmConfigConexion &dialog = form.Forms().fmConfigConexion();
    // The user's own login, which the administrator's login has to put back afterwards.
    dialog.EditUsuario = QStringLiteral("VENDEDOR");
    dialog.EditContrasenia = QStringLiteral("vendedor");
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [](TfmConfigConexion &d) {
        EXPECT_EQ(d.EditUsuario, QStringLiteral("SYSDBA"));
        EXPECT_FALSE(d.EditUsuarioEnabled);
        // Throwing from inside the dialog stands for the dialog failing; the checks after
        // EXPECT_THROW show the user box unlocked and both fields back as they were.
        throw Exception(QStringLiteral("falla"));
    });
    EXPECT_THROW(form.Connections().Conectar_como_Administrador(), Exception);
    EXPECT_TRUE(dialog.EditUsuarioEnabled);
    EXPECT_EQ(dialog.EditUsuario, QStringLiteral("VENDEDOR"));
    EXPECT_EQ(dialog.EditContrasenia, QStringLiteral("vendedor"));
}

TEST_F(Login, ASecondConnectAsksNothing)
{
    TAppServices form(ui);
    login(form, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("EMPRESA_DEMO"));
    form.Connections().Desconectar();
    // Only the password is set, so the user comes from what the dialog still holds from the
    // earlier login; the picker presses Aceptar on the row it already has.
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &dialog) {
        dialog.EditContrasenia = QStringLiteral("masterkey");
        ui.Press([&] { dialog.btnAceptarClick(); });
    });
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&](TfmEmpresas &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
    form.Commands().Click(QStringLiteral("ConectarseaMicrosip1Click"));
    ASSERT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP"));
    // How many forms were shown up to the first connect; the second click has to leave that count
    // unchanged.
    const size_t shown = ui.FormsShown.size();
    form.Commands().Click(QStringLiteral("ConectarseaMicrosip1Click"));
    EXPECT_EQ(ui.FormsShown.size(), shown);
    EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP"));
    // Disconnecting closes both connections and resets the panels.
    form.Connections().Desconectar();
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
    EXPECT_FALSE(form.State().IBDatabase2.Connected());
    EXPECT_TRUE(form.State().TIPO_CONN.isEmpty());
    EXPECT_EQ(form.State().StatusPanels[0], QStringLiteral("Sin Conexión Microsip"));
    EXPECT_EQ(form.State().StatusPanels[1], QStringLiteral("Sin Conexión para Cubo"));
    EXPECT_TRUE(form.State().lblEmpresa.isEmpty());
}

// The cases run in order on one demo copy: DROP comes last because it removes the table the two
// UPDATEs write to.
TEST_F(Login, TheErpVersionMustBeNewerThan1168)
{
    const struct {
        const char *setup;
        bool accepted;
        const char *message;
    } cases[] = {
        {"UPDATE VERSIONES_DB SET VERSION_DB = 1169", true, nullptr},
        {"UPDATE VERSIONES_DB SET VERSION_DB = 1168", false,
         "La versión Microsip debe ser la primera 2021 o superiores.\nLa aplicación se cerrará.\nActualice su versión "
         "Microsip."},
        {"DROP TABLE VERSIONES_DB", false, "Error al verificar versión Microsip.\r"},
    };
    for (const auto &c : cases) {
        // Each case changes the company database before a new form opens it, so VersionMsp reads
        // the changed table.
        ExecSql(demo.Company(), QString::fromLatin1(c.setup));
        ui.Messages.clear();
        TAppServices form(ui);
        form.State().IBDatabase1.DatabaseName = demo.Company();
        form.State().IBDatabase1.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // Opens the company database directly, without the login dialog, so only the version check
        // is being tested.
        form.State().IBDatabase1.Open();
        EXPECT_EQ(form.Connections().VersionMsp(), c.accepted) << c.setup;
        if (c.accepted) {
            EXPECT_TRUE(ui.Messages.empty());
            continue;
        }
        ASSERT_EQ(ui.Messages.size(), 1u) << c.setup;
        EXPECT_EQ(ui.Messages[0].Type, mtInformation);
        // startsWith, because the DROP case's message goes on after "\r" with the database error,
        // which the check below expects to name VERSIONES_DB.
        EXPECT_TRUE(ui.Messages[0].Text.startsWith(QString::fromUtf8(c.message))) << ui.Messages[0].Text.toStdString();
        if (QByteArray(c.setup).startsWith("DROP")) {
            EXPECT_TRUE(ui.Messages[0].Text.contains(QStringLiteral("VERSIONES_DB")));
        }
    }
}

TEST_F(Login, ARegistryEntryNamesTheDatabases)
{
    TAppServices form(ui);
    // The connection named "Prueba" under the local machine's key; DatabasePrefixAndFolder below
    // looks it up by that name.
    const QString key = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\Prueba");
    const struct {
        Variant tipo;
        const char *expected;
    } cases[] = {
        {Variant(QStringLiteral("0")), "srv:/d/System/Config.fdb"},
        {Variant(qint32(0)), "srv:/d/System/Config.fdb"},
        {Variant(qint32(1)), "/d/System/Config.fdb"},
        {Variant(QStringLiteral("x")), "/d/System/Config.fdb"},
    };
    // Server name "srv" and data folder "/d/" stay fixed; only the access type changes from case
    // to case.
    SetRegistryData(form.State().Registry, TRootKey::LocalMachine, key, Variant(QStringLiteral("srv")), rdString,
                    QStringLiteral("Nombre del servidor"));
    SetRegistryData(form.State().Registry, TRootKey::LocalMachine, key, Variant(QStringLiteral("/d/")), rdString,
                    QStringLiteral("Directorio de datos"));
    for (const auto &c : cases) {
        // Text values are stored as strings and the others as integers, so both registry types are
        // tried: "0" and 0 give "srv:" + "/d/" + "System/Config.fdb", while 1 and "x" give the
        // local path with no server prefix.
        SetRegistryData(form.State().Registry, TRootKey::LocalMachine, key, c.tipo,
                        c.tipo.IsText() ? rdString : rdInteger, QStringLiteral("Tipo de acceso"));
        EXPECT_EQ(TfmConfigConexion::SystemDatabaseName(
                      form.Forms().fmConfigConexion().DatabasePrefixAndFolder(QStringLiteral("Prueba"))),
                  QString::fromLatin1(c.expected));
    }
}

} // namespace
