// The commands that work on the open cube's query, the three print buttons
// and the upload, after each login that can close that query under the open
// cube: the ERP login that the cube types and the dashboard link ask for
// without closing the cube first, accepted or cancelled, under a cube of the
// ERP company and under one of a catalogue connection. On the demo databases.
#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/Catalogue.h"
#include "app/CompanyPicker.h"
#include "app/LoginForm.h"
#include "app/MainWindow.h"
#include "app/ModuleDialog.h"
#include "app/RightsCommands.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString kPrintHandlers[] = {QStringLiteral("ToolButton1Click"), QStringLiteral("ToolButton4Click"),
                                  QStringLiteral("ToolButton6Click")};
const QString kQueryClosed =
    QStringLiteral("la consulta del cubo abierto se cerró al cambiar de conexión. Ejecute el cubo de nuevo.");

enum class TCubeOf { Erp, Catalogue };

class CubeQueryLogins : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        // The catalogue's entry of the marketing database, in the own tables
        // the main connection makes.
        {
            TAppServices form(ui);
            ASSERT_TRUE(form.Connections().Conectar_Base_FireBird_Principal());
            form.Connections().Desconectar();
        }
        ExecSql(demo.Company(), QStringLiteral("INSERT INTO QVX_CONEXIONES (CONEXION_ID, NOMBRE, USUARIO, PASSWD, "
                                               "STRING_CONN, MOTOR) VALUES (1, 'Mercadotecnia', 'SYSDBA', '%1', "
                                               "'%2', 'FB')")
                                    .arg(CifrarTexto(QStringLiteral("masterkey")), demo.Marketing()));
        // Templates the print commands find; what they would show is recorded.
        ASSERT_TRUE(QDir(demo.Home()).mkpath(QStringLiteral("Reportes")));
        for (const char *name : {"RepGrid.rp3", "RepGrafica.rp3", "RepGridGrafica.rp3"}) {
            QFile f(demo.Home() + QStringLiteral("/Reportes/") + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        form.Printing().ShowReport = [this](const QString &, const QString &) { ++reportsShown; };
    }

    // The next ERP login: SYSDBA on the demo's entry and its first company,
    // or the dialog closed with its close box.
    void nextLogin(bool accepted)
    {
        if (!accepted)
            return;
        ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [this](TfmConfigConexion &login) {
            login.EditUsuario = QStringLiteral("SYSDBA");
            login.ComBoxConexion = QStringLiteral("Demo");
            login.EditContrasenia = QStringLiteral("masterkey");
            ui.Press([&] { login.btnAceptarClick(); });
        });
        ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"),
                               [this](TfmEmpresas &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
    }
    // A module run into the cube: on the ERP company the sales, point-of-sale
    // and inventory module, whose rows may be uploaded; on the catalogue's
    // marketing database the opportunities.
    void openCube(TCubeOf origin)
    {
        QString dialog = QStringLiteral("fmVentaPdvInv1"),
                handler = QStringLiteral("ModulodeVentasPDVeInventarios1Click");
        if (origin == TCubeOf::Erp) {
            nextLogin(true);
        } else {
            SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
            ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"),
                                      [this](TfmConexionCat &picker) { ui.Press([&] { picker.btnAceptarClick(); }); });
            dialog = QStringLiteral("fmVelmoFO1");
            handler = QStringLiteral("Oportunidades1Click");
        }
        ui.Confirmations.push_back(true); // a cube open before closes
        ui.OnForm<TModuleDialog>(dialog, [this](TModuleDialog &d) { ui.Press([&] { d.BitBtn2Click(); }); });
        form.Commands().Click(handler);
        ASSERT_TRUE(form.State().tvCube1.Active()) << (ui.Messages.empty() ? "" : ui.Texts().back().toStdString());
        ASSERT_EQ(form.State().TIPO_CONN, origin == TCubeOf::Erp ? QStringLiteral("MSP") : QStringLiteral("CAT"));
        ui.Forms.clear();
        ui.Confirmations.clear();
    }
    // The four buttons as the program's state and the window show them.
    void expectButtons(bool print, bool upload)
    {
        const TAppState &s = form.State();
        for (const TToolButtonState *b : {&s.ToolButton1, &s.ToolButton4, &s.ToolButton6})
            EXPECT_EQ(b->Enabled, print);
        EXPECT_EQ(s.tbtnSincronizarQuelvaNube.Enabled, upload);
        EXPECT_EQ(s.tbtnSincronizarQuelvaNube.ImageIndex, upload ? 17 : 19);
        for (const char *action : {"ToolButton1", "ToolButton4", "ToolButton6"})
            EXPECT_EQ(window.Action(QLatin1String(action))->isEnabled(), print) << action;
        EXPECT_EQ(window.Action(QStringLiteral("tbtnSincronizarQuelvaNube"))->isEnabled(), upload);
    }

    TDemoCopy demo{true};
    TScriptedUi ui;
    TAppServices form{ui};
    TMainWindow window{form};
    int reportsShown = 0;
};

} // namespace

// Under a cube of the ERP company, the main connection's cube types come
// first: they leave the cube's query as it was, and the buttons with it; the
// ERP's own command then asks for the login again, which closes the query.
TEST_F(CubeQueryLogins, TheButtonsFollowTheQueryThatALoginCloses)
{
    const struct {
        const char *name;
        TCubeOf origin;
        const char *command; // an ERP command that does not close the cube first
        bool loginAccepted;
    } cases[] = {
        {"ERP, cube types, login", TCubeOf::Erp, "iposdeCubos1Click", true},
        {"ERP, cube types, login closed", TCubeOf::Erp, "iposdeCubos1Click", false},
        {"ERP, dashboard, login", TCubeOf::Erp, "tbtnEnlaceQuelvaNubeClick", true},
        {"catalogue, cube types, login", TCubeOf::Catalogue, "iposdeCubos1Click", true},
        {"catalogue, dashboard, login closed", TCubeOf::Catalogue, "tbtnEnlaceQuelvaNubeClick", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openCube(c.origin);
        // The marketing modules leave the upload state as the cube before left it.
        const bool uploadable = form.State().gEnvDatos == QLatin1String("S");
        ASSERT_TRUE(uploadable || c.origin == TCubeOf::Catalogue);
        expectButtons(true, uploadable);
        if (c.origin == TCubeOf::Erp) {
            // The main connection's cube types (their window closed at once):
            // the own tables move, the cube's query stays and still prints.
            form.Commands().Click(QStringLiteral("Catlogodetiposdecubospersonalizados1Click"));
            ASSERT_TRUE(form.State().CubeQueryOpen());
            ASSERT_NE(form.State().TIPO_CONN, QStringLiteral("MSP"));
            expectButtons(true, uploadable);
            ui.Messages.clear();
            form.Commands().Click(kPrintHandlers[0]);
            EXPECT_EQ(reportsShown, 1);
            EXPECT_TRUE(ui.Messages.empty());
            reportsShown = 0;
        }

        const size_t loginsBefore =
            std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmConfigConexion"));
        nextLogin(c.loginAccepted);
        form.Commands().Click(QLatin1String(c.command));
        EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmConfigConexion")),
                  loginsBefore + 1)
            << "the login was asked for";
        EXPECT_EQ(form.State().TIPO_CONN, c.loginAccepted ? QStringLiteral("MSP") : QString());
        // The cube stays on screen; what needs its query is off.
        EXPECT_TRUE(form.State().tvCube1.Active());
        EXPECT_FALSE(form.State().CubeQueryOpen());
        expectButtons(false, false);
        if (&c == &cases[0]) {
            // For people to look at: the cube on screen, its print and upload buttons off.
            window.resize(1366, 768);
            QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
            window.grab().save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/cube_query_closed_by_login.png"));
        }

        // Pressed all the same (a script does), each says why and does nothing.
        ui.Messages.clear();
        for (const QString &handler : kPrintHandlers)
            form.Commands().Click(handler);
        EXPECT_EQ(ui.Messages, std::vector<TShownMessage>(
                                   3, {mtInformation, QStringLiteral("No es posible imprimir: ") + kQueryClosed}));
        EXPECT_EQ(reportsShown, 0);
        ui.Messages.clear();
        form.Commands().Click(QStringLiteral("tbtnSincronizarQuelvaNubeClick"));
        // Without the own tables of a login no right holds, and that is told first.
        const QString upload =
            c.loginAccepted
                ? QStringLiteral("No es posible sincronizar información con el servicio AWS: ") + kQueryClosed
                : gMensajeSinDerecho;
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, upload}}));
        EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmSplashScreen")), 0);
        ui.Messages.clear();
        ui.Forms.clear();
    }

    // Run again, the cube has its query and the buttons are on.
    openCube(TCubeOf::Erp);
    expectButtons(true, true);
    form.Commands().Click(kPrintHandlers[2]);
    EXPECT_EQ(reportsShown, 1);
}
