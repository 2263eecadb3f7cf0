// Custom cubes end to end on the demo company: designed, verified, saved,
// run with their parameters into the cube, handed to the query builder,
// exchanged through a file and deleted.
#include "custom/CubosDis.h"
#include "custom/CubosPer.h"
#include "custom/CustomCubes.h"
#include "custom/CustomSql.h"
#include "custom/NuevoCuboXML.h"
#include "custom/Parametros.h"

#include "app/AppServices.h"
#include "app/LoginForm.h"
#include "app/QtUiPort.h"

#include "AppTestSupport.h"
#include "DemoSignIn.h"
#include "app/rpxFIBComponents.h"
#include "platform/firebird/FbTestSupport.h"
#include "platform/rtl/Cp1252.h"
#include "platform/sqlserver/FakeMsDriver.h"
#include "ScriptedUi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kCorrecta = QStringLiteral("La consulta se ejecutó correctamente.");
const QString kSalesSql = QStringLiteral(
    "SELECT V.FOLIO, V.FECHA, D.PRECIO_TOTAL_NETO AS IMPORTE\r\n"
    "FROM DOCTOS_VE V JOIN DOCTOS_VE_DET D ON D.DOCTO_VE_ID = V.DOCTO_VE_ID\r\n"
    "WHERE V.FECHA >= :F_DESDE\r\n");
// Everything an attribute of the exchange file must carry unchanged.
const QString kAwkwardSql = QStringLiteral("SELECT 'ñ' AS \"Año\", C.NOMBRE\r\n\tFROM CLIENTES C -- <a> & 'b'\r\n"
                                           "WHERE C.NOMBRE < 'z\"' \nAND C.CLIENTE_ID > 0\r");

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

class CustomCubes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        file = demo.Company();
        SignInOnTheDemoCompany(form, file);
    }

    // One showing of the designer from the design command's list: a new
    // cube, or the cube with the given key.
    void design(const std::function<void(TfmCubosDis &)> &script, const QString &clave = QString())
    {
        ui.OnForm<TfmCubosPer>(QStringLiteral("fmCubosPer"), [&](TfmCubosPer &list) {
            EXPECT_TRUE(list.tbNuevoVisible);
            if (clave.isEmpty()) {
                ui.Press([&] { list.tbNuevoClick(); });
            } else {
                select(list, clave);
                ui.Press([&] { list.tbModificarClick(); });
            }
            list.Close();
        });
        ui.OnForm<TfmCubosDis>(QStringLiteral("fmCubosDis"), script);
        form.Commands().Click(QStringLiteral("DiseodeCubos1Click"));
    }
    // Runs the cube with the given key from a run command's list.
    void run(const QString &clave, const std::function<void(TfmParametros &)> &parameters,
             const QString &command = QStringLiteral("ConsultaPersonalizada1Click"))
    {
        ui.OnForm<TfmCubosPer>(QStringLiteral("fmCubosPer"), [&](TfmCubosPer &list) {
            EXPECT_FALSE(list.tbNuevoVisible);
            EXPECT_EQ(list.Label1, list.TIPO_CONN == QLatin1String("MSP")
                                       ? QStringLiteral("Cubos para: Conexión Clásica de Microsip ")
                                       : QStringLiteral("Cubos para: Conexión vía Catálogo de Conexiones "));
            select(list, clave);
            ui.Press([&] { list.tbAbrirClick(); });
        });
        if (parameters)
            ui.OnForm<TfmParametros>(QStringLiteral("fmParametros"), parameters);
        form.Commands().Click(command);
    }
    static void select(TfmCubosPer &list, const QString &clave)
    {
        for (int r = 0; r < list.dsCubos.RecordCount(); ++r)
            if (list.dsCubos.RowValue(r, QStringLiteral("CLAVE")).toString() == clave)
                list.dsCubos.SetRecNo(r);
        ASSERT_EQ(list.dsCubos.AsString(QStringLiteral("CLAVE")), clave);
    }
    static void fill(TfmCubosDis &d, const QString &clave, const QString &sql)
    {
        d.SetCuboField(QStringLiteral("CLAVE"), clave);
        d.SetCuboField(QStringLiteral("NOMBRE"), QStringLiteral("Cubo ") + clave);
        d.SetCuboField(QStringLiteral("CONSULTA"), sql);
    }
    static void addLookup(TfmCubosDis &d, const QString &parametro, const QString &campo, const QString &sql)
    {
        d.dbCubosDetAppend();
        d.SetCuboDetField(QStringLiteral("PARAMETRO"), parametro);
        d.SetCuboDetField(QStringLiteral("CAMPO"), campo);
        d.SetCuboDetField(QStringLiteral("CONSULTA"), sql);
    }
    // Stores a cube of the query under the key and id, then runs it from the
    // list, saves it from the designer and tests it there as a lookup's
    // query: each is refused, telling `told`, and nothing is saved.
    void expectRefusedEverywhere(int id, const QString &clave, const QString &sql, const QString &told)
    {
        ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                     "VALUES (%1, '%2', 'Cubo %2', '%3', 'MSP')")
                          .arg(id)
                          .arg(clave, QString(sql).replace(QLatin1Char('\''), QStringLiteral("''"))));
        run(clave, nullptr);
        EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, told}));
        EXPECT_FALSE(form.State().tvCube1.Active());
        design([&](TfmCubosDis &d) {
            fill(d, QStringLiteral("NUEVO"), sql);
            ui.Press([&] { d.tbGuardarClick(); });
            EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, told}));
            fill(d, QStringLiteral("NUEVO"), QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :D_CLIENTE"));
            addLookup(d, QStringLiteral("D_CLIENTE"), QStringLiteral("NOMBRE"), sql);
            ui.Press([&] { d.SpeedButton1Click(); });
            EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, told}));
            ui.Press([&] { d.tbSalirClick(); });
        });
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'NUEVO'")), 0);
    }
    // A query builder of a shell script, in the program folder.
    void writeBuilder(const QByteArray &script)
    {
        QFile f(demo.Home() + QStringLiteral("/Brovek.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qint64 count(const QString &sql) { return SelectValue(file, sql).toLongLong(); }
    QString lastMessage() const { return ui.Messages.empty() ? QString() : ui.Messages.back().Text; }

    TDemoCopy demo;
    TScriptedUi ui;
    TAppServices form{ui};
    QString file;
};

TEST_F(CustomCubes, DesignedVerifiedSavedAndRunWithItsParameter)
{
    design([&](TfmCubosDis &d) {
        EXPECT_GT(d.CUBO_ID, 0); // a new cube takes its id when shown
        EXPECT_EQ(d.dbTIPO_CONN, QStringLiteral("MSP"));
        fill(d, QStringLiteral("VENTAS"), kSalesSql);
        ui.Press([&] { d.SpeedButton2Click(); });
        EXPECT_EQ(lastMessage(), kCorrecta);
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'VENTAS' AND TIPO_CONN = 'MSP'")), 1);

    const QDate desde = DemoLastDay().addMonths(-6);
    run(QStringLiteral("VENTAS"), [&](TfmParametros &p) {
        ASSERT_EQ(p.ScrollBox1.size(), 1u);
        EXPECT_EQ(p.ScrollBox1[0]->Label1, QStringLiteral("DESDE:"));
        ASSERT_EQ(p.Fechas.size(), 1u);
        EXPECT_EQ(p.Fechas[0]->dbFecha, DemoLastDay());
        p.Fechas[0]->dbFecha = desde;
        ui.Press([&] { p.btnAceptarClick(); });
    });

    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(form.State().CUBO, QStringLiteral("Cubo VENTAS"));
    const qint64 expected = count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE V JOIN DOCTOS_VE_DET D "
                                                 "ON D.DOCTO_VE_ID = V.DOCTO_VE_ID WHERE V.FECHA >= '%1'")
                                      .arg(desde.toString(Qt::ISODate)));
    EXPECT_GT(expected, 0);
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
    EXPECT_GE(form.State().tvCube1.Fields()->FieldIndex(QStringLiteral("IMPORTE")), 0);
    ASSERT_FALSE(ui.FileFolders.empty());
    EXPECT_TRUE(ui.FileFolders.back().endsWith(QStringLiteral("/EsquemasPersonalizados/")));
}

TEST_F(CustomCubes, RefusedTextsStopTheRunBeforeAnythingIsAsked)
{
    // Saved behind the designer's back: the list checks again before it runs.
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                 "VALUES (9001, 'A', 'Cambia', 'SELECT UPDATED_AT FROM T', 'MSP')"));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                 "VALUES (9002, 'B', 'Procedimiento', 'EXECUTE PROCEDURE GEN_CATALOGO_ID', 'MSP')"));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                 "VALUES (9003, 'C', 'Sin parámetros', 'SELECT NOMBRE FROM CLIENTES', 'MSP')"));
    run(QStringLiteral("A"), nullptr);
    EXPECT_EQ(lastMessage(), kSoloConsultas);
    // No word gives it away, but the server knows it is no select.
    run(QStringLiteral("B"), nullptr);
    EXPECT_EQ(lastMessage(), kSoloConsultas);
    EXPECT_FALSE(form.State().tvCube1.Active());
    // Without parameters the dialog is never shown.
    const size_t messages = ui.Messages.size();
    run(QStringLiteral("C"), nullptr);
    EXPECT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(ui.Messages.size(), messages);
    EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(), QStringLiteral("fmParametros")), 0);
}

// An empty text, or one of nothing but comments and semicolons, is told as
// empty, with the cube closed; a second statement after the select, as SQL
// Server would run it, is refused as a change.
TEST_F(CustomCubes, AnEmptyQueryIsToldAsEmptyAndASecondStatementIsRefused)
{
    const QString insert = QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                          "VALUES (%1, '%2', 'Cubo %2', '%3', 'MSP')");
    ExecSql(file, insert.arg(9011).arg(QStringLiteral("VACIO"), QString()));
    ExecSql(file, insert.arg(9012).arg(QStringLiteral("BLANCO"), QStringLiteral(" \r\n ")));
    ExecSql(file, insert.arg(9013).arg(QStringLiteral("DOBLE"), QStringLiteral("SELECT 1 AS A FROM RDB$DATABASE "
                                                                                "COMMIT DROP TABLE MONEDAS")));
    ExecSql(file, insert.arg(9014).arg(QStringLiteral("SIMPLE"), QStringLiteral("SELECT NOMBRE FROM CLIENTES")));
    ExecSql(file, insert.arg(9015).arg(QStringLiteral("COMENTARIO"), QStringLiteral("/* nada */")));
    ExecSql(file, insert.arg(9016).arg(QStringLiteral("LINEA"), QStringLiteral("-- nada")));
    ExecSql(file, insert.arg(9017).arg(QStringLiteral("PUNTO_Y_COMA"), QStringLiteral(";")));
    for (const char *clave : {"VACIO", "BLANCO", "COMENTARIO", "LINEA", "PUNTO_Y_COMA"}) {
        run(QStringLiteral("SIMPLE"), nullptr);
        ASSERT_TRUE(form.State().tvCube1.Active());
        ui.Confirmations = {true}; // the open cube may close
        run(QLatin1String(clave), nullptr);
        EXPECT_EQ(ui.Messages.back(),
                  (TShownMessage{mtInformation, QStringLiteral("Su consulta esta vacía. No es posible continuar.")}))
            << clave;
        EXPECT_FALSE(form.State().tvCube1.Active()) << clave;
    }
    ui.Confirmations = {true};
    run(QStringLiteral("DOBLE"), nullptr);
    EXPECT_EQ(lastMessage(), kSoloConsultas);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MONEDAS'")), 0);
}

// A comment opened and never closed hides the rest of the text from the
// server: the run from the list, the designer's save and its lookup's test
// say so, naming the comment's line, never that the text could change the
// database; a text that names a write is told as such all the same.
TEST_F(CustomCubes, AnUnclosedCommentIsToldAsSuch)
{
    const QString unclosed =
        QStringLiteral("La consulta tiene un comentario sin cerrar: el «/*» de la línea %1 no tiene su «*/». "
                       "Ciérrelo o quítelo.");
    const struct {
        const char *clave, *sql;
        int line; // 0: told as a change
    } cubes[] = {
        {"ABIERTO", "SELECT NOMBRE FROM CLIENTES /* solo activos", 1},
        {"ABIERTO_3", "SELECT NOMBRE\r\nFROM CLIENTES\r\n/* WHERE ESTATUS = 'A'\r\n", 3},
        {"ABIERTO_TRAS", "SELECT NOMBRE /* nombre */ FROM CLIENTES\r\nWHERE NOMBRE > :C_DESDE /*", 2},
        {"ABIERTO_BORRA", "SELECT NOMBRE FROM CLIENTES /* DELETE", 0},
    };
    int id = 9031;
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.clave);
        expectRefusedEverywhere(id++, QLatin1String(c.clave), QString::fromUtf8(c.sql),
                                c.line ? unclosed.arg(c.line) : kSoloConsultas);
    }
}

// A quote opened and never closed hides the rest of the text from the
// server as an unclosed comment does: the run from the list, the designer's
// save and its lookup's test say that it is not closed, naming its line; a
// text that names a write is told as such all the same.
TEST_F(CustomCubes, AnUnclosedQuoteIsToldAsSuch)
{
    const QString text = QStringLiteral("La consulta tiene un texto sin cerrar: la comilla «'» de la línea %1 no "
                                        "tiene otra que lo cierre. Ciérrelo o quite la comilla.");
    const QString name = QStringLiteral("La consulta tiene un nombre sin cerrar: la comilla «\"» de la línea %1 no "
                                        "tiene otra que lo cierre. Ciérrelo o quite la comilla.");
    const struct {
        const char *clave, *sql;
        QString told;
    } cubes[] = {
        {"COMILLA", "SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = 'abc", text.arg(1)},
        {"COMILLA_3", "SELECT NOMBRE\r\nFROM CLIENTES\r\nWHERE NOMBRE = 'it''s\r\n", text.arg(3)},
        {"NOMBRE", "SELECT NOMBRE AS \"X\r\nFROM CLIENTES", name.arg(1)},
        {"Q", "SELECT NOMBRE FROM CLIENTES\r\nWHERE NOMBRE = q'{abc}",
         QStringLiteral("La consulta tiene un texto sin cerrar: el «q'{» de la línea 2 no tiene su «}'». Ciérrelo o "
                        "quítelo.")},
        {"COMILLA_BORRA", "SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = 'DELETE", kSoloConsultas},
    };
    int id = 9041;
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.clave);
        EXPECT_EQ(ConsultaRechazada(QString::fromUtf8(c.sql)), c.told);
        expectRefusedEverywhere(id++, QLatin1String(c.clave), QString::fromUtf8(c.sql), c.told);
    }
}

// A file whose query the designer would refuse is refused on import, and
// says so; the cube stays as it was. The designer refuses to save it too.
TEST_F(CustomCubes, AnImportedQueryThatIsNoSelectIsRefused)
{
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("BASE"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        ui.Press([&] { d.tbGuardarClick(); });
    });
    // A second statement plainly, and one behind a comment that nests for
    // SQL Server only.
    const char *const texts[] = {
        "SELECT 1 AS A EXEC xp_cmdshell 'dir'",
        "SELECT 1 AS A /* /* */ ' */ COMMIT DROP TABLE VENTAS --'",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QString path = demo.Root() + QStringLiteral("/segunda_sentencia.xml");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("<Cubos><Cubo><ENCABEZADO ENC_CLAVE=\"OTRO\" ENC_NOMBRE=\"Otro\" ENC_CONSULTA=\"") + text +
                    "\"/></Cubo></Cubos>");
        }
        ui.Confirmations = {true};
        ui.Messages.clear();
        design([&](TfmCubosDis &d) {
            ui.Files.push_back(path);
            ui.Press([&] { d.ToolButton4Click(); });
            EXPECT_EQ(ui.Messages.back(),
                      (TShownMessage{mtInformation,
                                     kSoloConsultas + QStringLiteral("\rNo se importó el cubo: sus datos quedaron como "
                                                                     "estaban.")}));
            for (const TShownMessage &m : ui.Messages)
                EXPECT_NE(m.Text, QStringLiteral("El cubo se cargó correctamente."));
            EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CLAVE")), QStringLiteral("BASE"));
            EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CONSULTA")), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
            EXPECT_FALSE(d.dsCubo.Editing());
            // Typed in, it is not saved.
            d.SetCuboField(QStringLiteral("CONSULTA"), QString::fromLatin1(text));
            ui.Press([&] { d.tbGuardarClick(); });
            EXPECT_EQ(ui.Messages.back(), (TShownMessage{mtInformation, kSoloConsultas}));
            ui.Press([&] { d.tbSalirClick(); });
        }, QStringLiteral("BASE"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'OTRO'")), 0);
    }
}

// Firebird's STARTING [WITH], alone, with a parameter, inside a common
// table expression and beside CONTAINING: each cube is typed in, or imported
// from an exchange file, passes the designer's test and save, and runs from
// the list into a cube of the rows Firebird selects.
TEST_F(CustomCubes, AQueryWithStartingWithIsTestedSavedImportedAndRun)
{
    const qint64 expected = count(QStringLiteral("SELECT COUNT(*) FROM VENDEDORES WHERE NOMBRE LIKE 'L%'"));
    ASSERT_GT(expected, 0);
    const struct {
        const char *clave, *sql;
        bool imported;
    } cubes[] = {
        {"EMPIEZA", "SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING WITH 'L'", false},
        {"EMPIEZA_SOLO", "SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING 'L'", false},
        {"EMPIEZA_CTE",
         "WITH V AS (SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING /* con */ WITH\r\n 'L')\r\n"
         "SELECT NOMBRE FROM V",
         false},
        {"EMPIEZA_PARAMETRO",
         "SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING WITH :C_INICIO OR NOMBRE CONTAINING 'zzz'", false},
        {"EMPIEZA_ARCHIVO",
         "SELECT V.NOMBRE FROM VENDEDORES V WHERE V.NOMBRE NOT STARTING WITH 'Z' AND V.NOMBRE STARTING WITH 'L'", true},
    };
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.clave);
        const QString clave = QLatin1String(c.clave), sql = QString::fromUtf8(c.sql);
        design([&](TfmCubosDis &d) {
            if (c.imported) {
                const QString path = demo.Root() + QStringLiteral("/empieza.xml");
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QByteArray("<Cubos><Cubo><ENCABEZADO ENC_CLAVE=\"") + c.clave + "\" ENC_NOMBRE=\"Cubo " +
                        c.clave + "\" ENC_CONSULTA=\"" + c.sql + "\"/></Cubo></Cubos>");
                f.close();
                ui.Files.push_back(path);
                ui.Press([&] { d.ToolButton4Click(); });
                EXPECT_EQ(lastMessage(), QStringLiteral("El cubo se cargó correctamente."));
            } else {
                fill(d, clave, sql);
            }
            ui.Press([&] { d.SpeedButton2Click(); });
            EXPECT_EQ(lastMessage(), kCorrecta);
            ui.Press([&] { d.tbGuardarClick(); });
            EXPECT_EQ(lastMessage(), kCorrecta);
        });
        ASSERT_EQ(SelectValue(file, QStringLiteral("SELECT CONSULTA FROM QVX_CUBOS WHERE CLAVE = '%1'").arg(clave))
                      .toString(),
                  sql);
        ui.Confirmations = {true}; // the cube run before closes
        const bool asks = sql.contains(QLatin1Char(':'));
        run(clave, asks ? std::function<void(TfmParametros &)>([&](TfmParametros &p) {
                ASSERT_EQ(p.Strings.size(), 1u);
                p.Strings[0]->dbString = QStringLiteral("L");
                ui.Press([&] { p.btnAceptarClick(); });
            })
                        : nullptr);
        ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
        EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
        EXPECT_EQ(form.State().CUBO, QStringLiteral("Cubo ") + clave);
    }
    for (const TShownMessage &m : ui.Messages)
        EXPECT_NE(m.Text, kSoloConsultas);
}

// A new cube: "Eliminar" before it was ever saved deletes nothing and says
// so in Spanish, keeping what was typed; without a query (or with nothing
// but a comment or a semicolon) it is neither tested nor saved, and both say
// the query is empty.
TEST_F(CustomCubes, ACubeNeverSavedHasNothingToDeleteAndAnEmptyQueryIsSaidEmpty)
{
    const TShownMessage nothingToDelete{mtInformation,
                                        QStringLiteral("El cubo no se ha guardado: no hay nada que eliminar.")};
    const TShownMessage empty{mtInformation, kConsultaVacia};
    design([&](TfmCubosDis &d) {
        ui.Press([&] { d.ToolButton2Click(); });
        EXPECT_EQ(ui.Messages, std::vector<TShownMessage>{nothingToDelete});
        d.SetCuboField(QStringLiteral("CLAVE"), QStringLiteral("SIN_CONSULTA"));
        d.SetCuboField(QStringLiteral("NOMBRE"), QStringLiteral("Sin consulta"));
        ui.Press([&] { d.ToolButton2Click(); });
        EXPECT_EQ(ui.Messages.back(), nothingToDelete);
        EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CLAVE")), QStringLiteral("SIN_CONSULTA"));
        for (const QString &blank : {QString(), QStringLiteral(" \r\n\t"), QStringLiteral("/* nada */"),
                                     QStringLiteral("-- nada"), QStringLiteral(";")}) {
            d.SetCuboField(QStringLiteral("CONSULTA"), blank);
            ui.Press([&] { d.SpeedButton2Click(); });
            EXPECT_EQ(ui.Messages.back(), empty);
            ui.Press([&] { d.tbGuardarClick(); });
            EXPECT_EQ(ui.Messages.back(), empty);
            ui.Press([&] { d.ToolButton5Click(); });
            EXPECT_EQ(ui.Messages.back(), empty);
            EXPECT_EQ(d.ModalResult, mrNone); // the designer stays open
        }
        // No question was asked, no error shown.
        for (const TShownMessage &m : ui.Messages)
            EXPECT_EQ(m.Type, mtInformation) << m.Text.toStdString();
        ui.Press([&] { d.tbSalirClick(); });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0);
}

TEST_F(CustomCubes, TheTestRunsCannotChangeTheDatabase)
{
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("X"), QStringLiteral("EXECUTE BLOCK AS BEGIN\r\n  UPDATE MONEDAS SET NOMBRE = 'X';\r\nEND"));
        ui.Press([&] { d.SpeedButton2Click(); });
        EXPECT_EQ(lastMessage(), kSoloConsultas);
        ui.Press([&] { d.tbSalirClick(); });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MONEDAS WHERE NOMBRE = 'X'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0); // nothing saved
}

namespace {

// A block that no word gives away: its statement runs in a transaction of its own.
const QString kAutonomousBlock = QStringLiteral(
    "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN\r\n"
    "  EXECUTE STATEMENT 'DEL' || 'ETE FROM QVX_CONFIG' WITH AUTONOMOUS TRANSACTION;\r\n"
    "  N = 1;\r\n  SUSPEND;\r\nEND");

} // namespace

TEST_F(CustomCubes, NoCubeLookupOrTestRunChangesAnyTable)
{
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CONFIG (CONFIG_ID, URL) VALUES (1, 'https://tablero')"));
    // Selectable procedures that write, in the caller's transaction and in one of their own.
    ExecSql(file, QStringLiteral("CREATE PROCEDURE PRUEBA_BORRA RETURNS (N INTEGER) AS BEGIN "
                                 "DELETE FROM QVX_CONFIG; N = 1; SUSPEND; END"));
    ExecSql(file, QStringLiteral("CREATE PROCEDURE PRUEBA_AUTONOMA RETURNS (NOMBRE VARCHAR(10)) AS BEGIN "
                                 "IN AUTONOMOUS TRANSACTION DO DELETE FROM QVX_CONFIG; NOMBRE = 'x'; SUSPEND; END"));
    // Cubes stored behind the designer's back.
    const QString insert = QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                          "VALUES (%1, '%2', 'Cubo %2', '%3', 'MSP')");
    auto store = [&](int id, const char *clave, const QString &sql) {
        QString quoted = sql;
        ExecSql(file, insert.arg(id).arg(QLatin1String(clave), quoted.replace(QLatin1Char('\''), QLatin1String("''"))));
    };
    store(9201, "BLOQUE", kAutonomousBlock);
    store(9202, "BORRA", QStringLiteral("SELECT N FROM PRUEBA_BORRA"));
    store(9203, "AUTONOMA", QStringLiteral("SELECT NOMBRE FROM PRUEBA_AUTONOMA"));
    store(9204, "LISTA", QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :D_CLIENTE"));
    store(9205, "LISTA2", QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :D_CLIENTE"));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) VALUES "
                                 "(9301, 9204, 'D_CLIENTE', 'N', '%1')")
                      .arg(QString(kAutonomousBlock).replace(QLatin1Char('\''), QLatin1String("''"))));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) VALUES "
                                 "(9302, 9205, 'D_CLIENTE', 'NOMBRE', 'SELECT NOMBRE FROM PRUEBA_AUTONOMA')"));

    // Every table's rows, to compare afterwards.
    const QStringList tables = SelectValue(file, QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM "
                                                                "RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
                                                                "RDB$VIEW_BLR IS NULL"))
                                   .toString()
                                   .split(QLatin1Char(','));
    auto rowsOfEveryTable = [&] {
        QStringList rows;
        for (const QString &t : tables)
            rows << t + QLatin1Char('=') + QString::number(count(QStringLiteral("SELECT COUNT(*) FROM ") + t));
        return rows;
    };
    const QStringList before = rowsOfEveryTable();
    ASSERT_TRUE(before.contains(QStringLiteral("QVX_CONFIG=1")));

    // The designer neither tests nor saves the block.
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("NUEVO"), kAutonomousBlock);
        ui.Press([&] { d.SpeedButton2Click(); });
        EXPECT_EQ(lastMessage(), kSoloConsultas);
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(lastMessage(), kSoloConsultas);
        EXPECT_EQ(d.ModalResult, mrNone);
        // A procedure is tested read-only: the server refuses its change.
        d.SetCuboField(QStringLiteral("CONSULTA"), QStringLiteral("SELECT N FROM PRUEBA_BORRA"));
        ui.Press([&] { d.SpeedButton2Click(); });
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("read-only transaction"))) << lastMessage().toStdString();
        ui.Press([&] { d.tbSalirClick(); });
    });

    run(QStringLiteral("BLOQUE"), nullptr);
    EXPECT_EQ(lastMessage(), kSoloConsultas);
    for (const char *clave : {"BORRA", "AUTONOMA"}) {
        run(QLatin1String(clave), nullptr);
        EXPECT_EQ(ui.Messages.back().Type, mtError) << clave;
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("read-only transaction"))) << lastMessage().toStdString();
        EXPECT_FALSE(form.State().tvCube1.Active()) << clave;
    }
    run(QStringLiteral("LISTA"), nullptr);
    EXPECT_EQ(lastMessage(), kSoloConsultas);
    run(QStringLiteral("LISTA2"), nullptr);
    EXPECT_EQ(lastMessage(), QStringLiteral("Campo o consulta de parámetro dinámico con error. Parámetro: D_CLIENTE."));
    EXPECT_FALSE(form.State().tvCube1.Active());

    EXPECT_EQ(rowsOfEveryTable(), before);

    // A module's query afterwards runs in the cube connection's own transaction again.
    form.Cubes().LoadQueryCube(QStringLiteral("SELECT NOMBRE FROM CLIENTES"), nullptr, nullptr);
    EXPECT_EQ(form.State().dsDataset.Transaction(), &form.State().trTrans2);
}

// One run of a cube from the list runs its select once, with its parameters
// asked or without: a procedure counts its own runs on a generator. So does
// a module's query.
TEST_F(CustomCubes, ARunExecutesTheSelectOnce)
{
    ExecSql(file, QStringLiteral("CREATE SEQUENCE PRUEBA_EJECUCIONES"));
    ExecSql(file, QStringLiteral("CREATE PROCEDURE PRUEBA_CUENTA RETURNS (N BIGINT) AS BEGIN "
                                 "N = GEN_ID(PRUEBA_EJECUCIONES, 1); SUSPEND; END"));
    const QString runs = QStringLiteral("SELECT GEN_ID(PRUEBA_EJECUCIONES, 0) FROM RDB$DATABASE");
    const struct {
        int id;
        const char *clave, *sql;
    } cubes[] = {{9601, "CUENTA", "SELECT N FROM PRUEBA_CUENTA"},
                 {9602, "CUENTA_DESDE", "SELECT N FROM PRUEBA_CUENTA WHERE N > :N_DESDE"}};
    qint64 expected = 0;
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.clave);
        ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                     "VALUES (%1, '%2', 'Cubo %2', '%3', 'MSP')")
                          .arg(c.id)
                          .arg(QLatin1String(c.clave), QLatin1String(c.sql)));
        ui.Confirmations = {true}; // a cube open before may close
        const bool asks = QByteArray(c.sql).contains(':');
        run(QLatin1String(c.clave), asks ? std::function<void(TfmParametros &)>([&](TfmParametros &p) {
            ASSERT_EQ(p.Numerics.size(), 1u);
            p.Numerics[0]->dbNumeric = QStringLiteral("-1");
            ui.Press([&] { p.btnAceptarClick(); });
        })
                                         : nullptr);
        ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
        EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 1);
        EXPECT_EQ(count(runs), ++expected);
    }
    form.Cubes().LoadQueryCube(QStringLiteral("SELECT N FROM PRUEBA_CUENTA"), nullptr, nullptr);
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 1);
    EXPECT_EQ(count(runs), ++expected);
}

// A number line takes the number as typed in the program's format, its
// group separators, parentheses and exponent too, and Firebird gets it as a
// plain number, in a parameter the query closes with a parenthesis; an empty
// line or a text that is no whole number is refused in the dialog, naming
// the line, and the dialog stays open to mend it.
TEST_F(CustomCubes, ANumberIsTakenAsTypedOrRefusedNamingItsLine)
{
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) VALUES (9701, "
                                 "'IMPORTES', 'Cubo IMPORTES', 'SELECT D.PRECIO_TOTAL_NETO AS IMPORTE FROM "
                                 "DOCTOS_VE_DET D WHERE (D.PRECIO_TOTAL_NETO >= :N_MINIMO)', 'MSP')"));
    const qint64 all = count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE_DET"));
    const struct {
        const char *typed, *plain;
    } cases[] = {
        {"1,000.50", "1000.50"},    {"1000.5", "1000.5"}, {"1.0005E3", "1000.5"},
        {"(1,000.50)", "-1000.50"}, {"12,345", "12345"},  {".5", "0.5"},
    };
    const std::vector<TShownMessage> refusals = {
        {mtInformation, QStringLiteral("Escriba un número en MINIMO.")},
        {mtInformation, QStringLiteral("«1,0» no es un número válido en MINIMO. Escríbalo como 1,000.50: «,» para los "
                                       "miles y «.» para los decimales.")},
        {mtInformation, QStringLiteral("«1.000,50» no es un número válido en MINIMO. Escríbalo como 1,000.50: «,» "
                                       "para los miles y «.» para los decimales.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Counted apart, with the number written into the text.
        const qint64 expected = count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE_DET WHERE PRECIO_TOTAL_NETO >= %1")
                                          .arg(QLatin1String(c.plain)));
        ui.Confirmations = {true}; // the cube run before closes
        ui.Messages.clear();
        run(QStringLiteral("IMPORTES"), [&](TfmParametros &p) {
            ASSERT_EQ(p.Numerics.size(), 1u);
            for (const char *refused : {"", "1,0", "1.000,50"}) {
                p.Numerics[0]->dbNumeric = QString::fromUtf8(refused);
                ui.Press([&] { p.btnAceptarClick(); });
                EXPECT_EQ(p.ModalResult, mrNone) << refused;
                EXPECT_FALSE(p.EJECUTAR) << refused;
            }
            p.Numerics[0]->dbNumeric = QString::fromUtf8(c.typed);
            ui.Press([&] { p.btnAceptarClick(); });
        });
        std::vector<TShownMessage> told = ui.Messages;
        std::erase_if(told, [](const TShownMessage &m) { return m.Type == mtConfirmation; });
        EXPECT_EQ(told, refusals);
        ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
        EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("N_MINIMO")).Value.toString(),
                  QLatin1String(c.plain));
        EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
    }
    // The thresholds leave some rows out, and keep some.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE_DET WHERE PRECIO_TOTAL_NETO >= 1000.5")), 0);
    EXPECT_LT(count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE_DET WHERE PRECIO_TOTAL_NETO >= 1000.5")), all);
}

TEST_F(CustomCubes, ColumnsThatShareANameLoadTheirOwnValues)
{
    const QString sales = QStringLiteral(" FROM DOCTOS_VE D JOIN CLIENTES C ON C.CLIENTE_ID = D.CLIENTE_ID"
                                         " JOIN VENDEDORES V ON V.VENDEDOR_ID = D.VENDEDOR_ID ORDER BY D.DOCTO_VE_ID");
    const struct {
        int id;
        const char *clave;
        QStringList columns, names; // the select's columns, and the fields they give
        QString from;
    } cubes[] = {
        {9611, "DOS_NOMBRES", {"C.NOMBRE", "V.NOMBRE", "D.FOLIO"}, {"NOMBRE", "NOMBRE_1", "FOLIO"}, sales},
        {9612, "DOS_SUMAS", {"SUM(PRECIO_TOTAL_NETO)", "SUM(PRECIO_TOTAL_NETO * 100)"}, {"SUM", "SUM_1"},
         QStringLiteral(" FROM DOCTOS_VE_DET")},
    };
    TtvxCube &cube = form.State().tvCube1;
    // Each field holds, record by record, what its column asked for alone gives.
    auto expectOwnValues = [&](const auto &c) {
        ASSERT_TRUE(cube.Active()) << lastMessage().toStdString();
        ASSERT_EQ(cube.Fields()->Count(), c.names.size());
        for (qsizetype f = 0; f < c.names.size(); ++f) {
            SCOPED_TRACE(c.names[f].toStdString());
            const TtvxCommonField *field = cube.Fields()->Items(int(f));
            EXPECT_EQ(field->CubeFieldName(), c.names[f]);
            // As text, so that a decimal comes with its point where the server puts it.
            const QVariantList column =
                SelectColumn(file, QStringLiteral("SELECT CAST(%1 AS VARCHAR(120))").arg(c.columns[f]) + c.from);
            ASSERT_EQ(cube.SourceHolder()->RecordsCount(), column.size());
            for (int r = 0; r < column.size(); ++r) {
                const Variant v = cube.SourceHolder()->GetUniqueValueAsVariant(r, field);
                if (v.IsText())
                    EXPECT_EQ(VarToStr(v), column[r].toString()) << r;
                else
                    EXPECT_DOUBLE_EQ(v.AsDouble(), column[r].toString().toDouble()) << r;
            }
        }
    };
    for (const auto &c : cubes) {
        SCOPED_TRACE(c.clave);
        ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                     "VALUES (%1, '%2', 'Cubo %2', '%3', 'MSP')")
                          .arg(c.id)
                          .arg(QLatin1String(c.clave), QStringLiteral("SELECT ") + c.columns.join(QStringLiteral(", ")) + c.from));
        ui.Confirmations = {true}; // a cube open before may close
        run(QLatin1String(c.clave), nullptr);
        expectOwnValues(c);
        // The second column on the rows: a refresh keeps it there, with its own values.
        TtvxSlice &slice = form.State().tvSlice1;
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(c.names[1]), 0);
        ui.Messages.clear();
        cube.Refresh(false);
        EXPECT_TRUE(ui.Messages.empty()) << lastMessage().toStdString();
        expectOwnValues(c);
        ASSERT_EQ(slice.YAxisContainer()->Fields()->Count(), 1);
        EXPECT_EQ(slice.YAxisContainer()->Fields()->GetItem(0)->Name(), c.names[1]);
    }
}

TEST_F(CustomCubes, ALookupListFeedsItsParameterAndGoesWithTheCube)
{
    const QString cliente = SelectValue(file, QStringLiteral("SELECT FIRST 1 NOMBRE FROM CLIENTES ORDER BY NOMBRE")).toString();
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("CLI"), QStringLiteral("SELECT NOMBRE, CLIENTE_ID FROM CLIENTES WHERE NOMBRE = :D_CLIENTE"));
        addLookup(d, QStringLiteral("D_CLIENTE"), QStringLiteral("NOMBRE"), QString());
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("Falta un parámetro por registrar."));
        d.SetCuboDetField(QStringLiteral("CONSULTA"), QStringLiteral("SELECT NOMBRE FROM CLIENTES ORDER BY NOMBRE"));
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET")), 1);

    run(QStringLiteral("CLI"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Dinamicos.size(), 1u);
        EXPECT_EQ(p.Dinamicos[0]->Label1, QStringLiteral("CLIENTE:"));
        ASSERT_FALSE(p.Dinamicos[0]->Items.isEmpty());
        EXPECT_EQ(p.Dinamicos[0]->Items.first(), cliente);
        p.Dinamicos[0]->ItemIndex = 0;
        ui.Press([&] { p.btnAceptarClick(); });
    });
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(),
              count(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE NOMBRE = '%1'").arg(cliente)));

    ui.Confirmations = {true, true}; // close the open cube, then delete
    design([&](TfmCubosDis &d) { ui.Press([&] { d.ToolButton2Click(); }); }, QStringLiteral("CLI"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET")), 0);
}

// Two cubes run one after the other. The second's parameter that no line
// asks (a lookup without its list) runs null, not with the value the first
// cube's run gave the parameter of that name; and a query led by a comment
// asks every parameter after it, each line as a new run shows it.
TEST_F(CustomCubes, TheCubeRunBeforeLeavesNoValueToTheNext)
{
    const QString cliente =
        SelectValue(file, QStringLiteral("SELECT FIRST 1 NOMBRE FROM CLIENTES ORDER BY NOMBRE")).toString();
    const QString porCliente = QStringLiteral("SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D JOIN CLIENTES C ON "
                                              "C.CLIENTE_ID = D.CLIENTE_ID WHERE C.NOMBRE = :D_CLIENTE");
    const QString periodo = QStringLiteral("SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DESDE AND "
                                           "D.FECHA <= :F_HASTA");
    const QString cubes[][2] = {{QStringLiteral("LISTA"), porCliente},
                                {QStringLiteral("SINLISTA"), porCliente + QStringLiteral(" ")},
                                {QStringLiteral("H6FEC"), periodo},
                                {QStringLiteral("COMENTADO"), QStringLiteral("/* Ventas del periodo */ ") + periodo}};
    for (int i = 0; i < 4; ++i)
        ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) VALUES "
                                     "(%1, '%2', '%2', '%3', 'MSP')")
                          .arg(9901 + i)
                          .arg(cubes[i][0], cubes[i][1]));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) VALUES "
                                 "(9911, 9901, 'D_CLIENTE', 'NOMBRE', 'SELECT NOMBRE FROM CLIENTES ORDER BY NOMBRE')"));
    const auto records = [&] { return form.State().tvCube1.SourceHolder()->RecordsCount(); };
    const qint64 ofTheClient =
        count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE D JOIN CLIENTES C ON C.CLIENTE_ID = D.CLIENTE_ID "
                             "WHERE C.NOMBRE = '%1'")
                  .arg(cliente));
    ASSERT_GT(ofTheClient, 0);

    run(QStringLiteral("LISTA"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Dinamicos.size(), 1u);
        p.Dinamicos[0]->ItemIndex = int(p.Dinamicos[0]->Items.indexOf(cliente));
        ui.Press([&] { p.btnAceptarClick(); });
    });
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(records(), ofTheClient);
    // The open cube may close; then nothing is asked: no dialog.
    ui.Confirmations = {true};
    run(QStringLiteral("SINLISTA"), nullptr);
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(records(), 0) << "the client of the cube before";

    const QDate january(2025, 1, 1);
    ui.Confirmations = {true};
    run(QStringLiteral("H6FEC"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Fechas.size(), 2u);
        p.Fechas[0]->dbFecha = january;
        p.Fechas[1]->dbFecha = january.addMonths(1).addDays(-1);
        ui.Press([&] { p.btnAceptarClick(); });
    });
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(records(), count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE WHERE FECHA BETWEEN '2025-01-01' AND "
                                              "'2025-01-31'")));
    EXPECT_GT(records(), 0);
    bool asked = false;
    ui.Confirmations = {true};
    run(QStringLiteral("COMENTADO"), [&](TfmParametros &p) {
        asked = true;
        ASSERT_EQ(p.Fechas.size(), 2u);
        EXPECT_EQ(p.Fechas[0]->dbFecha, DemoLastDay());
        EXPECT_EQ(p.Fechas[1]->dbFecha, DemoLastDay());
        ui.Press([&] { p.btnAceptarClick(); });
    });
    EXPECT_TRUE(asked) << "the parameters after the comment are asked";
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(records(), count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE WHERE FECHA = '%1'")
                                   .arg(DemoLastDay().toString(Qt::ISODate))));
}

// A session let in by the main connection's SYSDBA password alone holds no
// ERP login of its own: a lookup list has nothing to read under, and says so.
TEST_F(CustomCubes, ALookupListNeedsTheSessionsOwnLogin)
{
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) VALUES "
                                 "(9701, 'LISTA', 'Cubo LISTA', 'SELECT NOMBRE FROM CLIENTES WHERE NOMBRE = :D_CLIENTE', "
                                 "'MSP')"));
    ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) VALUES "
                                 "(9702, 9701, 'D_CLIENTE', 'NOMBRE', 'SELECT NOMBRE FROM CLIENTES')"));
    form.State().SessionLogin = {};
    run(QStringLiteral("LISTA"), nullptr);
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                               {mtError, QStringLiteral("La lista del parámetro D_CLIENTE no se lee: necesita la "
                                                        "sesión de un usuario de Microsip.")}}));
    EXPECT_FALSE(form.State().tvCube1.Active());
}

// An article named by a Windows client of the ERP, whose Windows-1252 bytes
// (a euro sign, typographic quotes, a dash) its ISO8859_1 column keeps: the
// name the cube shows finds the article's rows again, picked from a lookup
// list and typed as a text.
TEST_F(CustomCubes, AWindows1252NameFindsItsRowsAgain)
{
    const QString name = QString::fromUtf8("Tinta “A” – 100€");
    const qint64 id = count(QStringLiteral("SELECT FIRST 1 ARTICULO_ID FROM DOCTOS_VE_DET ORDER BY ARTICULO_ID"));
    ExecSql(file, QStringLiteral("UPDATE ARTICULOS SET NOMBRE = CAST(x'%1' AS VARCHAR(100) CHARACTER SET OCTETS)"
                                 " WHERE ARTICULO_ID = %2")
                      .arg(QString::fromLatin1(UnicodeToCp1252(name).toHex()))
                      .arg(id));
    const qint64 expected = count(QStringLiteral("SELECT COUNT(*) FROM DOCTOS_VE_DET WHERE ARTICULO_ID = %1").arg(id));
    ASSERT_GT(expected, 0);
    const QString sql = QStringLiteral("SELECT A.NOMBRE AS ARTICULO, D.UNIDADES FROM ARTICULOS A\r\n"
                                       "JOIN DOCTOS_VE_DET D ON D.ARTICULO_ID = A.ARTICULO_ID\r\n"
                                       "WHERE A.NOMBRE = :%1_ARTICULO\r\n");
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("LISTA"), sql.arg(QLatin1Char('D')));
        addLookup(d, QStringLiteral("D_ARTICULO"), QStringLiteral("NOMBRE"),
                  QStringLiteral("SELECT NOMBRE FROM ARTICULOS ORDER BY NOMBRE"));
        ui.Press([&] { d.tbGuardarClick(); });
    });
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("TEXTO"), sql.arg(QLatin1Char('C')));
        ui.Press([&] { d.tbGuardarClick(); });
    });
    auto shownName = [&] {
        TtvxCube &cube = form.State().tvCube1;
        const TtvxCommonUVField *article = cube.Fields()->Field(cube.Fields()->FieldIndex(QStringLiteral("ARTICULO")));
        return article && article->UVCount() == 1 ? article->GetCaptionValueAtIndex(0) : QString();
    };

    run(QStringLiteral("LISTA"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Dinamicos.size(), 1u);
        p.Dinamicos[0]->ItemIndex = int(p.Dinamicos[0]->Items.indexOf(name));
        ASSERT_GE(p.Dinamicos[0]->ItemIndex, 0);
        ui.Press([&] { p.btnAceptarClick(); });
    });
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
    const QString shown = shownName();
    EXPECT_EQ(shown, name);

    ui.Confirmations = {true}; // the open cube may close
    run(QStringLiteral("TEXTO"), [&](TfmParametros &p) {
        ASSERT_EQ(p.Strings.size(), 1u);
        p.Strings[0]->dbString = shown;
        ui.Press([&] { p.btnAceptarClick(); });
    });
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
    EXPECT_EQ(shownName(), name);
}

TEST_F(CustomCubes, TheQueryBuilderEditsTheQueryWithoutSeeingThePassword)
{
    // A builder that records what it was given and appends a condition.
    const QString stub = demo.Home() + QStringLiteral("/Brovek.exe");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "home=$(dirname \"$0\")\n"
                "printf '%s\\n' \"$@\" > \"$home/args\"\n"
                "printf '%s' \"$BROVEK_PASSWORD\" > \"$home/password\"\n"
                "stat -c %a \"$(dirname \"$3\")\" > \"$home/mode\"\n"
                "sed -i '$ s/$/ WHERE 1=1/' \"$3\"\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    auto read = [&](const char *name) {
        QFile f(demo.Home() + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("Q"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        ui.Press([&] { d.ToolButton1Click(); });
        EXPECT_FALSE(d.ToolButton1Enabled);
        EXPECT_FALSE(d.tbGuardarEnabled);
        ASSERT_TRUE(waitFor([&] { return d.ToolButton1Enabled; }));
        EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CONSULTA")), QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE 1=1\r\n"));
        EXPECT_FALSE(d.dsCubo.Editing()); // posted,
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0); // not committed

        EXPECT_EQ(read("args"), QStringList({QStringLiteral("SYSDBA"), file, d.LastSqlFile()}).join('\n') + '\n');
        EXPECT_FALSE(read("args").contains(QStringLiteral("masterkey")));
        EXPECT_EQ(read("password"), QStringLiteral("masterkey"));
        EXPECT_EQ(read("mode").trimmed(), QStringLiteral("700"));
        ui.Press([&] { d.tbSalirClick(); });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0);
}

TEST_F(CustomCubes, ClosingWhileTheBuilderRunsAsksFirst)
{
    writeBuilder("exec sleep 30\n");
    ui.Confirmations = {false, true};
    design([&](TfmCubosDis &d) {
        ui.Press([&] { d.ToolButton1Click(); });
        ui.Press([&] { d.tbSalirClick(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("El Constructor de consultas está abierto.\r\r¿Deseas terminar la aplicación.?"));
        EXPECT_EQ(d.ModalResult, mrNone); // No keeps the designer
        ui.Press([&] { d.tbSalirClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
        EXPECT_TRUE(d.ToolButton1Enabled);
    });
}

TEST_F(CustomCubes, TheExchangeFileCarriesACubeToAnotherKeyUnchanged)
{
    const QString exported = demo.Root() + QStringLiteral("/cubo.xml");
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("ORIGEN"), kAwkwardSql);
        addLookup(d, QStringLiteral("D_UNO"), QStringLiteral("NOMBRE"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        addLookup(d, QStringLiteral("D_DOS"), QStringLiteral("NOMBRE"), QStringLiteral("SELECT NOMBRE FROM VENDEDORES"));
        ui.Press([&] { d.ToolButton3Click(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("Guarde su información antes de continuar."));
        ui.Press([&] { d.ToolButton5Click(); });
        ui.Files.push_back(exported);
        ui.Press([&] { d.ToolButton3Click(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("El cubo se guardó correctamente."));
        ui.Press([&] { d.tbSalirClick(); });
    });
    ASSERT_TRUE(QFileInfo(exported).isFile());

    design([&](TfmCubosDis &d) {
        ui.Files.push_back(exported);
        ui.Press([&] { d.ToolButton4Click(); });
        // The key is the original's: the user is told and changes it.
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("La clave del cubo ya se encuentra registrada, puede cambiar la clave del cubo."));
        EXPECT_EQ(d.dsCuboDet.RecordCount(), 2);
        d.SetCuboField(QStringLiteral("CLAVE"), QStringLiteral("COPIA"));
        ui.Press([&] { d.tbGuardarClick(); });
    });
    const QVariant copy = SelectValue(file, QStringLiteral("SELECT CONSULTA FROM QVX_CUBOS WHERE CLAVE = 'COPIA'"));
    EXPECT_EQ(copy.toString().toUtf8(), kAwkwardSql.toUtf8());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET D JOIN QVX_CUBOS C ON C.CUBO_ID = D.CUBO_ID "
                                   "WHERE C.CLAVE = 'COPIA'")),
              2);

    // A malformed file is refused with a clear message and changes nothing.
    const QString broken = demo.Root() + QStringLiteral("/roto.xml");
    {
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("<Cubos><Cubo><ENCABEZADO ENC_CLAVE=\"X\"></Cubo>");
    }
    ui.Confirmations.push_back(true);
    design([&](TfmCubosDis &d) {
        ui.Files.push_back(broken);
        ui.Press([&] { d.ToolButton4Click(); });
        EXPECT_EQ(ui.Messages.back().Type, mtError);
        EXPECT_TRUE(lastMessage().contains(QStringLiteral("no es un XML válido"))) << lastMessage().toStdString();
        EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CLAVE")), QStringLiteral("COPIA"));
        EXPECT_EQ(d.dsCuboDet.RecordCount(), 2);
        ui.Press([&] { d.tbSalirClick(); });
    }, QStringLiteral("COPIA"));
}

// An import that cannot be completed says so in Spanish, claims no success
// and leaves the cube and its lookups as they were, also for a later save.
TEST_F(CustomCubes, AFailedImportChangesNothing)
{
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("CON"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        addLookup(d, QStringLiteral("D_UNO"), QStringLiteral("NOMBRE"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        addLookup(d, QStringLiteral("D_DOS"), QStringLiteral("NOMBRE"), QStringLiteral("SELECT NOMBRE FROM VENDEDORES"));
        ui.Press([&] { d.tbGuardarClick(); });
    });
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET")), 2);

    const auto exchangeFile = [&](const QString &name, const QByteArray &cubo) {
        const QString path = demo.Root() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("<Cubos><Cubo>" + cubo + "</Cubo></Cubos>");
        return path;
    };
    const QString headerless = exchangeFile(QStringLiteral("sin_encabezado.xml"),
                                            "<DETALLE1 DET_PARAMETRO=\"D_X\" DET_CAMPO=\"NOMBRE\" "
                                            "DET_CONSULTA=\"SELECT NOMBRE FROM CLIENTES\"/>");
    const QString badLookup = exchangeFile(
        QStringLiteral("consulta_mala.xml"),
        "<ENCABEZADO ENC_CLAVE=\"OTRA\" ENC_NOMBRE=\"Otra\" ENC_CONSULTA=\"SELECT 1 FROM RDB$DATABASE\"/>"
        "<DETALLE1 DET_PARAMETRO=\"D_X\" DET_CAMPO=\"NOMBRE\" DET_CONSULTA=\"SELECT NOMBRE FROM CLIENTES\"/>"
        "<DETALLE2 DET_PARAMETRO=\"D_Y\" DET_CAMPO=\"NOMBRE\" DET_CONSULTA=\"SELECT NOMBRE FROM NO_EXISTE\"/>");
    ui.Confirmations = {true, true};
    design([&](TfmCubosDis &d) {
        ui.Files.push_back(headerless);
        ui.Press([&] { d.ToolButton4Click(); });
        EXPECT_EQ(ui.Messages.back(),
                  (TShownMessage{mtInformation, QStringLiteral("El archivo no trae la clave y el nombre del cubo "
                                                               "(elemento ENCABEZADO con ENC_CLAVE y ENC_NOMBRE). No "
                                                               "se importó nada.")}));
        ui.Files.push_back(badLookup);
        ui.Press([&] { d.ToolButton4Click(); });
        ASSERT_GE(ui.Messages.size(), 2u);
        EXPECT_TRUE(ui.Messages[ui.Messages.size() - 2].Text.startsWith(QStringLiteral("La consulta no se pudo ejecutar.")))
            << ui.Messages[ui.Messages.size() - 2].Text.toStdString();
        EXPECT_EQ(lastMessage(), QStringLiteral("No se importó el cubo: sus datos quedaron como estaban."));
        for (const TShownMessage &m : ui.Messages)
            EXPECT_NE(m.Text, QStringLiteral("El cubo se cargó correctamente."));
        EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CLAVE")), QStringLiteral("CON"));
        EXPECT_FALSE(d.dsCubo.Editing());
        ASSERT_EQ(d.dsCuboDet.RecordCount(), 2);
        EXPECT_EQ(d.dsCuboDet.RowValue(0, QStringLiteral("PARAMETRO")).toString() +
                      d.dsCuboDet.RowValue(1, QStringLiteral("PARAMETRO")).toString(),
                  QStringLiteral("D_UNOD_DOS"));
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    }, QStringLiteral("CON"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET D JOIN QVX_CUBOS C ON C.CUBO_ID = D.CUBO_ID "
                                   "WHERE C.CLAVE = 'CON'")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'OTRA'")), 0);
}

// The query builder's text comes back into a cube without key: the user is
// asked for it in Spanish, the text stays, and the cube saves once it is given.
TEST_F(CustomCubes, TheBuilderReturningToACubeWithoutKeyAsksForIt)
{
    writeBuilder("printf 'SELECT NOMBRE FROM CLIENTES\\n' > \"$3\"\n");
    design([&](TfmCubosDis &d) {
        ui.Press([&] { d.ToolButton1Click(); });
        ASSERT_TRUE(waitFor([&] { return d.ToolButton1Enabled; }));
        EXPECT_EQ(lastMessage(), QStringLiteral("Indique la clave y el nombre del cubo."));
        EXPECT_EQ(ui.Messages.back().Type, mtInformation);
        EXPECT_TRUE(d.dsCubo.Editing());
        EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CONSULTA")), QStringLiteral("SELECT NOMBRE FROM CLIENTES\r\n"));
        d.SetCuboField(QStringLiteral("CLAVE"), QStringLiteral("B"));
        d.SetCuboField(QStringLiteral("NOMBRE"), QStringLiteral("Del constructor"));
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'B'")), 1);
}

const QString kSqlServerSent = QStringLiteral("SELECT NOMBRE, IMPORTE FROM VENTAS WHERE NOMBRE = @C_NOMBRE");

class SqlServerCustomCubes : public CustomCubes {
protected:
    // A catalogue entry on SQL Server, answered by a fake server, and the
    // cube of its two sales run from the list.
    void runSalesCube()
    {
        server.AcceptedPassword = QStringLiteral("secreta");
        server.Results[kSqlServerSent] = {
            {{QStringLiteral("NOMBRE"), ftString, 40}, {QStringLiteral("IMPORTE"), ftFloat, 0}},
            {{QStringLiteral("Cañón"), 1.5}, {QStringLiteral("Cañón"), 2.5}}};
        form.State().MSConnection1.Driver = &server;
        form.State().MSConnection1.Login.User = QStringLiteral("sa");
        form.State().MSConnection1.Login.Password = QStringLiteral("secreta");
        // As after the catalogue's picker chose the entry.
        form.State().MSConnection1.Open();
        form.State().CatalogueLogin.MOTOR = QStringLiteral("MS");
        form.State().TIPO_CONN = QStringLiteral("CAT");
        ExecSql(file, QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) VALUES "
                                     "(9100, 'MS', 'Ventas SQL', 'SELECT NOMBRE, IMPORTE FROM VENTAS WHERE NOMBRE = "
                                     ":C_NOMBRE', 'CAT')"));
        run(
            QStringLiteral("MS"),
            [&](TfmParametros &p) {
                EXPECT_EQ(p.MOTOR, QStringLiteral("MS"));
                ASSERT_EQ(p.Strings.size(), 1u);
                p.Strings[0]->dbString = QStringLiteral("Cañón");
                ui.Press([&] { p.btnAceptarClick(); });
            },
            QStringLiteral("CubosPersonalizadorMSSQL1Click"));
    }

    TFakeMsDriver server;
};

TEST_F(SqlServerCustomCubes, ASqlServerCubeRunsOnItsOwnQueryAndLeavesTheAdapterToTheNext)
{
    runSalesCube();
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 2);
    // Read in a transaction rolled back after the rows.
    ASSERT_EQ(server.Calls.size(), 3u);
    EXPECT_EQ(server.Calls[0].Sql, QStringLiteral("SET XACT_ABORT ON; BEGIN TRANSACTION"));
    EXPECT_EQ(server.Calls[1].Sql, kSqlServerSent);
    EXPECT_EQ(server.Calls[2].Sql, QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
    ASSERT_EQ(server.Calls[1].Params.size(), 1u);
    EXPECT_EQ(server.Calls[1].Params[0].Value.toString(), QStringLiteral("Cañón"));
    EXPECT_TRUE(form.State().ToolButton1.Enabled); // it prints

    // The next query cube reads dsDataset again.
    form.Cubes().LoadQueryCube(QStringLiteral("SELECT 'x' AS A FROM RDB$DATABASE"), nullptr, nullptr);
    ASSERT_TRUE(form.State().tvCube1.Active());
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 1);
    EXPECT_GE(form.State().tvCube1.Fields()->FieldIndex(QStringLiteral("A")), 0);
}

// The ERP login of the cube types closes every connection, the SQL Server
// query with them (here the login is closed with its close box): the cube
// stays on screen, its print buttons go off and, pressed, say why.
TEST_F(SqlServerCustomCubes, ALoginThatClosesItsQueryTurnsPrintingOff)
{
    runSalesCube();
    ASSERT_TRUE(form.State().tvCube1.Active()) << lastMessage().toStdString();
    ASSERT_TRUE(form.State().ToolButton1.Enabled);
    form.Commands().Click(QStringLiteral("iposdeCubos1Click"));
    EXPECT_EQ(ui.FormsShown.back(), QStringLiteral("fmConfigConexion"));
    EXPECT_FALSE(form.State().MSQuery1.Active());
    EXPECT_TRUE(form.State().tvCube1.Active());
    for (const TToolButtonState *b : {&form.State().ToolButton1, &form.State().ToolButton4, &form.State().ToolButton6,
                                      &form.State().tbtnSincronizarQuelvaNube})
        EXPECT_FALSE(b->Enabled);
    ui.Messages.clear();
    form.Commands().Click(QStringLiteral("ToolButton4Click"));
    EXPECT_EQ(ui.Messages, (std::vector<TShownMessage>{
                               {mtInformation, QStringLiteral("No es posible imprimir: la consulta del cubo abierto se "
                                                              "cerró al cambiar de conexión. Ejecute el cubo de "
                                                              "nuevo.")}}));
}

} // namespace

// A text the check lets through but the server refuses is not saved: the
// test run's failure says why and that nothing was saved, and the cube stays
// in the designer to be mended.
TEST_F(CustomCubes, ACubeWhoseTestRunFailsIsNotSavedAndSaysSo)
{
    const QString noSaved = QStringLiteral("\r\rEl cubo no se guardó.");
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("ROTO"), QStringLiteral("SELECT NO_EXISTE FROM CLIENTES"));
        for (void (TfmCubosDis::*save)() : {&TfmCubosDis::tbGuardarClick, &TfmCubosDis::ToolButton5Click}) {
            ui.Messages.clear();
            ui.Press([&] { (d.*save)(); });
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0].Type, mtError);
            EXPECT_TRUE(
                lastMessage().startsWith(QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. ")))
                << lastMessage().toStdString();
            EXPECT_TRUE(lastMessage().endsWith(noSaved)) << lastMessage().toStdString();
            EXPECT_EQ(d.ModalResult, mrNone);
            EXPECT_EQ(d.dsCubo.AsString(QStringLiteral("CLAVE")), QStringLiteral("ROTO"));
        }
        ui.Press([&] { d.tbSalirClick(); });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS")), 0);

    // Mended, it is saved.
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("ROTO"), QStringLiteral("SELECT NO_EXISTE FROM CLIENTES"));
        ui.Press([&] { d.tbGuardarClick(); });
        d.SetCuboField(QStringLiteral("CONSULTA"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        ui.Press([&] { d.tbGuardarClick(); });
        EXPECT_EQ(d.ModalResult, mrCancel) << lastMessage().toStdString();
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'ROTO'")), 1);
}

// The exchange file holds 25 lookup lists: a cube with more is exported with
// the first 25, and the message says how many were left out.
TEST_F(CustomCubes, AnExportSaysHowManyLookupListsWereLeftOut)
{
    const QString exported = demo.Root() + QStringLiteral("/muchas.xml");
    design([&](TfmCubosDis &d) {
        fill(d, QStringLiteral("MUCHAS"), QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        for (int i = 1; i <= 27; ++i)
            addLookup(d, QStringLiteral("D_P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("NOMBRE"),
                      QStringLiteral("SELECT NOMBRE FROM CLIENTES"));
        ui.Press([&] { d.ToolButton5Click(); });
        ASSERT_EQ(d.dsCuboDet.RecordCount(), 27) << lastMessage().toStdString();
        ui.Files.push_back(exported);
        ui.Press([&] { d.ToolButton3Click(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("El cubo se guardó correctamente.\rEl archivo admite 25 listas de "
                                                "parámetros dinámicos: 2 de las 27 del cubo no se escribieron."));
        ui.Press([&] { d.tbSalirClick(); });
    });
    TNuevoCuboXML xml;
    xml.LoadFromFile(exported);
    const TXMLCuboType cubo = xml.GetCubos().Cubo();
    for (int slot = 1; slot <= TXMLCuboType::kDetalles; ++slot)
        EXPECT_FALSE(cubo.DETALLE(slot).Get_DET_PARAMETRO().isEmpty()) << slot;
}

// The designer's window, as the user drives it: a save refused while the
// query's memo has the focus says why once (the message box taking the focus
// is no leaving of the memo that would post, and refuse, again), and the
// cube stays on the screen, also through an Escape that was meant for the box.
TEST(CustomCubeDesignerWindow, ARefusedSaveKeepsTheCubeAndSaysWhyOnce)
{
    TDemoCopy demo;
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort screen;
    TAppServices form(screen);
    SignInOnTheDemoCompany(form, demo.Company());
    ExecSql(demo.Company(), QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                           "SELECT 9501, 'A', 'Cubo A', 'SELECT NOMBRE FROM CLIENTES', 'MSP' "
                                           "FROM RDB$DATABASE UNION ALL "
                                           "SELECT 9502, 'B', 'Cubo B', 'SELECT NOMBRE FROM CLIENTES', 'MSP' "
                                           "FROM RDB$DATABASE"));
    QStringList boxes;
    SetModalHook([&](QDialog *d) -> int {
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            boxes << box->text();
            // The box takes the focus from the designer, as on the screen.
            box->show();
            QApplication::setActiveWindow(box);
            QCoreApplication::processEvents();
            box->hide();
            return QMessageBox::Ok;
        }
        if (d->objectName() != QLatin1String("fmCubosDis"))
            return QDialog::Rejected;
        d->show();
        QApplication::setActiveWindow(d);
        auto *key = d->findChild<QLineEdit *>(QStringLiteral("dbClave"));
        auto *sql = d->findChild<QPlainTextEdit *>(QStringLiteral("dbConsulta"));
        EXPECT_TRUE(key && sql);
        if (!key || !sql)
            return QDialog::Rejected;
        // The first cube's key, and a change in the query, whose memo keeps the focus.
        key->setFocus();
        key->selectAll();
        QTest::keyClicks(key, QStringLiteral("A"));
        sql->setFocus();
        sql->moveCursor(QTextCursor::End);
        QTest::keyClicks(sql, QStringLiteral(" "));
        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("tbGuardar")), Qt::LeftButton);
        EXPECT_EQ(boxes, QStringList{QStringLiteral(
                             "La clave del cubo ya se encuentra registrada, puede cambiar la clave del cubo.")});
        EXPECT_TRUE(d->isVisible());
        QApplication::setActiveWindow(d);
        sql->setFocus();
        QTest::keyClick(sql, Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible()) << "Escape closed the designer";
        EXPECT_EQ(key->text(), QStringLiteral("A"));
        EXPECT_EQ(sql->toPlainText(), QStringLiteral("SELECT NOMBRE FROM CLIENTES "));
        QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("tbSalir")), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    auto *designer = dynamic_cast<TfmCubosDis *>(form.Forms().FindForm(QStringLiteral("fmCubosDis")));
    ASSERT_TRUE(designer);
    designer->MOTOR = QStringLiteral("FB");
    designer->TIPO_CONN = QStringLiteral("MSP");
    designer->CUBO_ID = 9502;
    designer->ShowModal(screen);
    SetModalHook(nullptr);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(
        SelectValue(demo.Company(), QStringLiteral("SELECT CLAVE FROM QVX_CUBOS WHERE CUBO_ID = 9502")).toString(),
        QStringLiteral("B"));
}

namespace {

// The custom cubes on the demo company served by the private Firebird server,
// as the program reaches an ERP on a server. One server serves every test.
class ServedCustomCubes : public CustomCubes {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<TFbPrivateServer>();
        started = server->Start();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        ASSERT_TRUE(started) << "scripts/firebird-server did not start";
        file = server->Host() + QLatin1Char(':') + demo.Company();
        SignInOnTheDemoCompany(form, file);
    }

    static inline std::unique_ptr<TFbPrivateServer> server;
    static inline bool started = false;
};

} // namespace

// Texts whose generator call hides, for the check, in a Firebird literal that
// holds a parameter mark: none steps the generator, through the designer's
// save (its test run), a run from the list or a report's query.
TEST_F(ServedCustomCubes, NoTextTheCheckAcceptsStepsAGenerator)
{
    ExecSql(file, QStringLiteral("CREATE SEQUENCE GEN_PRUEBA"));
    const auto generator = [&] { return count(QStringLiteral("SELECT GEN_ID(GEN_PRUEBA, 0) FROM RDB$DATABASE")); };
    const QString texts[] = {
        QStringLiteral("SELECT '/*' AS Z, q'?' :C_A' , GEN_ID(GEN_PRUEBA, -1000) AS B -- ?'\r\nFROM RDB$DATABASE"),
        QStringLiteral("SELECT '/*' AS Z, q'?' :C_A' , NEXT VALUE FOR GEN_PRUEBA AS B -- ?'\r\nFROM RDB$DATABASE"),
        QStringLiteral("SELECT q'{' :C_A' , GEN_ID(GEN_PRUEBA, -1000) AS B -- }' AS Z\r\nFROM RDB$DATABASE"),
        QStringLiteral("SELECT q'<:C_A>' AS Z, q'[' , GEN_ID(GEN_PRUEBA, -1000) -- ]' AS B FROM RDB$DATABASE"),
        QStringLiteral("SELECT '/*' AS Z, q'?' :C_A' AS B FROM RDB$DATABASE WITH LOCK -- ?' AS C\r\nFROM RDB$DATABASE"),
        // What the old rewrite sent of the first: refused.
        QStringLiteral("SELECT '/*' AS Z, q'?' ?' , GEN_ID(GEN_PRUEBA, -1000) AS B -- ?'\r\nFROM RDB$DATABASE"),
    };
    TrpxFIBComponents components;
    components.Login = [this] { return TrpxFIBLogin{file, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")}; };
    int saved = 0;
    for (size_t i = 0; i < std::size(texts); ++i) {
        const QString &text = texts[i];
        const QString clave = QStringLiteral("G%1").arg(i);
        bool accepted = false;
        ui.Confirmations = {true}; // the cube of the last run may close
        design([&](TfmCubosDis &d) {
            fill(d, clave, text);
            ui.Press([&] { d.tbGuardarClick(); });
            accepted = d.ModalResult == mrCancel;
            if (!accepted) {
                EXPECT_EQ(lastMessage(), kSoloConsultas) << text.toStdString();
                ui.Press([&] { d.tbSalirClick(); });
            }
        });
        EXPECT_EQ(generator(), 0) << "saving " << text.toStdString();
        EXPECT_EQ(accepted, ConsultaPermitida(text)) << text.toStdString();
        if (accepted) {
            ++saved;
            ui.Confirmations = {true};
            run(clave, [&](TfmParametros &p) { ui.Press([&] { p.btnAceptarClick(); }); });
            EXPECT_EQ(generator(), 0) << "running " << text.toStdString();
        }
        TrpxFIBQuery query;
        query.SetName(QStringLiteral("Consulta1"));
        query.SetSQL(text);
        try {
            for (query.First(); !query.Eof(); query.Next()) {
            }
            EXPECT_TRUE(accepted) << text.toStdString();
        } catch (const ERpxError &e) {
            EXPECT_EQ(e.Message == kSoloConsultas, !accepted) << e.Message.toStdString();
        }
        EXPECT_EQ(generator(), 0) << "reporting " << text.toStdString();
    }
    // The check lets the harmless reading through: the literal stays a literal.
    EXPECT_EQ(saved, 4);
}
