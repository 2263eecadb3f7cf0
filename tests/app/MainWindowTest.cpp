// The main window: its menu, tool buttons and panels, the cube events that
// switch printing and upload, the print commands, closing.
#include "app/AppServices.h"
#include "app/MainWindow.h"
#include "app/RightsCommands.h"
#include "app/rpxFIBComponents.h"

#include "engine/tvxCubeFile.h"

#include "platform/data/MemDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/widgets/Menus.h"

#include "views/tvxChart.h"
#include "views/tvxChartToolBar.h"
#include "views/tvxCubeGrid.h"
#include "views/tvxGridStyles.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder holding a new ERP shell database, an empty home folder where
// the report templates are looked up, and a scripted UI.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file the cube's connection (and, in ClosingTheProgramDetachesEveryConnection, the
        // company connection too) opens.
        file = CreateErpShell(dir.filePath(QStringLiteral("empresa.fdb")));
    }
    // Opens IBDatabase2 only when it is closed, so a test may call this twice on one form, as the
    // loop in ACubeFromAQueryTurnsPrintingOnAndTheUploadWhereAllowed does.
    void openCube(TAppServices &form)
    {
        if (!form.State().IBDatabase2.Connected()) {
            form.State().IBDatabase2.DatabaseName = file;
            form.State().IBDatabase2.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            form.State().IBDatabase2.Open();
        }
        // One record with a non-ASCII name; the callback sets CUBO to the caption that
        // ThePrintButtonsNeedTheirTemplates later finds in quotes, and the source tab shows the
        // name as "Cañón".
        form.Cubes().LoadQueryCube(QStringLiteral("SELECT 'Cañón' AS NOMBRE, 1.5 AS IMPORTE FROM RDB$DATABASE"),
                                   nullptr, [&] { form.State().CUBO = QStringLiteral("Módulo de Ventas"); });
    }
    // Printing counts as on only when all three print buttons are enabled, so a single button left
    // off makes it false.
    bool printing(TAppServices &form) const
    {
        return form.State().ToolButton1.Enabled && form.State().ToolButton4.Enabled && form.State().ToolButton6.Enabled;
    }

    QTemporaryDir dir;
    QString file;
    // The home folder the Reportes templates are created in and looked up from.
    TEmptyHome home;
    TScriptedUi ui;
};

TEST_F(MainWindow, TheMenuAsTheProgramHasAlwaysShownIt)
{
    TAppServices form(ui);
    TMainWindow window(form);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Procesamiento Analítico en Línea    V3.00.01"));
    // (parent, component, caption, visible); hidden entries exist all the same.
    const struct {
        const char *parent, *component, *caption;
        bool visible;
    } menu[] = {
        {"", "Salir1", "Archivo", true},
        {"Salir1", "Salir2", "Salir", true},
        {"", "CubosdeInformacin1", "Cubos de Información", true},
        {"CubosdeInformacin1", "MdulodeVentas1", "Cubos de ventas para microsip", true},
        {"MdulodeVentas1", "Cubo11", "Módulo de ventas (artículos, clientes)", true},
        {"MdulodeVentas1", "CuboVEPV11", "Módulo de punto de venta (artículos, clientes)", true},
        {"MdulodeVentas1", "ModulodeVentasyPuntodeVenta1", "Módulo de ventas y punto de venta (artículos, almacenes)", true},
        {"MdulodeVentas1", "ModulodeVentasPDVeInventarios1",
         "AWS - Módulo de ventas, pdv e inventarios (artículos, clientes, movimientos, utilidad)", true},
        {"MdulodeVentas1", "MdulodeCuentasporCobrarClientes1", "Módulo de cuentas por cobrar (clientes)", false},
        {"MdulodeVentas1", "MdulodeCuentasporCobrarMovimientos1", "AWS - Módulo de cuentas por cobrar (documentos)", true},
        {"CubosdeInformacin1", "MdulodeCompras1", "Cubos de compras para microsip", true},
        {"MdulodeCompras1", "Cubo12", "AWS - Módulo de compras (artículos, proveedores)", true},
        {"MdulodeCompras1", "MdulodeComprasyCuentasporPagar1", "Módulo de cuentas por pagar (proveedores)", false},
        {"MdulodeCompras1", "MdulodeCuentasporPagarMovimientos1", "AWS - Módulo de cuentas por pagar (documentos)", true},
        {"CubosdeInformacin1", "MdulodeInventarios1", "Cubos de inventarios para microsip", true},
        {"MdulodeInventarios1", "CuboIN11", "Módulo de inventarios (artículos)", false},
        {"MdulodeInventarios1", "MdulodeInventariosDocumentos1", "AWS - Módulo de inventarios (documentos)", true},
        {"CubosdeInformacin1", "ConsultaPersonalizada1", "Cubos personalizados", true},
        {"CubosdeInformacin1", "CubosparaVelmoMarketing1", "Cubos para velmo", false},
        {"CubosparaVelmoMarketing1", "Oportunidades1", "Oportunidades y fidelizaciones", false},
        {"CubosparaVelmoMarketing1", "Fidelizaciones1", "Acciones de oportunidades y fidelizaciones ", false},
        {"CubosparaVelmoMarketing1", "Actividadesporusuario1", "Actividades de oportunidades y fidelizaciones ", false},
        {"CubosdeInformacin1", "CubosPersonalizadorMSSQL1", "Cubos personalizador para catálogo de conexiones ", true},
        {"", "DiseodeCubos2", "Diseño de Cubos", true},
        {"DiseodeCubos2", "iposdeCubos1", "Catálogo de tipos de cubos personalizados", true},
        {"DiseodeCubos2", "DiseodeCubos1", "Diseño de cubos personalizados", true},
        {"DiseodeCubos2", "Catlogodetiposdecubospersonalizados1",
         "Catálogo de tipos de cubos personalizados para catálogo de conexiones", true},
        {"DiseodeCubos2", "DiseodeCubosPersonalizadosMSSQL1", "Diseño de cubos personalizados para catálogo de conexiones", true},
        {"", "Herramientas1", "Herramientas", true},
        {"Herramientas1", "ConectarseaMicrosip1", "Conectarse a microsip", true},
        {"Herramientas1", "Cambiarempresa1", "Cambiar de empresa microsip", true},
        {"Herramientas1", "InicializarQuelvaNube1", "Inicializar Quelva en la Nube (AWS)", true},
        {"Herramientas1", "PermisosaUsuarios1", "Permisos a usuarios", true},
        {"Herramientas1", "DefinicindeConexinMicrosipPrincipal1", "Definición de conexión principal ", true},
        {"Herramientas1", "CatlogodeConexiones1", "Catálogo de conexiones", true},
        {"Herramientas1", "ConectarseaMSSQL1", "Conectarse a BD por catálogo de conexiones", true},
        {"Herramientas1", "CambiardeEmpresaMSSQL1", "Cambiar de BD por catálogo de conexiones", true},
        {"Herramientas1", "Permisoausuarios1", "Permiso a usuarios por catálogo de conexiones", true},
        {"", "Informacin1", "Información", true},
        {"Informacin1", "Ayuda1", "Ayuda", true},
        {"Informacin1", "AcercadeQuelva1", "Acerca de Quelva", true},
    };
    // For each entry: the action exists, has its caption, shows or hides as listed, and sits among
    // its parent's actions.
    for (const auto &m : menu) {
        QAction *action = window.Action(QString::fromLatin1(m.component));
        ASSERT_TRUE(action) << m.component;
        EXPECT_EQ(action->text(), QString::fromUtf8(m.caption)) << m.component;
        EXPECT_EQ(action->isVisible(), m.visible) << m.component;
        const QString parent = QString::fromLatin1(m.parent);
        // Hidden entries still have to sit under their parent, which is why the parent's actions
        // are searched rather than what the menu shows.
        const QList<QAction *> siblings =
            parent.isEmpty() ? window.menuBar()->actions() : window.Action(parent)->menu()->actions();
        EXPECT_TRUE(siblings.contains(action)) << m.component << " under " << m.parent;
    }
    // The tabs and their captions.
    ASSERT_EQ(window.Tabs()->count(), 3);
    EXPECT_EQ(window.Tabs()->tabText(0), QStringLiteral("Análisis Quelva"));
    EXPECT_EQ(window.Tabs()->tabText(1), QStringLiteral("Visualizar Gráfica"));
    EXPECT_EQ(window.Tabs()->tabText(2), QStringLiteral("Fuente de datos"));
    // The analysis tab is the one on top when the window opens.
    EXPECT_EQ(window.Tabs()->currentIndex(), 0);
}

TEST_F(MainWindow, ACubeFromAQueryTurnsPrintingOnAndTheUploadWhereAllowed)
{
    TAppServices form(ui);
    TMainWindow window(form);
    EXPECT_FALSE(printing(form));
    // "N" and then "S" on the same form: image 17 goes with the upload enabled and 19 with it off;
    // the second openCube reuses the connection the first one opened.
    for (const auto &[envDatos, image] : {std::pair{"N", 19}, std::pair{"S", 17}}) {
        form.State().gEnvDatos = QString::fromLatin1(envDatos);
        openCube(form);
        EXPECT_TRUE(printing(form)) << envDatos;
        // Besides the state's flags, the window's actions follow them too.
        EXPECT_EQ(window.Action(QStringLiteral("ToolButton1"))->isEnabled(), true);
        EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.Enabled, image == 17) << envDatos;
        EXPECT_EQ(window.Action(QStringLiteral("tbtnSincronizarQuelvaNube"))->isEnabled(), image == 17);
        EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.ImageIndex, image);
    }
    // Closing the cube turns both off again.
    form.State().tvCube1.SetActive(false);
    EXPECT_FALSE(printing(form));
    EXPECT_FALSE(form.State().tbtnSincronizarQuelvaNube.Enabled);
    EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.ImageIndex, 19);
}

TEST_F(MainWindow, ACubeFileIsCaptionedByItsNameAndNotPrinted)
{
    TAppServices form(ui);
    openCube(form);
    const QString cubeFile = dir.filePath(QStringLiteral("ventas.mdc"));
    form.State().tvCube1.SetCubeFileCompressionLevel(TCompressionLevel::clDefault);
    form.State().tvCube1.SaveToFile(cubeFile);
    // The dataset and the cube are both closed, so the cube that loads next comes only from the
    // file.
    form.State().dsDataset.Close();
    form.State().tvCube1.SetActive(false);
    // The caption of the opening; the file then brings the caption it was saved with.
    QString opening;
    // Keeps the program's own handler and calls it first, so its reaction still runs before the
    // caption of the opening is recorded.
    const TtvxNotifyEvent beforeOpen = form.State().tvCube1.BeforeOpen;
    form.State().tvCube1.BeforeOpen = [&](TObject *sender) {
        beforeOpen(sender);
        opening = form.State().tvCube1.Caption();
    };
    ASSERT_TRUE(form.State().tvCube1.LoadFromFile(cubeFile));
    // At the opening the caption is two spaces followed by the file's path.
    EXPECT_EQ(opening, QStringLiteral("  ") + cubeFile);
    // A cube loaded from a file leaves printing and the upload off, though it was saved from a
    // query cube that had both on.
    EXPECT_FALSE(printing(form));
    EXPECT_FALSE(form.State().tbtnSincronizarQuelvaNube.Enabled);
}

// "Cargar cubo" of a file cut short tells the file and the fault; the cube
// of the module stays open under its caption, and still prints.
TEST_F(MainWindow, ACubeFileThatCannotBeReadLeavesTheOpenCube)
{
    TAppServices form(ui);
    TMainWindow window(form);
    TDialogsThroughPort dialogs(ui);
    openCube(form);
    // The caption the module's cube has to keep after the failed load.
    form.State().tvCube1.SetCaption(QStringLiteral("Nombre: Módulo de Ventas"));
    TMemoryStream whole;
    form.State().tvCube1.SaveToStream(whole, TCompressionLevel::clMax);
    const QString cut = dir.filePath(QStringLiteral("cortado.mdc"));
    QFile f(cut);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Drops the last 8 bytes of the compressed stream, so that reading stops with "Los datos
    // comprimidos terminan antes de tiempo".
    f.write(whole.Bytes().left(int(whole.Size()) - 8));
    f.close();
    ui.Messages.clear();
    // The file the open dialog hands back when "Cargar cubo" asks for one.
    ui.Files.push_back(cut);
    // The first entry of the dropdown on the second tool bar item, which is "Cargar cubo".
    window.ToolBar()->ButtonOf(SliceGridToolbarItems().Items(1))->DropdownMenu()->Items().Items(0)->Click();
    const QString told =
        QStringLiteral("No se cargó el cubo de \"%1\": Los datos comprimidos terminan antes de tiempo").arg(cut);
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtError, told}}));
    EXPECT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: Módulo de Ventas"));
    // The cube still holds the one record of openCube's query.
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 1);
    EXPECT_TRUE(printing(form));
}

TEST_F(MainWindow, ACubeFromAnotherQueryOfTheProgramPrintsToo)
{
    // A cube filled through the adapter from another open query (a SQL
    // Server custom cube does this) enables printing although dsDataset is closed.
    TAppServices form(ui);
    // rows is declared after form, so it is destroyed first; the adapter is pointed back at
    // dsDataset at the end so that it is not left on a destroyed dataset.
    TMemDataSet rows;
    rows.AddField(QStringLiteral("NOMBRE"), ftString, 20);
    rows.Open();
    rows.AppendRecord({Variant(QStringLiteral("Ñandú"))});
    form.State().tvxDBDataSet1.SetDataSet(&rows);
    // The cube is filled through the adapter from rows while dsDataset stays closed.
    form.State().tvCube1.SetCubeSource(tvcs_DataSource);
    form.State().tvCube1.SetActive(true);
    ASSERT_TRUE(form.State().tvCube1.Active());
    EXPECT_FALSE(form.State().dsDataset.Active());
    EXPECT_TRUE(printing(form));
    form.State().tvCube1.SetActive(false);
    form.State().tvxDBDataSet1.SetDataSet(&form.State().dsDataset);
}

TEST_F(MainWindow, ThePrintButtonsNeedTheirTemplates)
{
    TAppServices form(ui);
    std::vector<std::pair<QString, QString>> reports;
    // Takes the place of showing the report, recording the template's file name and the cube text
    // it is given.
    form.Printing().ShowReport = [&](const QString &templateFile, const QString &cubo) {
        reports.emplace_back(QFileInfo(templateFile).fileName(), cubo);
    };
    // Run three times over: with no cube, with a cube but no templates, and with the templates in
    // place.
    const char *handlers[] = {"ToolButton1Click", "ToolButton4Click", "ToolButton6Click"};
    // No cube: the buttons do nothing.
    for (const char *h : handlers)
        form.Commands().Click(QString::fromLatin1(h));
    EXPECT_TRUE(ui.Messages.empty());

    openCube(form);
    for (const char *h : handlers)
        form.Commands().Click(QString::fromLatin1(h));
    const TShownMessage missing{mtError, QStringLiteral("No se encuentran el archivo de la forma. Verifique su instalación.")};
    // One missing-template error for each button, and no report shown.
    EXPECT_EQ(ui.Messages, std::vector<TShownMessage>(3, missing));
    EXPECT_TRUE(reports.empty());

    QDir(home.Path()).mkpath(QStringLiteral("Reportes"));
    // Empty files are enough; only their presence is checked before ShowReport.
    for (const char *name : {"RepGrid.rp3", "RepGrafica.rp3", "RepGridGrafica.rp3"}) {
        QFile f(home.Path() + QStringLiteral("/Reportes/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char *h : handlers)
        form.Commands().Click(QString::fromLatin1(h));
    const QString cubo = QStringLiteral("'Módulo de Ventas'");
    EXPECT_EQ(reports, (std::vector<std::pair<QString, QString>>{{QStringLiteral("RepGrid.rp3"), cubo},
                                                                  {QStringLiteral("RepGrafica.rp3"), cubo},
                                                                  {QStringLiteral("RepGridGrafica.rp3"), cubo}}));
    // A quote in a custom cube's name stays inside the one quoted text.
    form.State().CUBO = QStringLiteral("Ventas de 'Norte'");
    form.Commands().Click(QStringLiteral("ToolButton1Click"));
    // The quotes inside the name are doubled and the whole is wrapped in single quotes: Ventas de
    // 'Norte' becomes 'Ventas de ''Norte'''.
    EXPECT_EQ(reports.back().second, QStringLiteral("'Ventas de ''Norte'''"));
}

TEST_F(MainWindow, TheCubeAndTheViewsShowDatesDayFirstAndAPointForDecimals)
{
    TAppServices form(ui);
    // The same formats are checked both on the cube and on the views' default settings.
    for (const TtvxDefaultFormat *formats :
         {form.State().tvCube1.Formats(), form.State().tvxDefaultSettings1.Format()}) {
        EXPECT_EQ(formats->DateFormat()->FormatStr(), QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(formats->TimeFormat()->FormatStr(), QStringLiteral("hh:mm AMPM"));
        EXPECT_EQ(formats->CurrencyFormat()->FormatStr(), QStringLiteral("%2.2m"));
        EXPECT_EQ(formats->FloatFormat()->DecSeparator(), QStringLiteral("."));
        EXPECT_EQ(formats->IntegerFormat()->DecSeparator(), QStringLiteral("."));
    }
}

TEST_F(MainWindow, TheThreeExportersJoinTheExportMenuInOrder)
{
    TtvxExportFilterCollection *filters = GetExportFilterCollection();
    // The export list is shared by the whole program: building the form appends its three
    // exporters in order, and destroying it takes them out again, back to the count from before.
    const int before = filters->Count();
    {
        TAppServices form(ui);
        ASSERT_EQ(filters->Count(), before + 3);
        EXPECT_EQ(filters->Items(before)->Filter, &form.State().tvxBIFFExport1);
        EXPECT_EQ(filters->Items(before + 1)->Filter, &form.State().tvxXMLExport1);
        EXPECT_EQ(filters->Items(before + 2)->Filter, &form.State().tvxHTMLExport1);
        EXPECT_TRUE(form.State().tvxBIFFExport1.OpenAfterExport());
        EXPECT_EQ(form.State().tvxBIFFExport1.Author, QStringLiteral("Módulo Quelva"));
        EXPECT_EQ(form.State().tvxHTMLExport1.HTMLFormat(), hfHTML);
        EXPECT_FALSE(form.State().tvxHTMLExport1.RepeatValues());
    }
    EXPECT_EQ(filters->Count(), before);
}

TEST_F(MainWindow, SalirAsksFirst)
{
    TAppServices form(ui);
    {
        TMainWindow window(form);
        window.show();
        // The first confirmation is answered no and the window stays; the second is answered yes
        // and it hides. Both ask the same question.
        ui.Confirmations = {false, true};
        form.Commands().Click(QStringLiteral("Salir2Click"));
        EXPECT_TRUE(window.isVisible());
        form.Commands().Click(QStringLiteral("Salir2Click"));
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(ui.Messages,
                  (std::vector<TShownMessage>(2, {mtConfirmation, QStringLiteral("¿Desea salir del sistema?")})));
    }
    // Without the window there is nothing to leave: the command goes with it.
    EXPECT_FALSE(form.Commands().HasHandler(QStringLiteral("Salir2Click")));
}

// The company connection, a running transaction and the cube's connection are all open on the same
// file when the form is destroyed.
TEST_F(MainWindow, ClosingTheProgramDetachesEveryConnection)
{
    {
        TAppServices form(ui);
        form.State().IBDatabase1.DatabaseName = file;
        form.State().IBDatabase1.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        form.State().IBDatabase1.Open();
        form.State().trTrans.StartTransaction();
        openCube(form);
    }
    // MON$ATTACHMENTS counts the attachments left on the file, leaving out the query's own and the
    // server's system ones; zero means every connection of the form was detached.
    EXPECT_EQ(SelectValue(file, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                               "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
                  .toInt(),
              0);
}

TEST_F(MainWindow, TheAboutBoxAndTheHelpPage)
{
    TAppServices form(ui);
    // The about box, Form2, is closed as soon as it is shown.
    ui.Forms[QStringLiteral("Form2")].push_back([](TAppForm &about) { about.Close(); });
    form.Commands().Click(QStringLiteral("AcercadeQuelva1Click"));
    EXPECT_EQ(ui.FormsShown, std::vector<QString>{QStringLiteral("Form2")});
    form.Commands().Click(QStringLiteral("Ayuda1Click"));
    // Help opens one page and goes through the UI's URL opening, with the https scheme.
    ASSERT_EQ(ui.Urls.size(), 1u);
    EXPECT_EQ(ui.Urls[0].scheme(), QStringLiteral("https"));
}

} // namespace

namespace {

TEST_F(MainWindow, TheChartTabDrawsTheSlice)
{
    TAppServices form(ui);
    TMainWindow window(form);
    ASSERT_TRUE(window.Chart());
    EXPECT_EQ(window.Chart()->Slice(), &form.State().tvSlice1);
    EXPECT_TRUE(window.Chart()->Active());
    // With no cube open the chart still draws the slice, and its title says its properties are
    // wrong.
    EXPECT_EQ(window.Chart()->Title().Text(), QStringList{QStringLiteral("Propiedades del gráfico incorrectas")});
    // The chart's tool bar is looked up by name on the chart tab (tab 1) and has to be driving the
    // same chart.
    auto *toolBar = window.Tabs()->widget(1)->findChild<TtvxChartToolBar *>(QStringLiteral("tvxChartToolBar1"));
    ASSERT_TRUE(toolBar);
    EXPECT_EQ(toolBar->Chart(), window.Chart());
}

TEST_F(MainWindow, TheAnalysisAndSourceTabsShowTheOpenCube)
{
    TAppServices form(ui);
    TMainWindow window(form);
    openCube(form);
    ASSERT_TRUE(window.Grid() && window.SourceGrid());
    EXPECT_EQ(window.Grid()->parentWidget(), window.Tabs()->widget(0));
    EXPECT_EQ(window.Grid()->Slice(), &form.State().tvSlice1);
    EXPECT_EQ(window.ToolBar()->SliceGrid(), window.Grid());
    // The application's buttons come after the grid tool bar's own ones.
    const QList<QAction *> buttons = window.ToolBar()->actions();
    // The program's buttons come after every item of the slice grid's own tool bar.
    EXPECT_GT(buttons.indexOf(window.Action(QStringLiteral("ToolButton1"))), SliceGridToolbarItems().Count());
    // The source tab lists the cube's record in the pivot grid's look.
    EXPECT_EQ(window.SourceGrid()->parentWidget(), window.Tabs()->widget(2));
    EXPECT_EQ(window.SourceGrid()->Cube(), &form.State().tvCube1);
    EXPECT_EQ(window.SourceGrid()->Styles()->CaptionArea()->FillColor(), TColor(15466495));
    TtvxCubeDataZone *records = window.SourceGrid()->DataZone();
    // The source grid lists the cube's one record, with the name openCube's query put in its first
    // cell.
    ASSERT_EQ(records->GetRowCount(), 1);
    EXPECT_EQ(records->GetCellText(0, 0), QStringLiteral("Cañón"));

}

// The report designer lets anyone with an open cube add a query on the own
// tables: a template's query reads there only for who holds the cube
// designer's right on that connection, and under the login of the user's
// ERP session.
TEST(MainWindowReports, ATemplatesQueryWantsTheCubeDesignersRight)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TScriptedUi ui;
    TAppServices form(ui);
    // Connects through the main Firebird connection before any report query runs.
    ASSERT_TRUE(form.Connections().Conectar_Base_FireBird_Principal());
    TMainWindow window(form);
    // Replaces the select check with one that always returns an empty text, so that no refusal in
    // this test can come from it.
    TrpxFIBComponents::SetSelectCheck([](const QString &) { return QString(); });
    TrpxFIBQuery query;
    query.SetName(QStringLiteral("Consulta1"));
    query.SetSQL(QStringLiteral("SELECT 1 AS UNO FROM RDB$DATABASE"));
    // Neither the no-user session nor VENDEDOR (user 2) may run the query: First has to throw with
    // the message about the missing right, and ADD_FAILURE marks the test if it runs.
    for (const qint32 user : {TAppState::kNadieConectado, 2}) {
        SignInOnTheMainErp(form.State(), user, user == 2 ? QStringLiteral("VENDEDOR") : QString());
        try {
            query.First();
            ADD_FAILURE() << "the query ran for user " << user;
        } catch (const ERpxError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("La consulta Consulta1 del reporte no se ejecuta: ") + gMensajeSinDerecho);
        }
    }
    // User 0 as SYSDBA gets past the right check, but with no SessionLogin set the query is
    // refused for want of an ERP login.
    SignInOnTheMainErp(form.State(), 0, QStringLiteral("SYSDBA"));
    // Let in by the main connection's password, the session has no ERP login
    // to read under.
    try {
        query.First();
        ADD_FAILURE() << "the query ran without an ERP login";
    } catch (const ERpxError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("La consulta Consulta1 del reporte no se ejecuta: necesita la sesión de "
                                            "un usuario de Microsip."));
    }
    // With the session's login set, the query runs and returns its one row.
    form.State().SessionLogin = {QStringLiteral("SYSDBA"), QStringLiteral("masterkey")};
    query.First();
    EXPECT_FALSE(query.Eof());
    query.Close();
}

} // namespace
