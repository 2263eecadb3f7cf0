// How every cube command begins (the open cube, the connection, the right)
// and the layout folder it offers, on a real company-like database.
#include "app/AppServices.h"
#include "app/CubeCommands.h"
#include "app/RightsCommands.h"

#include "engine/tvxFormats.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"

#include <QDir>
#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNeedsConnection = QStringLiteral(
    "Es necesario conectarse a una base de Microsip para ejecutar un nuevo cubo. No es posible continuar.");
const QString kNoRight = QStringLiteral("Usted no tiene derecho a esta carpeta del sistema.");
const QString kCloseCube = QStringLiteral("Actualmente tiene un Cubo Abierto, ¿Desea cerrar el Cubo actual?");
const QString kCloudRight = QStringLiteral("148");

// Each test starts from a new company-like database file in a temporary folder. The own tables
// hold two rights: user 7 holds key '110' and user 0 holds key '121'. ui records every message,
// shown form, offered file folder and confirmation answer. Layout folders and WPath are expected
// to begin with home.Path().
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT_TRUE here ends SetUp on failure, so no database file is made outside a valid
        // temporary folder.
        ASSERT_TRUE(dir.isValid());
        file = CreateErpShell(dir.filePath(QStringLiteral("empresa.fdb")));
        // This TAppServices lives only inside SetUp. It opens both connections so Verifica_Tabla
        // can create the own tables, and the inserts below need those tables to exist first.
        TAppServices form(ui);
        connect(form);
        form.Connections().Verifica_Tabla();
        // User 7 holds only '110'. In RightsComeFromTheOwnTablesButSysdbaPassesAll, this is why
        // {7, "ANA", "121"} is refused.
        ExecSql(file, QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS VALUES (7, '110')"));
        // The row for id 0 grants only '121'. With an empty name, id 0 passes '121' and is refused
        // '110'. The name "SYSDBA" with the same id passes every key.
        ExecSql(file, QStringLiteral("INSERT INTO QVX_DERECHOS_USUARIOS VALUES (0, '121')"));
    }
    // Both connections of the main window on the database, as after a login.
    void connect(TAppServices &form)
    {
        // Already open connections are skipped, so the tests can call this again between commands
        // without reopening a live connection.
        for (TFbDatabase *db : {&form.State().IBDatabase1, &form.State().IBDatabase2}) {
            if (db->Connected())
                continue;
            db->DatabaseName = file;
            db->SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            db->Open();
        }
    }
    // Sets the "MSP" connection kind, the user id and the user name. It also swaps the connection
    // callbacks for lambdas that reconnect to the test file, so a command never stops at a login.
    // The lambdas capture form by reference, so form must outlive every later Click.
    void loggedIn(TAppServices &form, qint32 id, const QString &name)
    {
        connect(form);
        form.State().TIPO_CONN = QStringLiteral("MSP");
        form.State().G_UsuarioId = id;
        form.State().G_NomUsuario = name;
        // The chained assignment gives both the catalogue and the main connection the same
        // reconnecting callback, and each reports success.
        form.Connections().Conectar_a_Base_Cat = form.Connections().Conectar_Base_FireBird_Principal = [this, &form] {
            connect(form);
            return true;
        };
        // Choosing the catalogue connection only switches TIPO_CONN to "CAT". Tests that run later
        // commands therefore reset it to "MSP".
        form.Connections().Elegir_Conexion_Cat = [&form] {
            form.State().TIPO_CONN = QStringLiteral("CAT");
            return true;
        };
    }
    // One sale in the columns of the sales module, as SYSDBA.
    void openSalesCube(TAppServices &form)
    {
        // User id 0 with the name SYSDBA passes every right, so loading the cube is never refused.
        loggedIn(form, 0, QStringLiteral("SYSDBA"));
        // A one-row query on RDB$DATABASE gives the cube the zone, seller, date and amount columns
        // that the sales sample layout refers to. The callback names the cube, and that name shows
        // in the caption as "Nombre: Módulo de Ventas".
        form.Cubes().LoadQueryCube(QStringLiteral("SELECT 'Norte' AS ZONA_CLIENTE, 'Ana' AS VENDEDOR, "
                                                  "CAST('2021-03-01' AS DATE) AS FECHA, 10.5 AS VENTA_VE_IMPORTE "
                                                  "FROM RDB$DATABASE"),
                                   nullptr, [&] { form.State().CUBO = QStringLiteral("Módulo de Ventas"); });
    }
    void openCube(TAppServices &form)
    {
        // One row with IMPORTE 1.5, so a summed measure over it totals 1.5. The callback sets CUBO
        // to "Prueba", which the caption tests expect.
        form.Cubes().LoadQueryCube(QStringLiteral("SELECT 'Cañón' AS NOMBRE, 1.5 AS IMPORTE FROM RDB$DATABASE"),
                                   nullptr, [&] { form.State().CUBO = QStringLiteral("Prueba"); });
        ASSERT_TRUE(form.State().tvCube1.Active());
    }
    // A dialog of each command that answers OK: the program's own where it has one.
    void answerEveryDialog(TAppServices &form)
    {
        // Queues one OK answer for each command that has a dialog. A command whose dialog is shown
        // twice after a single call of this would find no second answer queued.
        for (const TCubeCommand &c : CubeCommands()) {
            if (c.Dialog.isEmpty())
                continue;
            // A placeholder form is added only when the program has not registered one under that
            // dialog name.
            if (!form.Forms().FindForm(c.Dialog))
                form.Forms().AddForm(std::make_unique<TAppForm>(c.Dialog));
            ui.Forms[c.Dialog].push_back([](TAppForm &f) { f.ModalResult = mrOk; });
        }
    }

    QTemporaryDir dir;
    QString file;
    TEmptyHome home;
    TScriptedUi ui;
};

// The name check is case sensitive: "sysdba" with id 8 is refused. SYSDBA passes even '999', a key
// no row holds.
TEST_F(Commands, RightsComeFromTheOwnTablesButSysdbaPassesAll)
{
    TAppServices form(ui);
    connect(form);
    const struct {
        qint32 id;
        const char *name;
        const char *key;
        bool allowed;
    } cases[] = {
        {0, "SYSDBA", "110", true}, {0, "SYSDBA", "121", true}, {0, "SYSDBA", "999", true},
        {7, "ANA", "110", true},    {7, "ANA", "121", false},   {0, "", "121", true},
        {0, "", "110", false},      {8, "sysdba", "110", false},
    };
    for (const auto &c : cases) {
        form.State().G_UsuarioId = c.id;
        form.State().G_NomUsuario = QString::fromLatin1(c.name);
        // VerificaPermiso reports a right as a nonzero value. The name and key are streamed so a
        // failing row can be identified.
        EXPECT_EQ(VerificaPermiso(form.State(), QString::fromLatin1(c.key)) != 0, c.allowed) << c.name << " " << c.key;
    }
}

// Nothing is connected and the connection callbacks keep their program defaults. Each command
// therefore fails on its own connection path, and the expected message list depends on its
// Connection kind.
TEST_F(Commands, AFailedConnectionStopsTheCommand)
{
    TAppServices form(ui); // nothing connected, the login closed with its close box
    for (const TCubeCommand &c : CubeCommands()) {
        ui.Messages.clear();
        form.Commands().Click(c.Handler);
        // A command that needs no connection still checks its right on the own tables. With no
        // connection it meets the same refusal as a missing right.
        if (c.Connection == TCommandConnection::None) {
            // Without the own tables nobody holds its right: refused as for a missing right.
            EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, gMensajeSinDerecho}}))
                << c.Handler.toStdString();
            continue;
        }
        std::vector<TShownMessage> expected;
        // The whole message vector is compared, so the order built here is the order the messages
        // must appear in. That order is the ERP message, then the main connection error, then the
        // generic message, then the handler's own.
        if (c.Connection == TCommandConnection::Erp) // the login lists the ERP's connections: none here
            expected.push_back({mtCustom, QStringLiteral("No existen Conexiones!")});
        if (c.Connection == TCommandConnection::Catalogue || c.Connection == TCommandConnection::Main ||
            c.Connection == TCommandConnection::MainAlone) // the main connection is not set here
            expected.push_back({mtInformation, QStringLiteral("Error al conectarse con la conexión principal. \rPara "
                                                              "utilizar esta función tiene que \"Asignar una Conexión "
                                                              "Principal\", esta opción la encontrará en el Menú "
                                                              "Herramientas. ")});
        // SilentConnection commands leave out the generic needs-connection message.
        if (!c.SilentConnection)
            expected.push_back({mtInformation, kNeedsConnection});
        // This one handler adds a second message after the generic one.
        if (c.Handler == QLatin1String("tbtnEnlaceQuelvaNubeClick")) // the dashboard link says it in its own words
            expected.push_back({mtInformation, QStringLiteral("Es necesario conectarse a una base de Microsip para "
                                                              "ver cubo. No es posible continuar.")});
        EXPECT_EQ(ui.Messages, expected) << c.Handler.toStdString();
    }
}

// User 8 named BETO holds no right row and is not SYSDBA, so every command must show only
// kNoRight.
TEST_F(Commands, AMissingRightIsRefused)
{
    TAppServices form(ui);
    loggedIn(form, 8, QStringLiteral("BETO"));
    answerEveryDialog(form);
    for (const TCubeCommand &c : CubeCommands()) {
        ui.Messages.clear();
        // The main connection's command of the table before closed the own tables and the kind.
        connect(form);
        form.State().TIPO_CONN = QStringLiteral("MSP");
        form.Commands().Click(c.Handler);
        EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtInformation, kNoRight}})) << c.Handler.toStdString();
        // After a refusal, commands on the catalogue or main connection leave IBDatabase1 closed,
        // and every other command leaves it open.
        const bool onMain = c.Connection == TCommandConnection::Catalogue || c.Connection == TCommandConnection::Main ||
                            c.Connection == TCommandConnection::MainAlone;
        EXPECT_EQ(form.State().IBDatabase1.Connected(), !onMain) << c.Handler.toStdString();
    }
    // A refused command never reaches the step that offers a layout folder.
    EXPECT_TRUE(ui.FileFolders.empty());
}

// As SYSDBA with every dialog answered OK, each command first meets an open cube with the close
// question answered No. For a command that closes the cube, it is then clicked again with Yes.
TEST_F(Commands, EachCommandAsksToCloseTheCubeAndOffersItsFolder)
{
    TAppServices form(ui);
    loggedIn(form, 0, QStringLiteral("SYSDBA"));
    answerEveryDialog(form);
    for (const TCubeCommand &c : CubeCommands()) {
        // The cloud commands go on to the cloud server: tests/app/cloud follow them there.
        if (c.Key == kCloudRight)
            continue;
        const std::string name = c.Handler.toStdString();
        // Answered No: a command that closes the cube stops there.
        form.State().TIPO_CONN = QStringLiteral("MSP"); // the catalogue command of the table before closed it
        openCube(form);
        ui.Messages.clear();
        ui.FileFolders.clear();
        // The queue holds one answer, consumed by the close question.
        ui.Confirmations = {false};
        // gEnvDatos starts at "S" so a command marked ResetsUpload can be seen turning it to "N".
        form.State().gEnvDatos = QStringLiteral("S");
        // The form count before the click lets the No answer be shown to open no dialog.
        const size_t shown = ui.FormsShown.size();
        form.Commands().Click(c.Handler);
        if (c.ClosesCube) {
            EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{{mtConfirmation, kCloseCube}})) << name;
            EXPECT_TRUE(form.State().tvCube1.Active()) << name;
            EXPECT_EQ(ui.FormsShown.size(), shown) << name;
            EXPECT_EQ(form.State().gEnvDatos, QStringLiteral("S")) << name;
            // Answered Yes: the command goes on.
            ui.Messages.clear();
            // Answering Yes closes the cube, and the same click goes on to the command's dialog
            // and folder.
            ui.Confirmations = {true};
            form.Commands().Click(c.Handler);
            EXPECT_FALSE(form.State().tvCube1.Active()) << name;
        } else {
            EXPECT_TRUE(ui.Messages.empty()) << name;
        }
        // Combined with the check after No, this places the reset of gEnvDatos after the close
        // question is answered Yes.
        EXPECT_EQ(form.State().gEnvDatos, QLatin1String(c.ResetsUpload ? "N" : "S")) << name;
        if (c.Dialog.isEmpty())
            continue;
        EXPECT_EQ(ui.FormsShown.back(), c.Dialog) << name;
        const std::vector<QString> folders =
            c.LayoutFolder.isEmpty() ? std::vector<QString>{} : std::vector<QString>{home.Path() + c.LayoutFolder};
        EXPECT_EQ(ui.FileFolders, folders) << name;
    }
}

// Esta_el_Cubo_cerrado returns false on No and changes nothing. On Yes it deactivates the cube and
// clears CUBO, gCampoLlave, gTablaAmazon and the caption, but gEnvDatos keeps "S".
TEST_F(Commands, ClosingTheCubeKeepsTheUploadFlag)
{
    TAppServices form(ui);
    loggedIn(form, 0, QStringLiteral("SYSDBA"));
    openCube(form);
    form.State().gEnvDatos = QStringLiteral("S");
    form.State().gCampoLlave = QStringLiteral("FOLIO, CONCEPTO_CC");
    form.State().gTablaAmazon = QStringLiteral("QVX_DATOS_EMPRESA_DOCTOS_CC");

    // Each call consumes one queued answer, so the two answers are queued separately before each
    // call.
    ui.Confirmations = {false};
    EXPECT_FALSE(form.Cubes().Esta_el_Cubo_cerrado());
    EXPECT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().CUBO, QStringLiteral("Prueba"));
    EXPECT_FALSE(form.State().gCampoLlave.isEmpty());

    ui.Confirmations = {true};
    EXPECT_TRUE(form.Cubes().Esta_el_Cubo_cerrado());
    EXPECT_FALSE(form.State().tvCube1.Active());
    EXPECT_TRUE(form.State().CUBO.isEmpty());
    EXPECT_TRUE(form.State().gCampoLlave.isEmpty());
    EXPECT_TRUE(form.State().gTablaAmazon.isEmpty());
    EXPECT_EQ(form.State().gEnvDatos, QStringLiteral("S"));
    EXPECT_TRUE(form.State().tvCube1.Caption().isEmpty());
}

TEST_F(Commands, TheLayoutFolderNamesTheChosenFile)
{
    TAppServices form(ui);
    loggedIn(form, 0, QStringLiteral("SYSDBA"));
    openCube(form);
    // A file that begins as a layout and is cut off in the middle of an element.
    const QString garbage = dir.filePath(QStringLiteral("basura.mds"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><slice version=\"2\"><no cerrado");
    f.close();
    const struct {
        QString chosen;
        QString caption;
    } cases[] = {
        {QString(), QStringLiteral("Nombre: Prueba")},
        {dir.filePath(QStringLiteral("no-existe.mds")), QStringLiteral("Nombre: Prueba")},
        {garbage, QStringLiteral("Nombre: Prueba  -  Esquema: basura.mds")},
    };
    for (const auto &c : cases) {
        ui.Files = {c.chosen};
        ui.Run([&] { form.Cubes().CargaEsquema(QStringLiteral("/EsquemasVentas/")); });
        EXPECT_EQ(form.State().tvCube1.Caption(), c.caption) << c.chosen.toStdString();
        // Every case offers the same folder, home plus the folder given to CargaEsquema, and sets
        // WPath to home.
        EXPECT_EQ(ui.FileFolders.back(), home.Path() + QStringLiteral("/EsquemasVentas/"));
        EXPECT_EQ(form.State().WPath, home.Path());
    }
    // None of the three choices closes the cube.
    EXPECT_TRUE(form.State().tvCube1.Active());
}

// A layout saved into the module's folder (as the grid's toolbar saves one) is offered and
// applied when the next cube is filled.
TEST_F(Commands, ALayoutSavedInTheFolderComesBackOnTheNextCube)
{
    TAppServices form(ui);
    loggedIn(form, 0, QStringLiteral("SYSDBA"));
    openCube(form);
    // This is a reference, so after openCube rebuilds the cube it points to the new cube's slice.
    TtvxSlice &slice = form.State().tvSlice1;
    // BeginUpdate and EndUpdate group the axis and measure changes into one update of the slice.
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("NOMBRE")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("IMPORTE")),
                                          QStringLiteral("Importe"), af_Sum);
    slice.EndUpdate();
    ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("EsquemasVentas")));
    const QString saved = home.Path() + QStringLiteral("/EsquemasVentas/Por nombre.mds");
    // Saved with groups, filters and charts into the folder that CargaEsquema offers.
    slice.SaveToFile(saved, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});

    openCube(form);
    // Reopening the cube empties the Y axis, so the field found later can only come from the saved
    // file.
    ASSERT_EQ(slice.YAxisContainer()->Fields()->Count(), 0);
    ui.Files = {saved};
    ui.Run([&] { form.Cubes().CargaEsquema(QStringLiteral("/EsquemasVentas/")); });
    EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: Prueba  -  Esquema: Por nombre.mds"));
    ASSERT_EQ(slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(slice.YAxisContainer()->Fields()->GetItem(0)->Name(), QStringLiteral("NOMBRE"));
    ASSERT_EQ(slice.MeasuresContainer()->Count(), 1);
    Variant total;
    // The cell read with these indexes must hold 1.5, the one row's IMPORTE, which shows the saved
    // sum measure was rebuilt over the new cube.
    ASSERT_TRUE(slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, 0, total));
    EXPECT_EQ(total, Variant(1.5));
}

// The demo's sample layout of the sales module opens on the module's columns.
// A layout whose measure names a field the cube lacks loads without that measure, and the
// user is told which one was left out.
TEST_F(Commands, ALayoutMeasureWithoutItsFieldIsLeftOutAndTold)
{
    TAppServices form(ui);
    loggedIn(form, 0, QStringLiteral("SYSDBA"));
    openCube(form);
    ASSERT_TRUE(QDir(home.Path()).mkpath(QStringLiteral("EsquemasVentas")));
    const QString file = home.Path() + QStringLiteral("/EsquemasVentas/Sin campo.mds");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two measures: "Costo" points to field NADA, which the cube lacks, and "Importe" points to
    // IMPORTE, which it has.
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<slice version="2">
  <measure_fields Region="X" Position="0">
    <fields>
      <field name="Costo" caption="Costo" field_name="NADA" AgrFunc="af_Sum" Visible="-1"/>
      <field name="Importe" caption="Importe" field_name="IMPORTE" AgrFunc="af_Sum" Visible="-1"/>
    </fields>
  </measure_fields>
</slice>)");
    f.close();
    ui.Files = {file};
    ui.Run([&] { form.Cubes().CargaEsquema(QStringLiteral("/EsquemasVentas/")); });
    ASSERT_FALSE(ui.Messages.empty());
    // The last message names both the left-out measure and the absent field.
    EXPECT_EQ(ui.Messages.back(),
              (TShownMessage{mtInformation,
                             QStringLiteral("Se omitió la medida \"Costo\": el cubo no tiene el campo \"NADA\".")}));
    // Only the measure whose field exists remains.
    ASSERT_EQ(form.State().tvSlice1.MeasuresContainer()->Count(), 1);
    EXPECT_EQ(form.State().tvSlice1.MeasuresContainer()->GetMeasure(0)->Caption(), QStringLiteral("Importe"));
}

// "Cargar plantilla" of the grid's toolbar reads the file through the slice:
// the caption then names that layout, not the module's.
TEST_F(Commands, ALayoutReadThroughTheToolbarIsTheOneTheCaptionNames)
{
    TAppServices form(ui);
    openSalesCube(form);
    ASSERT_TRUE(form.State().tvCube1.Active());
    // The sample layout under the source tree's demo folder, read first as the module's layout.
    const QString folder = QStringLiteral(QUELVA_SOURCE_DIR "/demo/layouts/EsquemasVentas/");
    ui.Files = {folder + QStringLiteral("Ventas por zona y vendedor.mds")};
    ui.Run([&] { form.Cubes().CargaEsquema(QStringLiteral("/EsquemasVentas/")); });
    // This local dir shadows the fixture's member, so the second layout is written to its own
    // folder and removed at the end of the test.
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("Otra vista.mds"));
    // Saved with filters only, then read straight through the slice. The caption must follow this
    // last file read, not the one chosen through CargaEsquema.
    form.State().tvSlice1.SaveToFile(other, {tvxiss_Filters});
    ui.Run([&] { form.State().tvSlice1.LoadFromFile(other); });
    EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: Módulo de Ventas  -  Esquema: Otra vista.mds"));
}

TEST_F(Commands, TheSalesSampleLayoutOpensOnTheSalesColumns)
{
    TAppServices form(ui);
    openSalesCube(form);
    ASSERT_TRUE(form.State().tvCube1.Active());
    std::vector<QString> errors;
    // Script errors are collected here instead of being shown, so the test can require that none
    // occurred.
    form.State().tvSlice1.SetOnScriptError(
        [&](TtvxCalcScriptType, const QString &AMessage) { errors.push_back(AMessage); });
    ui.Files = {QStringLiteral(QUELVA_SOURCE_DIR "/demo/layouts/EsquemasVentas/Ventas por zona y vendedor.mds")};
    ui.Run([&] { form.Cubes().CargaEsquema(QStringLiteral("/EsquemasVentas/")); });
    EXPECT_EQ(form.State().tvCube1.Caption(),
              QStringLiteral("Nombre: Módulo de Ventas  -  Esquema: Ventas por zona y vendedor.mds"));
    TtvxSlice &slice = form.State().tvSlice1;
    ASSERT_EQ(slice.YAxisContainer()->Fields()->Count(), 2);
    EXPECT_EQ(slice.YAxisContainer()->Fields()->GetItem(1)->Caption(), QStringLiteral("Vendedor"));
    ASSERT_EQ(slice.XAxisContainer()->Fields()->Count(), 1);
    // The X axis holds a year derived from FECHA, named "#Year_FECHA", not FECHA itself.
    EXPECT_EQ(slice.XAxisContainer()->Fields()->GetItem(0)->SliceField()->FieldName(), QStringLiteral("#Year_FECHA"));
    ASSERT_EQ(slice.MeasuresContainer()->Count(), 2);
    // gtest evaluates the streamed message only when the expectation fails, so errors.front() is
    // read only when errors holds something.
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    Variant share;
    // Measure 1 is the share. With one row, that row is the whole total, so the share is 100.
    ASSERT_TRUE(slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, 1, share));
    EXPECT_EQ(share, Variant(100.0));
    // The share shows two decimals, not every digit of the division.
    const TtvxFormat *format = slice.MeasuresContainer()->Measures(1)->DisplayFormat();
    ASSERT_NE(format, nullptr);
    // 100/3 is 33.333…, and the measure's format shows it as 33.33.
    EXPECT_EQ(format->FormatData(Variant(100.0 / 3), nullptr), QStringLiteral("33.33"));
}

// A layout whose calculated measure or measure filter fails tells the user once, in an error
// box, when it has been read: its cells are empty, not silently blank.
TEST_F(Commands, ALayoutWhoseScriptFailsSaysSo)
{
    TAppServices form(ui);
    openSalesCube(form);
    ASSERT_TRUE(form.State().tvCube1.Active());
    QFile sample(QStringLiteral(QUELVA_SOURCE_DIR "/demo/layouts/EsquemasVentas/Ventas por zona y vendedor.mds"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sample.readAll());
    const QString failing = QStringLiteral("procedure Falla(var Result: Variant);&#13;&#10;begin&#13;&#10;"
                                           "  Result := 1 div 0;&#13;&#10;end;&#13;&#10;&#13;&#10;");
    // The calculated measure is made to divide by zero before its own division.
    const QString calc = QString(text).replace(QStringLiteral("Result := Measures['Importe'].Value /"),
                                               QStringLiteral("Result := 1 div 0 + Measures['Importe'].Value /"));
    // A procedure that divides by zero is placed before Participacion, and the filter is pointed
    // at it.
    const QString filter =
        QString(text)
            .replace(QStringLiteral("Code=\"procedure Participacion"), QStringLiteral("Code=\"") + failing +
                                                                          QStringLiteral("procedure Participacion"))
            .replace(QStringLiteral("FilterScriptFunction=\"\""), QStringLiteral("FilterScriptFunction=\"Falla\""));
    // These checks catch a sample whose text no longer matches the replaced fragments. Without
    // them the test would load the unchanged sample.
    ASSERT_NE(calc, text);
    ASSERT_NE(filter, text);
    const struct {
        const char *name;
        // A reference to calc and filter, which stay alive for the whole loop.
        const QString &layout;
        QString said;
    } cases[] = {{"calculo.mds", calc, QStringLiteral("Error en el cálculo: ")},
                 {"filtro.mds", filter, QStringLiteral("Error en el filtro: ")}};
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.layout.toUtf8());
        out.close();
        ui.Messages.clear();
        ui.Run([&] { form.State().tvSlice1.LoadFromFile(path); });
        // Exactly one message per load: a failing script is told once, not once per cell.
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Type, mtError);
        EXPECT_TRUE(ui.Messages[0].Text.startsWith(c.said)) << ui.Messages[0].Text.toStdString();
        // The text must go beyond the prefix, so the error's detail is included.
        EXPECT_GT(ui.Messages[0].Text.size(), c.said.size());
    }
    // The script mended, the next computation tells nothing.
    ui.Messages.clear();
    ui.Run([&] { form.State().tvSlice1.LoadFromFile(
                     QStringLiteral(QUELVA_SOURCE_DIR "/demo/layouts/EsquemasVentas/Ventas por zona y vendedor.mds")); });
    // The streamed front() is evaluated only on failure, which here means Messages is not empty.
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text.toStdString();
}

} // namespace
