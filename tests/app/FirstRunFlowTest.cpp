// A first-time user, end to end on the demo databases: a refused login on a
// private server, the company picked, the own tables made, the sales module
// run into the cube, a layout saved from the grid's toolbar and opened on the
// next run, the grid printed to a PDF.
#include "app/CompanyPicker.h"
#include "app/AppServices.h"
#include "app/LoginForm.h"
#include "app/MainWindow.h"
#include "app/ModuleDialog.h"
#include "app/ReportPreviewForm.h"

#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "platform/widgets/Menus.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/Clock.h"

#include "AppTestSupport.h"
#include "platform/firebird/FbTestSupport.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kEntries = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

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
    TDialogsThroughPort dialogs{ui};
};

TEST_F(FirstRun, RunningTheSalesModule)
{
    TAppServices form(ui);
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
        EXPECT_EQ(dialog.dbFechaFin.date(), DemoLastDay());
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
    EXPECT_EQ(form.State().TIPO_CONN, QStringLiteral("MSP"));
    EXPECT_EQ(form.State().G_NomUsuario, QStringLiteral("SYSDBA"));
    EXPECT_EQ(window.StatusPanel(0)->text(), demo.Company());
    EXPECT_EQ(window.StatusPanel(1)->text(), demo.Company());
    EXPECT_EQ(form.State().lblEmpresa, QStringLiteral("EMPRESA_DEMO"));
    EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT MAX(VERSION) FROM QVX_VERSION")).toInt(), 6);

    // 6. The cube holds the module's rows, printing is on, the upload is not (110 uploads nothing).
    ASSERT_TRUE(form.State().tvCube1.Active());
    // As many records as the module's query gives for the dialog's values.
    QString query = form.State().dsDataset.SelectSQL();
    query.replace(QStringLiteral(":FECHA_INICIAL"), QLatin1Char('\'') + from.toString(Qt::ISODate) + QLatin1Char('\''))
        .replace(QStringLiteral(":FECHA_FINAL"), QLatin1Char('\'') + to.toString(Qt::ISODate) + QLatin1Char('\''))
        .replace(QStringLiteral(":TIPO_VENTA"), QStringLiteral("'N'"))
        .replace(QStringLiteral(":DESGLOSE"), QStringLiteral("'M'"));
    const int rows = SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM (") + query + QLatin1Char(')')).toInt();
    EXPECT_GT(form.State().tvCube1.SourceHolder()->RecordsCount(), 100);
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), rows);
    EXPECT_GE(form.State().tvCube1.Fields()->FieldIndex(QStringLiteral("VENTA_VE_IMPORTE")), 0);
    EXPECT_EQ(form.State().CUBO, QStringLiteral("Módulo de Ventas"));
    for (const char *button : {"ToolButton1", "ToolButton4", "ToolButton6"})
        EXPECT_TRUE(window.Action(QString::fromLatin1(button))->isEnabled()) << button;
    EXPECT_FALSE(window.Action(QStringLiteral("tbtnSincronizarQuelvaNube"))->isEnabled());
    EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.ImageIndex, 19);

    // 7. The layout folder of the module was offered.
    ASSERT_EQ(ui.FileFolders.size(), 1u);
    EXPECT_EQ(ui.FileFolders[0], demo.Home() + QStringLiteral("/EsquemasVentas/"));
    EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: Módulo de Ventas"));

    // 8. The next module asks to close the cube; No keeps everything.
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    EXPECT_EQ(ui.Messages.back(),
              (TShownMessage{mtConfirmation, QStringLiteral("Actualmente tiene un Cubo Abierto, ¿Desea cerrar el Cubo actual?")}));
    EXPECT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().CUBO, QStringLiteral("Módulo de Ventas"));

    // 9. The sellers' sales on the rows, saved by the layout entry of the grid's Save button.
    TtvxSlice &slice = form.State().tvSlice1;
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("VENDEDOR")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("VENTA_VE_IMPORTE")),
                                          QStringLiteral("Importe"), af_Sum);
    slice.EndUpdate();
    Variant total;
    ASSERT_TRUE(slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, 0, total));
    const QString layout = demo.Home() + QStringLiteral("/EsquemasVentas/Por vendedor.mds");
    ui.Files.push_back(layout);
    window.ToolBar()->ButtonOf(SliceGridToolbarItems().Items(0))->DropdownMenu()->Items().Items(1)->Click();
    ASSERT_TRUE(QFile::exists(layout));

    // 10. The module again, on a closed cube: the saved layout is chosen and named.
    ui.Confirmations = {true};
    ui.OnForm<TModuleDialog>(QStringLiteral("fmVentas1"), [&](TModuleDialog &dialog) {
        dialog.dbFechaIni.setDate(from);
        ui.Press([&] { dialog.BitBtn2Click(); });
    });
    ui.Files.push_back(layout);
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: Módulo de Ventas  -  Esquema: Por vendedor.mds"));
    ASSERT_EQ(slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(slice.YAxisContainer()->Fields()->GetItem(0)->Name(), QStringLiteral("VENDEDOR"));
    Variant reopened;
    ASSERT_TRUE(slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, 0, reopened));
    EXPECT_EQ(reopened, total);

    // 11. The grid printed through its template and exported to a PDF.
    const QString pdf = demo.Root() + QStringLiteral("/ventas.pdf");
    ui.OnForm<TReportPreview>(QStringLiteral("rpxPreview"), [&](TReportPreview &preview) {
        ui.Files.push_back(pdf);
        ui.Press([&] { preview.ExportPdfClick(); });
        ui.Press([&] { preview.CloseClick(); });
    });
    window.Action(QStringLiteral("ToolButton1"))->trigger();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Módulo de Ventas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de"))) << text.toStdString();
    EXPECT_EQ(ui.Messages.back().Type, mtConfirmation) << ui.Messages.back().Text.toStdString();
}

} // namespace
