// A first-time user, end to end on the demo databases: a refused login on a
// private server, the company picked, the own tables made, the sales module
// run into the cube, a layout offered and opened.
#include "app/CompanyPicker.h"
#include "app/Form1.h"
#include "app/LoginForm.h"
#include "app/MainWindow.h"
#include "app/ModuleDialog.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/Clock.h"

#include "AppTestSupport.h"
#include "platform/firebird/FbTestSupport.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QString kEntries = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        // The same system database behind a private server, in a folder of its own.
        servedDatos = demo.Root() + QStringLiteral("/servidor/");
        QDir().mkpath(servedDatos + QStringLiteral("System"));
        ASSERT_TRUE(QFile::copy(demo.Datos() + QStringLiteral("System/Config.fdb"),
                                servedDatos + QStringLiteral("System/Config.fdb")));
        ASSERT_TRUE(server.Start()) << "scripts/firebird-server did not start";
        TRegistry registry;
        const QString key = kEntries + QStringLiteral("Servidor");
        SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(qint32(0)), rdInteger, QStringLiteral("Tipo de acceso"));
        SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(server.Host()), rdString,
                        QStringLiteral("Nombre del servidor"));
        SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(servedDatos), rdString,
                        QStringLiteral("Directorio de datos"));
    }

    TDemoCopy demo;
    TFbPrivateServer server;
    QString servedDatos;
    TScriptedUi ui;
};

TEST_F(FirstRun, RunningTheSalesModule)
{
    TForm1 form(ui);
    TMainWindow window(form);

    // 1. Nothing connected, nothing to print or upload.
    EXPECT_EQ(window.StatusPanel(0)->text(), QStringLiteral("Sin Conexión Microsip"));
    EXPECT_EQ(window.StatusPanel(1)->text(), QStringLiteral("Sin Conexión para Cubo"));
    for (const char *button : {"ToolButton1", "ToolButton4", "ToolButton6", "tbtnSincronizarQuelvaNube"})
        EXPECT_FALSE(window.Action(QString::fromLatin1(button))->isEnabled()) << button;

    // 3. The login: refused on the server with a wrong password, then the demo entry.
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&](TfmConfigConexion &login) {
        EXPECT_EQ(login.EditUsuario, QStringLiteral("SYSDBA"));
        EXPECT_TRUE(login.ComBoxConexionItems.contains(QStringLiteral("Demo")));
        login.ComBoxConexion = QStringLiteral("Servidor");
        login.EditContrasenia = QStringLiteral("equivocada");
        ui.Press([&] { login.btnAceptarClick(); });
        EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtError, QStringLiteral("El usuario o la contraseña no son válidos.")}));
        EXPECT_EQ(login.ModalResult, mrNone);

        login.ComBoxConexion = QStringLiteral("Demo");
        login.EditContrasenia = QStringLiteral("masterkey");
        ui.Press([&] { login.btnAceptarClick(); });
        EXPECT_EQ(login.ModalResult, mrOk);
    });
    // 4. The company picker: typing finds the company, Enter takes it.
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&](TfmEmpresas &picker) {
        EXPECT_EQ(picker.Companies(), QStringList({QStringLiteral("EMPRESA_DEMO"), QStringLiteral("SUCURSAL_NORTE")}));
        picker.dbEmpresasKeyPress(QStringLiteral("S"));
        EXPECT_EQ(picker.Row, 1);
        picker.dbEmpresasKeyPress(QStringLiteral("E"));
        ui.Press([&] { picker.btnAceptarClick(); });
    });
    // 6. The sales module's dialog, with its defaults.
    QDate from, to;
    ui.OnForm<TModuleDialog>(QStringLiteral("fmVentas1"), [&](TModuleDialog &dialog) {
        EXPECT_EQ(dialog.Caption, QStringLiteral("Módulo de Ventas"));
        EXPECT_EQ(dialog.OptionValue(QStringLiteral("TIPO_VENTA")), QStringLiteral("N"));
        EXPECT_EQ(dialog.OptionValue(QStringLiteral("DESGLOSE")), QStringLiteral("M"));
        EXPECT_EQ(dialog.dbFechaFin.date(), QDate::currentDate());
        dialog.dbFechaIni = dialog.dbFechaIni.addYears(-2);
        from = dialog.dbFechaIni.date();
        to = dialog.dbFechaFin.date();
        ui.Press([&] { dialog.BitBtn2Click(); });
    });
    ui.Files.push_back(QString()); // 7. the layout folder, first time: nothing chosen

    window.Action(QStringLiteral("Cubo11"))->trigger();

    const std::vector<TShownMessage> expected = {
        {mtError, QStringLiteral("El usuario o la contraseña no son válidos.")}};
    EXPECT_EQ(ui.Messages, expected);
    // 5. The company is open; its own tables are at the last version.
    EXPECT_EQ(form.TIPO_CONN, QStringLiteral("MSP"));
    EXPECT_EQ(form.G_NomUsuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(window.StatusPanel(0)->text(), demo.Company());
    EXPECT_EQ(window.StatusPanel(1)->text(), demo.Company());
    EXPECT_EQ(form.lblEmpresa, QStringLiteral("EMPRESA_DEMO"));
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT MAX(VERSION) FROM QVX_VERSION")).toInt(), 6);

    // 6. The cube holds the module's rows, printing is on, the upload is not (110 uploads nothing).
    ASSERT_TRUE(form.tvCube1.Active());
    // As many records as the module's query gives for the dialog's values.
    QString query = form.dsDataset.SelectSQL();
    query.replace(QStringLiteral(":FECHA_INICIAL"), QLatin1Char('\'') + from.toString(Qt::ISODate) + QLatin1Char('\''))
        .replace(QStringLiteral(":FECHA_FINAL"), QLatin1Char('\'') + to.toString(Qt::ISODate) + QLatin1Char('\''))
        .replace(QStringLiteral(":TIPO_VENTA"), QStringLiteral("'N'"))
        .replace(QStringLiteral(":DESGLOSE"), QStringLiteral("'M'"));
    const int rows = SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM (") + query + QLatin1Char(')')).toInt();
    EXPECT_GT(form.tvCube1.SourceHolder()->RecordsCount(), 100);
    EXPECT_EQ(form.tvCube1.SourceHolder()->RecordsCount(), rows);
    EXPECT_GE(form.tvCube1.Fields()->FieldIndex(QStringLiteral("VENTA_VE_IMPORTE")), 0);
    EXPECT_EQ(form.CUBO, QStringLiteral("Módulo de Ventas"));
    for (const char *button : {"ToolButton1", "ToolButton4", "ToolButton6"})
        EXPECT_TRUE(window.Action(QString::fromLatin1(button))->isEnabled()) << button;
    EXPECT_FALSE(window.Action(QStringLiteral("tbtnSincronizarQuelvaNube"))->isEnabled());
    EXPECT_EQ(form.tbtnSincronizarQuelvaNube.ImageIndex, 19);

    // 7. The layout folder of the module was offered.
    ASSERT_EQ(ui.FileFolders.size(), 1u);
    EXPECT_EQ(ui.FileFolders[0], demo.Home() + QStringLiteral("/EsquemasVentas/"));
    EXPECT_EQ(form.tvCube1.Caption(), QStringLiteral("Nombre: Módulo de Ventas"));

    // 8. The next module asks to close the cube; No keeps everything.
    form.Click(QStringLiteral("Cubo11Click"));
    EXPECT_EQ(ui.Messages.back(),
              (TShownMessage{mtConfirmation, QStringLiteral("Actualmente tiene un Cubo Abierto, ¿Desea cerrar el Cubo actual?")}));
    EXPECT_TRUE(form.tvCube1.Active());
    EXPECT_EQ(form.CUBO, QStringLiteral("Módulo de Ventas"));
}

} // namespace
