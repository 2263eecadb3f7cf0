// The lookup lists of custom cubes on the demo served by a private Firebird
// server, where passwords are checked: a lookup reads under the session
// user's own ERP login, in the parameter dialog and in the designer's test,
// never with the SYSDBA login the main connection opens the own tables with.
#include "custom/CubosDis.h"
#include "custom/CubosPer.h"
#include "custom/CustomCubes.h"
#include "custom/CustomSql.h"
#include "custom/Parametros.h"

#include "app/Catalogue.h"

#include "AppTestSupport.h"
#include "ServedErp.h"
#include "platform/firebird/FbTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ServedLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        ASSERT_TRUE(server.Start()) << "scripts/firebird-server did not start";
        AddErpEntry(QStringLiteral("Servidor"), server.Host(), demo.Datos());
        TAppServices setup(ui);
        SetServedMainConnection(setup.State().ConfigStore, server.Host(), demo.Datos());
        for (const char *company : {"EMPRESA_DEMO", "SUCURSAL_NORTE"})
            MakeServedOwnTables(setup, served(QLatin1String(company)));
    }
    QString served(const QString &company) const { return server.Host() + QLatin1Char(':') + demo.Company(company); }

    // Through the catalogue's design command: the list, on the cube with the key.
    void onTheList(const QString &clave, const std::function<void(TfmCubosPer &)> &script)
    {
        if (form.State().TIPO_CONN != QLatin1String("CAT")) // picked once, kept
            ui.OnForm<TfmConexionCat>(QStringLiteral("fmConexionCat"), [&](TfmConexionCat &p) {
                p.Row = 0;
                ui.Press([&] { p.btnAceptarClick(); });
            });
        ui.OnForm<TfmCubosPer>(QStringLiteral("fmCubosPer"), [&](TfmCubosPer &list) {
            for (int r = 0; r < list.dsCubos.RecordCount(); ++r)
                if (list.dsCubos.RowValue(r, QStringLiteral("CLAVE")).toString() == clave)
                    list.dsCubos.SetRecNo(r);
            ASSERT_EQ(list.dsCubos.AsString(QStringLiteral("CLAVE")), clave);
            script(list);
            list.Close();
        });
        form.Commands().Click(QStringLiteral("DiseodeCubosPersonalizadosMSSQL1Click"));
    }
    QString lastMessage() const { return ui.Messages.empty() ? QString() : ui.Messages.back().Text; }

    // VENDEDOR holds the catalogue cubes' design (146) alone, and the
    // catalogue one entry, on the second company.
    void letVendedorDesignCatalogueCubes()
    {
        for (const QString &sql :
             {QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS (USUARIO_ID, CLAVE_OBJETO) VALUES (2, '146')"),
              QStringLiteral("INSERT INTO QVX_TIPOS_CUBOS (TIPO_CUBO_ID, NOMBRE) VALUES (7, 'Ventas')"),
              QStringLiteral("INSERT INTO QVX_PERMISOS_USUARIOS_TC (PERMISO_USU_TC_ID, USUARIO_ID, TIPO_CUBO_ID) "
                             "VALUES (1, 2, 7)"),
              QStringLiteral("INSERT INTO QVX_CONEXIONES (CONEXION_ID, NOMBRE, USUARIO, PASSWD, STRING_CONN, "
                             "MOTOR) VALUES (1, 'Norte', 'SYSDBA', '%1', '%2', 'FB')")
                  .arg(CifrarTexto(QStringLiteral("masterkey")), served(QStringLiteral("SUCURSAL_NORTE")))})
            ExecSql(served(QStringLiteral("EMPRESA_DEMO")), sql);
    }
    // A catalogue cube, stored as a designer of before saved it, with a
    // lookup list for :D_VALOR.
    void addCatalogueCube(int id, const char *clave, const char *campo, const char *lookup)
    {
        const QString empresa = served(QStringLiteral("EMPRESA_DEMO"));
        ExecSql(empresa, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CUBO_ID, "
                                        "TIPO_CONN) VALUES (%1, '%2', 'Cubo %2', "
                                        "'SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :D_VALOR', 7, 'CAT')")
                             .arg(id)
                             .arg(QLatin1String(clave)));
        ExecSql(empresa, QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) "
                                        "VALUES (%1, %2, 'D_VALOR', '%3', '%4')")
                             .arg(id + 100)
                             .arg(id)
                             .arg(QLatin1String(campo), QLatin1String(lookup)));
    }
    // The designer's test of the cube's one lookup list; what it said.
    QString designersTest(const QString &clave)
    {
        ui.Messages.clear();
        ui.OnForm<TfmCubosDis>(QStringLiteral("fmCubosDis"), [&](TfmCubosDis &d) {
            ASSERT_EQ(d.dsCuboDet.RecordCount(), 1);
            ui.Press([&] { d.SpeedButton1Click(); });
            ui.Press([&] { d.tbSalirClick(); });
        });
        onTheList(clave, [&](TfmCubosPer &list) { ui.Press([&] { list.tbModificarClick(); }); });
        return lastMessage();
    }

    TDemoCopy demo{true};
    TFbPrivateServer server;
    TScriptedUi ui;
    TAppServices form{ui};
};

} // namespace

// VENDEDOR holds the catalogue cubes' design (146) alone. A lookup list on
// the catalogue's enciphered passwords is refused by the server itself, as
// for his own login; a lookup on the customers reads as before.
TEST_F(ServedLookups, ALookupReadsUnderTheUsersOwnLogin)
{
    const QString empresa = served(QStringLiteral("EMPRESA_DEMO"));
    letVendedorDesignCatalogueCubes();
    addCatalogueCube(9401, "CLAVES", "PASSWD", "SELECT PASSWD FROM QVX_CONEXIONES");
    addCatalogueCube(9402, "CLIENTES", "NOMBRE", "SELECT NOMBRE FROM CLIENTES ORDER BY NOMBRE");
    const QString cliente =
        SelectValue(empresa, QStringLiteral("SELECT FIRST 1 NOMBRE FROM CLIENTES ORDER BY NOMBRE")).toString();
    InstallCustomCubes(form.State(), form.Forms(), form.Cubes(), form.Commands());
    ScriptErpLogin(ui, QStringLiteral("Servidor"), QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    ASSERT_TRUE(form.Connections().Conectar_a_Base_Microsip());
    ui.Messages.clear();

    // The run: the passwords' list stops it; the customers' list is offered.
    onTheList(QStringLiteral("CLAVES"), [&](TfmCubosPer &list) { ui.Press([&] { list.tbAbrirClick(); }); });
    ASSERT_EQ(form.State().TIPO_CONN, QStringLiteral("CAT"));
    // The own tables are the main connection's, open as SYSDBA.
    EXPECT_EQ(form.State().IBDatabase1.Params.first(), QStringLiteral("user_name=SYSDBA"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                               {mtError, QStringLiteral("Campo o consulta de parámetro dinámico con error. "
                                                        "Parámetro: D_VALOR.")}}));
    EXPECT_FALSE(form.State().tvCube1.Active());
    QStringList offered;
    ui.OnForm<TfmParametros>(QStringLiteral("fmParametros"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Dinamicos.size(), 1u);
        offered = p.Dinamicos[0]->Items;
        ui.Press([&] { p.btnCancelarClick(); });
    });
    ui.Messages.clear();
    onTheList(QStringLiteral("CLIENTES"), [&](TfmCubosPer &list) { ui.Press([&] { list.tbAbrirClick(); }); });
    EXPECT_TRUE(ui.Messages.empty()) << lastMessage().toStdString();
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), cliente);

    // The designer's test of each list runs where the dialog reads it: the
    // server's own refusal, and the customers' list read well.
    const struct {
        const char *clave, *told;
    } tests[] = {{"CLAVES", "no permission for SELECT access to TABLE QVX_CONEXIONES"},
                 {"CLIENTES", "La consulta se ejecutó correctamente."}};
    for (const auto &t : tests) {
        const QString told = designersTest(QLatin1String(t.clave));
        EXPECT_TRUE(told.contains(QString::fromUtf8(t.told))) << t.clave << ": " << told.toStdString();
    }
}

// VENDEDOR's ERP password is changed while he is logged in: the server then
// refuses his login, and a lookup list says so and that he must log in
// again, in the parameter dialog and in the designer's test, instead of
// blaming the list's query.
TEST_F(ServedLookups, ALookupUnderARefusedLoginSaysSo)
{
    letVendedorDesignCatalogueCubes();
    addCatalogueCube(9402, "CLIENTES", "NOMBRE", "SELECT NOMBRE FROM CLIENTES ORDER BY NOMBRE");
    InstallCustomCubes(form.State(), form.Forms(), form.Cubes(), form.Commands());
    ScriptErpLogin(ui, QStringLiteral("Servidor"), QStringLiteral("VENDEDOR"), QStringLiteral("vendedor"));
    ASSERT_TRUE(form.Connections().Conectar_a_Base_Microsip());
    ExecSql(served(QStringLiteral("EMPRESA_DEMO")), QStringLiteral("ALTER USER VENDEDOR PASSWORD 'cambiada'"));
    ui.Messages.clear();

    onTheList(QStringLiteral("CLIENTES"), [&](TfmCubosPer &list) { ui.Press([&] { list.tbAbrirClick(); }); });
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                               {mtError, QStringLiteral("La lista del parámetro D_VALOR no se lee: el servidor "
                                                        "rechazó el usuario y la contraseña con que inició la "
                                                        "sesión de Microsip; vuelva a iniciar sesión.")}}));
    EXPECT_FALSE(form.State().tvCube1.Active());
    EXPECT_EQ(designersTest(QStringLiteral("CLIENTES")),
              QStringLiteral("La consulta no se ejecuta: el servidor rechazó el usuario y la contraseña con que "
                             "inició la sesión de Microsip; vuelva a iniciar sesión."));
}
