// Users and rights on the demo: seeding the rights objects, the tree of a
// user, saving it, the user's cube types, the database grants and the
// commands that open the dialog.
#include "app/AppServices.h"
#include "app/AppCipher.h"
#include "app/LoginForm.h"
#include "app/PermUsuarios.h"
#include "app/RightsCommands.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

// The information text the sales cube command shows when the session user lacks right 110,
// compared whole with the shown message at the end of the first test.
const QString kNoRight = QStringLiteral("Usted no tiene derecho a esta carpeta del sistema.");

// Each test gets its own demo copy and scripted UI; SetUp stops the test before any step if the
// copy could not be made.
class Rights : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed"; }
    // The company's own tables and the system database, as after a SYSDBA login.
    void open(TAppServices &form)
    {
        // Opens IBDatabase1 on the company copy as SYSDBA and requires Verifica_Tabla to succeed,
        // then only names the system database on fmConfigConexion's IBDatabase2 and sets its
        // login, without opening it.
        form.State().IBDatabase1.DatabaseName = demo.Company();
        form.State().IBDatabase1.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        form.State().IBDatabase1.Open();
        ASSERT_TRUE(form.Connections().Verifica_Tabla());
        TFbDatabase &system = form.Forms().fmConfigConexion().IBDatabase2;
        system.DatabaseName = demo.Datos() + QStringLiteral("System/Config.fdb");
        system.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        form.State().G_NomUsuario = QStringLiteral("SYSDBA");
    }
    TfmPermUsuarios &dialog(TAppServices &form)
    {
        // The reference cast throws std::bad_cast if the form found under that name is not a
        // TfmPermUsuarios, and the result of FindForm is dereferenced, so it must not be null.
        return dynamic_cast<TfmPermUsuarios &>(*form.Forms().FindForm(QStringLiteral("fmPermUsuarios")));
    }
    // Reads the first value the query returns on the company copy as an int; used both for
    // COUNT(*) and for a single POSICION.
    int count(const QString &sql) { return SelectValue(demo.Company(), sql).toInt(); }

    TDemoCopy demo;
    TScriptedUi ui;
};

} // namespace

TEST_F(Rights, SeedingTheTreeAndSavingAUsersTicks)
{
    {
        TAppServices form(ui);
        open(form);
        TfmPermUsuarios &perm = dialog(form);
        perm.TIPO_CONN = QStringLiteral("MSP");
        // The script runs only when the form of that name is shown modally below, so the
        // expectations inside it are checked during ShowModal.
        ui.OnForm<TfmPermUsuarios>(perm.Name(), [&](TfmPermUsuarios &d) {
            // Users by name; the first one's tree.
            ASSERT_EQ(d.Usuarios.size(), 3u);
            EXPECT_EQ(d.Usuarios[0].Nombre, QStringLiteral("INVITADO"));
            EXPECT_EQ(d.GroupBox1, QStringLiteral("Permisos: INVITADO"));
            ASSERT_EQ(d.Raiz.Children.size(), 4u);
            EXPECT_EQ(d.Raiz.Children[0].Name, QStringLiteral("Cubos de Ventas"));
            EXPECT_EQ(d.Raiz.Children[0].Children.size(), 5u);
            EXPECT_EQ(d.Raiz.Children[3].Children.size(), 9u);
            EXPECT_EQ(d.Node(QStringLiteral("110"))->Name, QStringLiteral("Módulo de Ventas(Artículos, Clientes)"));

            // The argument is the index into Usuarios; with users listed by name, index 2 is
            // VENDEDOR.
            d.SeleccionarUsuario(2); // VENDEDOR, id 2
            EXPECT_EQ(d.GroupBox2, QStringLiteral("Tipos de cubos permitidos para: VENDEDOR"));
            d.Node(QStringLiteral("121"))->Checked = true;
            d.Node(QStringLiteral("132"))->Checked = true;
            // GuardarYContinuarClick keeps the dialog open, so reselecting the same user shows
            // that tick 121 was reloaded from the saved rows.
            ui.Press([&] { d.GuardarYContinuarClick(); });
            EXPECT_EQ(ui.Messages.back().Text,
                      QStringLiteral("Los permisos del usuario: VENDEDOR han sido guardados correctamente."));
            d.SeleccionarUsuario(2);
            EXPECT_TRUE(d.Node(QStringLiteral("121"))->Checked);
            // Unticking 132 before the final save leaves VENDEDOR with a single right, 121, as the
            // counts below expect; this save also closes the dialog with mrCancel.
            d.Node(QStringLiteral("132"))->Checked = false;
            ui.Press([&] { d.GuardarClick(); });
        });
        form.Forms().FindForm(perm.Name())->ShowModal(ui);
        EXPECT_EQ(perm.ModalResult, mrCancel);
    }
    // The rights objects seeded by the first showing: 21 rows in all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_PERMISOS_USUARIOS")), 21);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_DERECHOS_USUARIOS WHERE USUARIO_ID = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_DERECHOS_USUARIOS WHERE USUARIO_ID = 2 AND "
                                   "CLAVE_OBJETO = '121'")),
              1);

    // A second showing leaves the 21 objects; 20 of them are seeded again.
    ExecSql(demo.Company(), QStringLiteral("UPDATE QVX_PERMISOS_USUARIOS SET POSICION = 99 WHERE CLAVE_OBJETO = '142'"));
    // Round 0 finds all 21 objects, so the POSICION of 99 set on 142 survives; after object 100 is
    // deleted, round 1 seeds again and 142 reads 2.
    for (int round = 0; round < 2; ++round) {
        TAppServices form(ui);
        open(form);
        dialog(form).TIPO_CONN = QStringLiteral("MSP");
        ui.OnForm<TfmPermUsuarios>(QStringLiteral("fmPermUsuarios"), [&](TfmPermUsuarios &d) { d.SalirClick(); });
        form.Forms().FindForm(QStringLiteral("fmPermUsuarios"))->ShowModal(ui);
        EXPECT_EQ(count(QStringLiteral("SELECT POSICION FROM QVX_PERMISOS_USUARIOS WHERE CLAVE_OBJETO = '142'")),
                  round == 0 ? 99 : 2);
        ExecSql(demo.Company(), QStringLiteral("DELETE FROM QVX_PERMISOS_USUARIOS WHERE CLAVE_OBJETO = '100'"));
    }

    // The user without right 110 is refused by the sales command.
    TAppServices form(ui);
    open(form);
    // The command is run as VENDEDOR, id 2, with IBDatabase2 open on the company copy and the
    // connection type MSP.
    form.State().IBDatabase2.DatabaseName = demo.Company();
    form.State().IBDatabase2.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    form.State().IBDatabase2.Open();
    form.State().TIPO_CONN = QStringLiteral("MSP");
    form.State().G_UsuarioId = 2;
    form.State().G_NomUsuario = QStringLiteral("VENDEDOR");
    ui.Messages.clear();
    // VENDEDOR has no row for 110, so Cubo11Click shows exactly one information message; right
    // 121, saved above, still gives a nonzero VerificaPermiso.
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], (TShownMessage{mtInformation, kNoRight}));
    EXPECT_NE(VerificaPermiso(form.State(), QStringLiteral("121")), 0);
}

TEST_F(Rights, CubeTypesOfAUserAreNotRepeated)
{
    TAppServices form(ui);
    open(form);
    // A type row with id -1 named Ventas is the only entry the dialog lists in TiposCubos.
    ExecSql(demo.Company(), QStringLiteral("INSERT INTO QVX_TIPOS_CUBOS (TIPO_CUBO_ID, NOMBRE) VALUES (-1, 'Ventas')"));
    TfmPermUsuarios &perm = dialog(form);
    perm.TIPO_CONN = QStringLiteral("MSP");
    ui.OnForm<TfmPermUsuarios>(perm.Name(), [&](TfmPermUsuarios &d) {
        EXPECT_EQ(d.TiposCubos, QStringList{QStringLiteral("Ventas")});
        // AgregarTipo returns true the first time; a repeat returns false, shows the information
        // message and leaves TiposPermitidos with one entry.
        EXPECT_TRUE(d.AgregarTipo(QStringLiteral("Ventas")));
        EXPECT_FALSE(d.AgregarTipo(QStringLiteral("Ventas")));
        EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, QStringLiteral("El tipo de cubo ya se encuentra registrado.")}));
        ASSERT_EQ(d.TiposPermitidos.size(), 1u);
        ui.Press([&] { d.GuardarClick(); });
    });
    perm.ShowModal(ui);
    // No user was selected, so the save is for the user shown first, whose rows are counted under
    // id 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_PERMISOS_USUARIOS_TC WHERE USUARIO_ID = 3")), 1);
}

TEST_F(Rights, GrantsGoToAPlainNameQuotedWithoutGrantOptionOrSystemObjects)
{
    TAppServices form(ui);
    open(form);
    // A table name holding a double quote, RARA"TABLA, which the grant must quote for the update
    // privilege checked below to exist.
    ExecSql(demo.Company(), QStringLiteral("CREATE TABLE \"RARA\"\"TABLA\" (X INTEGER)"));
    TfmPermUsuarios &perm = dialog(form);
    perm.TIPO_CONN = QStringLiteral("MSP");
    ui.OnForm<TfmPermUsuarios>(perm.Name(), [&](TfmPermUsuarios &d) {
        d.SeleccionarUsuario(2); // VENDEDOR
        ui.Press([&] { d.AplicarDerechosClick(); });
        // The progress display is hidden again once the apply has finished.
        EXPECT_FALSE(d.ProgressVisible);
        // A name that is not a plain user name is refused and nothing is granted.
        d.Usuarios[0].Nombre = QStringLiteral("ANA TO PUBLIC; --");
        d.UsuarioActual = 0;
        ui.Press([&] { d.AplicarDerechosClick(); });
        d.SalirClick();
    });
    perm.ShowModal(ui);
    auto privileges = [&](const char *where) {
        return count(QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE ") + QString::fromLatin1(where));
    };
    // VENDEDOR gets select on CLIENTES, update on the quoted table, execute on the procedure and
    // exactly one membership in USUARIO_MICROSIP, with no grant option and nothing on RDB$
    // relations.
    EXPECT_GT(privileges("RDB$USER = 'VENDEDOR' AND RDB$RELATION_NAME = 'CLIENTES' AND RDB$PRIVILEGE = 'S'"), 0);
    EXPECT_GT(privileges("RDB$USER = 'VENDEDOR' AND RDB$RELATION_NAME = 'RARA\"TABLA' AND RDB$PRIVILEGE = 'U'"), 0);
    EXPECT_GT(privileges("RDB$USER = 'VENDEDOR' AND RDB$RELATION_NAME = 'ORSP_VE_VENTAS_CLI' AND RDB$PRIVILEGE = 'X'"), 0);
    EXPECT_EQ(privileges("RDB$USER = 'VENDEDOR' AND RDB$RELATION_NAME = 'USUARIO_MICROSIP' AND RDB$PRIVILEGE = 'M'"), 1);
    EXPECT_EQ(privileges("RDB$USER = 'VENDEDOR' AND RDB$GRANT_OPTION = 1"), 0);
    EXPECT_EQ(privileges("RDB$USER = 'VENDEDOR' AND RDB$RELATION_NAME STARTING WITH 'RDB$'"), 0);
    EXPECT_EQ(privileges("RDB$USER STARTING WITH 'ANA'"), 0);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Type, mtError);
}

TEST_F(Rights, TheCatalogueCommandAsksForTheMainPassword)
{
    TAppServices form(ui);
    // The main connection is replaced by one that opens the demo copy as in the fixture and
    // reports success.
    form.Connections().Conectar_Base_FireBird_Principal = [&] {
        open(form);
        return true;
    };
    // Scripts the next password prompt: fills Edit1 and presses accept or cancel.
    auto typed = [&](const QString &password, bool accept) {
        ui.OnForm<TfmPasswdPpal>(QStringLiteral("fmPasswdPpal"), [=](TfmPasswdPpal &p) {
            p.Edit1 = password;
            accept ? p.AceptarClick() : p.CancelarClick();
        });
    };
    const QString key = QStringLiteral("\\SOFTWARE\\Quelva\\");
    const QString undefined = QStringLiteral("Defina la conexión principal antes de continuar. ");
    // An empty FB_PASS makes the command show only the undefined-connection text and stop.
    form.State().ConfigStore.SetRegistryData(TRootKey::LocalMachine, key, QStringLiteral("FB_PASS"), rdString,
                                             Variant(QString()));
    form.Commands().Click(QStringLiteral("Permisoausuarios1Click"));
    EXPECT_EQ(ui.Messages.back().Text, undefined);

    // FB_PASS holds the ciphered text of masterkey, so only that typed password is accepted; a
    // wrong one shows the invalid-password message and nothing more.
    form.State().ConfigStore.SetRegistryData(TRootKey::LocalMachine, key, QStringLiteral("FB_PASS"), rdString,
                                             Variant(CifrarTexto(QStringLiteral("masterkey"))));
    ui.Messages.clear();
    typed(QStringLiteral("otra"), true);
    form.Commands().Click(QStringLiteral("Permisoausuarios1Click"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("El password de SYSDBA de la conexión principal es inválido. Se "
                                                  "cancela la operación. "));
    typed(QStringLiteral("masterkey"), false);
    form.Commands().Click(QStringLiteral("Permisoausuarios1Click"));
    EXPECT_EQ(ui.Messages.size(), 1u) << "a cancelled prompt says nothing";

    // The right password opens the dialog on the main connection's system database.
    typed(QStringLiteral("masterkey"), true);
    size_t users = 0;
    ui.OnForm<TfmPermUsuarios>(QStringLiteral("fmPermUsuarios"), [&](TfmPermUsuarios &d) {
        // Opened through the command, the dialog uses the CAT connection type and lists the three
        // users; the message count stays at 1.
        EXPECT_EQ(d.TIPO_CONN, QStringLiteral("CAT"));
        users = d.Usuarios.size();
        d.SalirClick();
    });
    form.Commands().Click(QStringLiteral("Permisoausuarios1Click"));
    EXPECT_EQ(users, 3u);
    EXPECT_EQ(ui.Messages.size(), 1u);
}
