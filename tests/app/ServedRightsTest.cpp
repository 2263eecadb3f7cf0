// Rights on the demo served by a private Firebird server, where passwords are
// checked: the main connection's ERP is that server's. A login on a second
// server (its SYSDBA password differs) or on an embedded copy opens nothing of
// the main connection, the catalogue or the cloud; a command is judged by the
// rights of the company it acts on; an administration login that is
// cancelled leaves the user logged in; a report's query reads with the
// user's own login.
#include "app/AppServices.h"
#include "app/Catalogue.h"
#include "app/CompanyPicker.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"
#include "app/MainWindow.h"
#include "app/PermUsuarios.h"
#include "app/RightsCommands.h"
#include "app/rpxFIBComponents.h"

#include "AppTestSupport.h"
#include "ServedErp.h"
#include "ScriptedUi.h"
#include "platform/firebird/FbTestSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString kWrongPassword = QStringLiteral("El usuario o la contraseña no son válidos.");

// The system database and the first company, copied to a folder of their own.
QString copyOfTheErp(const QString &datos, const QString &to)
{
    QDir().mkpath(to + QStringLiteral("System"));
    for (const char *file : {"System/Config.fdb", "EMPRESA_DEMO.fdb"})
        QFile::copy(datos + QLatin1String(file), to + QLatin1String(file));
    return to;
}

class ServedRights : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        // The copies go first: the servers hold their files open.
        const QString own = copyOfTheErp(demo.Datos(), demo.Root() + QStringLiteral("/propio/"));
        const QString copy = copyOfTheErp(demo.Datos(), demo.Root() + QStringLiteral("/copia/"));
        ASSERT_TRUE(server.Start()) << "scripts/firebird-server did not start";
        ASSERT_TRUE(ownServer.Start()) << "the second server did not start";
        AddErpEntry(QStringLiteral("Servidor"), server.Host(), demo.Datos());
        AddErpEntry(QStringLiteral("Propio"), ownServer.Host(), own);
        AddErpEntry(QStringLiteral("Copia"), QString(), copy);

        TAppServices setup(ui);
        SetServedMainConnection(setup.State().ConfigStore, server.Host(), demo.Datos());
        for (const char *company : {"EMPRESA_DEMO", "SUCURSAL_NORTE"})
            MakeServedOwnTables(setup, served(QLatin1String(company)));
    }

    // A company of the served demo, by the name the server knows it.
    QString served(const QString &company) const { return server.Host() + QLatin1Char(':') + demo.Company(company); }

    void scriptLogin(const QString &entry, const QString &user, const QString &password,
                     const QString &company = QStringLiteral("EMPRESA_DEMO"))
    {
        ScriptErpLogin(ui, entry, user, password, company);
    }
    void logIn(TAppServices &form, const QString &entry, const QString &user, const QString &password,
               const QString &company = QStringLiteral("EMPRESA_DEMO"))
    {
        scriptLogin(entry, user, password, company);
        ASSERT_TRUE(form.Connections().Conectar_a_Base_Microsip()) << entry.toStdString();
        ui.Messages.clear();
        ui.FormsShown.clear();
    }
    size_t shown(const QString &form) const { return size_t(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), form)); }

    // What a report's query reads as the session stands: the values of its
    // column V, or the report's refusal.
    struct TReportRead {
        QStringList values;
        QString refusal;
    };
    static TReportRead reportRead(const char *sql)
    {
        TrpxFIBQuery query;
        query.SetName(QStringLiteral("Consulta1"));
        query.SetSQL(QLatin1String(sql));
        TReportRead read;
        try {
            for (query.First(); !query.Eof(); query.Next()) {
                Variant v;
                query.FieldValue(QStringLiteral("V"), v);
                read.values << v.AsString().trimmed();
            }
        } catch (const ERpxError &e) {
            read.refusal = e.Message;
        }
        return read;
    }

    TDemoCopy demo{true};
    TFbPrivateServer server;
    TFbPrivateServer ownServer{QStringLiteral("otraclave")};
    TScriptedUi ui;
};

} // namespace

// The server holds the demo's character set: its texts arrive whole.
TEST_F(ServedRights, TheServerReadsTheDemosAccentedTexts)
{
    EXPECT_EQ(SelectValue(served(QStringLiteral("EMPRESA_DEMO")),
                          QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE CLIENTE_ID = 2"))
                  .toString(),
              QStringLiteral("Comercial Peñasco"));
}

TEST_F(ServedRights, ASysdbaLoginOnAnotherErpOpensNothingOfTheMainConnection)
{
    const struct {
        const char *entry, *password;
    } others[] = {{"Propio", "otraclave"}, {"Copia", "cualquiera"}};
    for (const auto &other : others) {
        SCOPED_TRACE(other.entry);
        TAppServices form(ui);
        logIn(form, QLatin1String(other.entry), QStringLiteral("SYSDBA"), QLatin1String(other.password));
        ASSERT_EQ(form.State().G_NomUsuario, QStringLiteral("SYSDBA"));

        // The main connection's commands: its SYSDBA password is still asked
        // for, and without it nothing opens.
        for (const QString &handler : MainConnectionCommands()) {
            ui.Messages.clear();
            form.Commands().Click(handler);
            EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}))
                << handler.toStdString();
            EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmPasswdPpal")) << handler.toStdString();
        }
        // The cloud: the dashboard, the upload and the emptying of the tables,
        // the last one after its own SYSDBA login on the same ERP.
        for (int login = 0; login < 2; ++login) // the dashboard's ERP login, the emptying's own
            scriptLogin(QLatin1String(other.entry), QStringLiteral("SYSDBA"), QLatin1String(other.password));
        ui.Confirmations = {true};
        for (const char *handler : {"tbtnEnlaceQuelvaNubeClick", "tbtnSincronizarQuelvaNubeClick",
                                    "InicializarQuelvaNube1Click"}) {
            ui.Messages.clear();
            form.Commands().Click(QLatin1String(handler));
            EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}})) << handler;
        }
        EXPECT_EQ(ui.Confirmations.size(), 1u) << "nothing asked to empty the cloud";
        for (const TCubeCommand &c : CubeCommands()) {
            if (!c.Dialog.isEmpty() && c.Connection != TCommandConnection::Erp) {
                EXPECT_EQ(shown(c.Dialog), 0u) << c.Handler.toStdString();
            }
        }
        for (const char *dialog : {"fmConexionCat", "fmConexiones", "Form33"})
            EXPECT_EQ(shown(QLatin1String(dialog)), 0u) << dialog;
        EXPECT_NE(form.State().TIPO_CONN, QStringLiteral("CAT"));
        ui.Forms.clear();
    }

    // The same login on the main connection's own server opens the catalogue.
    TAppServices form(ui);
    logIn(form, QStringLiteral("Servidor"), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text.toStdString();
    EXPECT_EQ(shown(QStringLiteral("fmConexiones")), 1u);
    EXPECT_EQ(shown(QStringLiteral("fmPasswdPpal")), 0u);
}

TEST_F(ServedRights, ACommandIsJudgedByTheRightsOfTheCompanyItActsOn)
{
    // SUPERVISOR (id 1) holds the sales module and the catalogue's cube types
    // in the main company, nothing in the branch.
    for (const char *key : {"110", "145"})
        ExecSql(served(QStringLiteral("EMPRESA_DEMO")),
                QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS (USUARIO_ID, CLAVE_OBJETO) VALUES (1, '%1')")
                    .arg(QLatin1String(key)));
    TAppServices form(ui);
    logIn(form, QStringLiteral("Servidor"), QStringLiteral("SUPERVISOR"), QStringLiteral("supervisor"),
          QStringLiteral("SUCURSAL_NORTE"));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}));

    // The cube types of the catalogue: the main company's rights, which hold it.
    ui.Messages.clear();
    form.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text.toStdString();
    EXPECT_EQ(form.State().IBDatabase1.DatabaseName, served(QStringLiteral("EMPRESA_DEMO")));

    // The sales module again: the branch is logged in to anew and judged by its own rights.
    scriptLogin(QStringLiteral("Servidor"), QStringLiteral("SUPERVISOR"), QStringLiteral("supervisor"),
                QStringLiteral("SUCURSAL_NORTE"));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    EXPECT_EQ(shown(QStringLiteral("fmConfigConexion")), 1u);
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}));
    EXPECT_EQ(shown(QStringLiteral("fmVentas1")), 0u);
    EXPECT_FALSE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().IBDatabase1.DatabaseName, served(QStringLiteral("SUCURSAL_NORTE")));
}

TEST_F(ServedRights, CancellingAnAdministrationLoginKeepsTheUserLoggedIn)
{
    TAppServices form(ui);
    logIn(form, QStringLiteral("Servidor"), QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    TfmConfigConexion &login = form.Forms().fmConfigConexion();
    auto stillVendedor = [&](const char *handler) {
        EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP")) << handler;
        EXPECT_EQ(form.State().G_UsuarioId, 2) << handler;
        EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("VENDEDOR")) << handler;
        EXPECT_TRUE(form.State().IBDatabase1.Connected()) << handler;
        EXPECT_TRUE(form.State().IBDatabase2.Connected()) << handler;
        EXPECT_EQ(form.State().IBDatabase1.DatabaseName, served(QStringLiteral("EMPRESA_DEMO"))) << handler;
        EXPECT_EQ(login.EditUsuario, QStringLiteral("VENDEDOR")) << handler;
        EXPECT_EQ(login.EditContrasenia, QStringLiteral("vendedor")) << handler;
        EXPECT_TRUE(login.EditUsuarioEnabled) << handler;
        EXPECT_FALSE(login.IBDatabase2.Connected()) << "no SYSDBA attachment is left: " << handler;
        EXPECT_EQ(shown(QStringLiteral("fmPermUsuarios")), 0u) << handler;
    };
    for (const char *handler : {"PermisosaUsuarios1Click", "InicializarQuelvaNube1Click"}) {
        // A wrong SYSDBA password, refused by the server, then Cancel.
        ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &l) {
            EXPECT_EQ(l.EditUsuario, QStringLiteral("SYSDBA"));
            EXPECT_FALSE(l.EditUsuarioEnabled);
            l.ComBoxConexion = QStringLiteral("Servidor");
            l.EditContrasenia = QStringLiteral("equivocada");
            ui.Press([&] { l.btnAceptarClick(); });
            EXPECT_EQ(l.ModalResult, mrNone);
            l.btnCancelarClick();
        });
        ui.Messages.clear();
        form.Commands().Click(QLatin1String(handler));
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtError, kWrongPassword}})) << handler;
        stillVendedor(handler);

        // The right password, but no company picked.
        ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &l) {
            l.ComBoxConexion = QStringLiteral("Servidor");
            l.EditContrasenia = QStringLiteral("masterkey");
            ui.Press([&] { l.btnAceptarClick(); });
            EXPECT_EQ(l.ModalResult, mrNone);
            l.btnCancelarClick();
        });
        ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&](TfmEmpresas &p) { ui.Press([&] { p.btnCancelarClick(); }); });
        form.Commands().Click(QLatin1String(handler));
        stillVendedor(handler);
    }

    // The administrator's login itself opens the rights on the company.
    scriptLogin(QStringLiteral("Servidor"), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    size_t users = 0;
    ui.OnForm<TfmPermUsuarios>(QStringLiteral("fmPermUsuarios"), [&](TfmPermUsuarios &d) {
        users = d.Usuarios.size();
        d.SalirClick();
    });
    form.Commands().Click(QStringLiteral("PermisosaUsuarios1Click"));
    EXPECT_EQ(users, 3u);
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(login.EditUsuarioEnabled);
}

// The catalogue's passwords (SYSDBA's of every catalogued database) and the
// server's users are out of a report's reach for a user who holds the cube
// designer's right alone: the query runs under his own ERP login, never on
// the own-tables connection, which the main connection opens with the
// stored SYSDBA password; and a command refused there closes it again.
TEST_F(ServedRights, AReportQueryReadsUnderTheUsersOwnLogin)
{
    ExecSql(served(QStringLiteral("EMPRESA_DEMO")),
            QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS (USUARIO_ID, CLAVE_OBJETO) VALUES (2, '143')"));
    ExecSql(served(QStringLiteral("EMPRESA_DEMO")),
            QStringLiteral("INSERT INTO QVX_CONEXIONES (CONEXION_ID, NOMBRE, USUARIO, PASSWD, STRING_CONN, MOTOR) "
                           "VALUES (1, 'Norte', 'SYSDBA', '%1', '%2', 'FB')")
                .arg(CifrarTexto(QStringLiteral("masterkey")), served(QStringLiteral("SUCURSAL_NORTE"))));
    TAppServices form(ui);
    TMainWindow window(form);
    TrpxFIBComponents::SetSelectCheck([](const QString &) { return QString(); });
    const QString noPermission = QStringLiteral("no permission for SELECT access to TABLE QVX_CONEXIONES");
    auto readsAsVendedor = [&](const char *when) {
        EXPECT_TRUE(reportRead("SELECT PASSWD AS V FROM QVX_CONEXIONES").refusal.contains(noPermission)) << when;
        // Firebird shows a user who is no administrator his own row alone.
        EXPECT_EQ(reportRead("SELECT SEC$USER_NAME AS V FROM SEC$USERS").values, QStringList{"VENDEDOR"}) << when;
        EXPECT_EQ(reportRead("SELECT CURRENT_USER AS V FROM RDB$DATABASE").values, QStringList{"VENDEDOR"}) << when;
    };

    logIn(form, QStringLiteral("Servidor"), QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    readsAsVendedor("after the login");

    // The catalogue of connections, refused: the main connection it opened is closed.
    form.Commands().Click(QStringLiteral("CatlogodeConexiones1Click"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}));
    EXPECT_EQ(shown(QStringLiteral("fmConexiones")), 0u);
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
    EXPECT_EQ(reportRead("SELECT PASSWD AS V FROM QVX_CONEXIONES").refusal,
              QStringLiteral("La consulta Consulta1 del reporte no se ejecuta: ") + gMensajeSinDerecho);

    // Through the catalogue the own tables are the main connection's, open as
    // SYSDBA; a command refused there leaves that connection to the kind.
    ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"), [&](TfmConexionCat &p) {
        p.Row = 0;
        ui.Press([&] { p.btnAceptarClick(); });
    });
    form.Commands().Click(QStringLiteral("ConectarseaMSSQL1Click"));
    ASSERT_EQ(form.State().TIPO_CONN, QStringLiteral("CAT"));
    ui.Messages.clear();
    form.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}));
    ASSERT_TRUE(form.State().IBDatabase1.Connected());
    EXPECT_EQ(form.State().IBDatabase1.DatabaseName, served(QStringLiteral("EMPRESA_DEMO")));
    readsAsVendedor("on the catalogue connection");

    // A pick cancelled: the main connection opened for it closes.
    ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"), [](TfmConexionCat &p) { p.btnCancelarClick(); });
    form.Commands().Click(QStringLiteral("CambiardeEmpresaMSSQL1Click"));
    EXPECT_TRUE(form.State().TIPO_CONN.isEmpty());
    EXPECT_FALSE(form.State().IBDatabase1.Connected());
}

// VENDEDOR's ERP password is changed while he is logged in: a report's query,
// which attaches under his login, then says that the server refused it and
// that he must log in again, instead of the server's own words.
TEST_F(ServedRights, AReportQueryUnderARefusedLoginSaysSo)
{
    TAppServices form(ui);
    TMainWindow window(form);
    TrpxFIBComponents::SetSelectCheck([](const QString &) { return QString(); });
    ExecSql(served(QStringLiteral("EMPRESA_DEMO")),
            QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS (USUARIO_ID, CLAVE_OBJETO) VALUES (2, '143')"));
    logIn(form, QStringLiteral("Servidor"), QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    const char *const currentUser = "SELECT CURRENT_USER AS V FROM RDB$DATABASE";
    ASSERT_EQ(reportRead(currentUser).values, QStringList{"VENDEDOR"});

    ExecSql(served(QStringLiteral("EMPRESA_DEMO")), QStringLiteral("ALTER USER VENDEDOR PASSWORD 'cambiada'"));
    EXPECT_EQ(reportRead(currentUser).refusal,
              QStringLiteral("La consulta Consulta1 del reporte no se ejecuta: el servidor rechazó el usuario y la "
                             "contraseña con que inició la sesión de Microsip; vuelva a iniciar sesión."));
}
