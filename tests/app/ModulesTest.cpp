// The predefined and marketing modules: their fixed queries, their dialogs'
// parameters and upload preparation, and each run on the demo databases.
#include "app/CubeCommands.h"
#include "app/AppServices.h"
#include "app/ModuleDialog.h"
#include "app/ModuleQueries.h"
#include "app/MainWindow.h"
#include "app/QtUiPort.h"

#include "views/tvxDialogControls.h"
#include "views/tvxRangeEditorFrame.h"
#include "views/tvxRangesEditor.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceItemsZone.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "platform/widgets/Menus.h"

#include "AppTestSupport.h"
#include "ScriptedUi.h"
#include "TypedDates.h"

#include "platform/widgets/DateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The names a select list gives its columns: each item's alias, or its column name.
QStringList selectAliases(const QString &sql)
{
    // The list ends at the first FROM outside parentheses.
    int depth = 0;
    // The scan starts past the seven characters of a leading "SELECT " and counts parentheses, so
    // only a FROM at depth 0 ends the list. In "SELECT A, EXTRACT(DAY FROM X) D FROM T" the inner
    // FROM is at depth 1 and is skipped. With no top-level FROM the loop runs to the end, and the
    // whole rest is taken as the list.
    qsizetype from = 7;
    for (; from < sql.size(); ++from) {
        if (sql[from] == QLatin1Char('('))
            ++depth;
        else if (sql[from] == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && sql.mid(from, 6) == QLatin1String(" FROM "))
            break;
    }
    // depth is reused from the scan above; it is back at 0 when the parentheses before FROM
    // balance, which the split below relies on.
    const QString list = sql.mid(7, from - 7);
    QStringList items;
    qsizetype start = 0;
    // Only commas at depth 0 split items. "CASE WHEN (X IS NULL) THEN 'Sí' END CONCLUIDO,
    // T.FECHA_CONCLUIDA" gives two items, while a comma inside a call stays within its item.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] == QLatin1Char('('))
            ++depth;
        else if (list[i] == QLatin1Char(')'))
            --depth;
        else if (list[i] == QLatin1Char(',') && depth == 0) {
            items << list.mid(start, i - start);
            start = i + 1;
        }
    }
    // The text after the last top-level comma is the last item; an empty list still yields one
    // empty item.
    items << list.mid(start);
    // The name is the last run of word characters at the end of an item. "... END CONCLUIDO" gives
    // CONCLUIDO, and "T.FECHA_CONCLUIDA" gives FECHA_CONCLUIDA, since the dot is no word
    // character. An item that ends in a parenthesis matches nothing and gives an empty name. Upper
    // case lets the result be compared with cubeFields.
    static const QRegularExpression lastName(QStringLiteral("(\\w+)\\s*$"));
    QStringList names;
    for (const QString &item : items)
        names << lastName.match(item).captured(1).toUpper();
    return names;
}

// Collects the cube's field names in field order, upper-cased like selectAliases, so the two lists
// compare equal when the cube took one field per select item in the same order.
QStringList cubeFields(TAppServices &form)
{
    QStringList names;
    const TtvxMasterFields *fields = form.State().tvCube1.Fields();
    for (int i = 0; i < fields->Count(); ++i)
        names << fields->Field(i)->CubeFieldName().toUpper();
    return names;
}

// Returns the first command with this key that has both a dialog and a module definition; commands
// lacking either are passed over. A key with no such command throws, which fails the test that
// asked for it.
const TCubeCommand &commandOf(const QString &key)
{
    for (const TCubeCommand &c : CubeCommands())
        if (c.Key == key && !c.Dialog.isEmpty() && FindModuleDefinition(key))
            return c;
    throw Exception(QStringLiteral("no command ") + key);
}

// The main window on demo databases, as after a login: the own tables on the
// company, the cube query on `cube`.
class Modules : public ::testing::Test {
protected:
    // Points the company database at the demo's company and the cube database at `cube`, logs both
    // in and opens them. It then sets the transaction, connection kind and user as a login would.
    // Conectar_a_Base_Cat is replaced so a catalogue connection reports success without showing
    // any window.
    void open(TAppServices &form, const QString &cube, const QString &kind = QStringLiteral("MSP"))
    {
        for (auto [db, file] :
             {std::pair{&form.State().IBDatabase1, demo.Company()}, std::pair{&form.State().IBDatabase2, cube}}) {
            db->DatabaseName = file;
            db->SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            db->Open();
        }
        form.State().trTrans2.SetActive(true);
        form.State().TIPO_CONN = kind;
        form.State().G_NomUsuario = QStringLiteral("SYSDBA");
        form.Connections().Conectar_a_Base_Cat = [] { return true; };
    }
    // Runs a module's command with its dialog's defaults, or as `adjust` leaves them.
    void run(TAppServices &form, const QString &key, std::function<void(TModuleDialog &)> adjust = {})
    {
        const TCubeCommand &command = commandOf(key);
        // Answers yes to the confirmation to close the cube of the module run before; tests run
        // several modules one after another on the same form.
        ui.Confirmations.push_back(true); // close the cube of the module before
        // The handler is registered before the click below, because the click is what shows the
        // dialog; it applies `adjust` and then presses the dialog's accepting button.
        ui.OnForm<TModuleDialog>(command.Dialog, [this, adjust](TModuleDialog &dialog) {
            if (adjust)
                adjust(dialog);
            ui.Press([&] { dialog.BitBtn2Click(); });
        });
        form.Commands().Click(command.Handler);
    }

    // demo supplies the database paths (Company, Marketing), and Valid tells whether they were
    // made. ui records the messages, confirmations, file folders and forms of each run, and every
    // form a test builds shares it.
    TDemoCopy demo{true};
    TEmptyHome home;
    TScriptedUi ui;
};

} // namespace

TEST(ModuleQueries, TheFixedTextsByteForByte)
{
    // Length and digest of each text as the modules have always sent it,
    // blanks at the end included.
    const struct {
        const char *key;
        int length;
        const char *sha256;
    } texts[] = {
        {"110", 1083, "dacd83172f5b63000570d0de50cda39ed031d6360ac7edc69fb8749a01566c6a"},
        {"111", 1084, "0458b1261aa60cad6e9d678534b3b40f562bb45f9e434d4814b280b1f8808f5e"},
        {"112", 508, "eed10677e295dcac9eb05e83fbd3d864172af42e42e47b1a18f0f100e60c474b"},
        {"113", 2187, "91307b8f6fd409e950051f25b5e7dd1ccd8607377843838f227024927dd7d455"},
        {"114", 895, "d7c8c0e2d308c3539ef499f7c8d58c31b239f8042f1f0c74760c9ffed5385ea9"},
        {"115", 1211, "165439d4a32bea2c82679eea2f5fc1cdf37e319abe8a19b03050c134cca4a1da"},
        {"121", 932, "6b4478a87cb9d896add6267f7355b1ddd1c1986ff4df4945fb82414aa29253d4"},
        {"122", 558, "850803be5354e0a89edcb8d87cac667d41ef51b6d996ad1cb6c868e612bbba7e"},
        {"123", 776, "1c2028464d8e402e5719f9ea294bb78bfa9f7c1aa0a656dfbe6a8136639dd592"},
        {"131", 601, "eea54d57e678abd5dcf3f4325980a0264497af33fa1a78f7df99479a3c2ebdf7"},
        {"132", 1252, "0db6527268f38d0b52f3c36b4cf8d9a9821ebf8ee16d2d0414cd83b6baf27b50"},
        {"149", 1414, "cad24e226002aafe1f1515692135dcbb29b64d9adc2d6faf1d1ef753cf32bf59"},
        {"150", 1702, "46c791e68b5ce3ea42f0c644cff622a650e8ab5fb345fd65995f89b8034deea3"},
        {"151", 1975, "6d1755b18bde3d08ec70a484301c3a8e2157bdbf0f8b803e15f764243ebe6e8f"},
    };
    QFile file(QStringLiteral(QUELVA_SOURCE_DIR "/resources/modules/ModuleQueries.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QStringList keys;
    // Each key's text is checked three ways: its UTF-8 length and SHA-256 digest against the
    // table, and its presence in the resource file as the key, a blank and the quoted text ending
    // a line.
    for (const auto &t : texts) {
        const QString key = QString::fromLatin1(t.key);
        keys << key;
        const QByteArray sql = ModuleQuery(key).toUtf8();
        EXPECT_EQ(sql.size(), t.length) << t.key;
        EXPECT_EQ(QCryptographicHash::hash(sql, QCryptographicHash::Sha256).toHex(), QByteArray(t.sha256)) << t.key;
        EXPECT_TRUE(data.contains(QByteArray(t.key) + " \"" + sql + "\"\n")) << t.key;
        // The predefined modules send it unchanged.
        if (const TModuleDefinition *m = FindModuleDefinition(key); m && key < QLatin1String("149")) {
            EXPECT_EQ(m->Sql.toUtf8(), sql) << t.key;
        }
    }
    // The key list must match the table in content and in order, so a new query needs its row
    // here.
    EXPECT_EQ(ModuleQueryKeys(), keys);
    // An unknown key throws rather than giving an empty text.
    EXPECT_THROW(ModuleQuery(QStringLiteral("999")), Exception);
}

TEST(ModuleQueries, MarketingTaskColumnsAreQualified)
{
    // QualifyTaskColumns prefixes T. to a bare FECHA_CONCLUIDA, HORA_CONCLUIDA or
    // FECHA_HORA_CREACION, inside CASE and EXTRACT too. It leaves names already qualified with T.
    // or A. alone and does not touch the alias CONCLUIDO.
    EXPECT_EQ(QualifyTaskColumns(QStringLiteral("CASE WHEN (FECHA_CONCLUIDA IS NULL) THEN 'Sí' END CONCLUIDO, "
                                                "FECHA_CONCLUIDA, HORA_CONCLUIDA, T.FECHA_HORA_CREACION, "
                                                "A.FECHA_HORA_CREACION, EXTRACT(DAY FROM FECHA_HORA_CREACION) X")),
              QStringLiteral("CASE WHEN (T.FECHA_CONCLUIDA IS NULL) THEN 'Sí' END CONCLUIDO, T.FECHA_CONCLUIDA, "
                             "T.HORA_CONCLUIDA, T.FECHA_HORA_CREACION, A.FECHA_HORA_CREACION, "
                             "EXTRACT(DAY FROM T.FECHA_HORA_CREACION) X"));
    for (const TModuleDefinition &m : MarketingModuleDefinitions()) {
        // Qualifying changes no column name, because selectAliases keeps only the last word:
        // T.FECHA_CONCLUIDA still names FECHA_CONCLUIDA.
        EXPECT_EQ(selectAliases(m.Sql), selectAliases(ModuleQuery(m.Key))) << m.Key.toStdString();
        // The class [^.\w] before the name matches only where neither a dot nor a word character
        // precedes it, that is a bare occurrence; any such occurrence left in a marketing
        // definition fails.
        EXPECT_FALSE(m.Sql.contains(QRegularExpression(QStringLiteral("[^.\\w](FECHA_CONCLUIDA|HORA_CONCLUIDA)"))));
    }
}

TEST_F(Modules, EachRunsOnBothCompaniesWithItsDefaults)
{
    // The database tests stop at once when the demo databases could not be made, instead of
    // failing module by module.
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    for (const QString &company : {QStringLiteral("EMPRESA_DEMO"), QStringLiteral("SUCURSAL_NORTE")}) {
        // A fresh form for each company, sharing the fixture's ui.
        TAppServices form(ui);
        open(form, demo.Company(company));
        for (const TModuleDefinition &m : ModuleDefinitions()) {
            const std::string where = company.toStdString() + " " + m.Key.toStdString();
            // Messages are cleared for each module, so the failure text below shows only the last
            // message of this run.
            ui.Messages.clear();
            run(form, m.Key);
            ASSERT_TRUE(form.State().tvCube1.Active())
                << where << " " << (ui.Messages.empty() ? "" : ui.Messages.back().Text.toStdString());
            EXPECT_GT(form.State().tvCube1.SourceHolder()->RecordsCount(), 0) << where;
            // The cube's fields must be the select list's names in order, the dataset must hold
            // the definition's exact text, and CUBO and the caption must carry its cube name.
            EXPECT_EQ(cubeFields(form), selectAliases(m.Sql)) << where;
            EXPECT_EQ(form.State().CUBO, m.CubeName) << where;
            EXPECT_EQ(form.State().dsDataset.SelectSQL(), m.Sql) << where;
            EXPECT_EQ(form.State().tvCube1.Caption(), QStringLiteral("Nombre: ") + m.CubeName) << where;
        }
    }
}

TEST_F(Modules, OptionsBecomeParametersAndTheUploadIsPrepared)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TAppServices form(ui);
    open(form, demo.Company());
    // Reads a query parameter's value by name from the dataset of the last run.
    auto param = [&](const char *name) {
        return form.State().dsDataset.Params().ByName(QString::fromLatin1(name)).Value;
    };
    const QString e = QStringLiteral("DATOS_EMPRESA");
    // Each case holds a module key, the option indices to choose, the parameters expected, and the
    // expected upload state: gEnvDatos, gCampoLlave and gTablaAmazon. All are compared exactly, so
    // the trailing blank in 123's key list is part of what is expected. Table names are "QVX_",
    // the company name and a suffix, e.g. QVX_DATOS_EMPRESA_DOCTOS_CC for 115.
    const struct {
        const char *key;
        std::vector<int> options; // the chosen item of each option group
        const char *params;       // NAME=VALUE pairs the query receives
        const char *envDatos, *campoLlave;
        QString tabla;
    } cases[] = {
        {"110", {0, 0}, "TIPO_VENTA=N DESGLOSE=M", "N", "", ""},
        {"110", {1, 1}, "TIPO_VENTA=B DESGLOSE=D", "N", "", ""},
        {"113", {0}, "TIPO_VENTA=N", "S", "CLAVE_SIS, FOLIO_VE_PV, ARTICULO", "QVX_" + e + "_VE_PV_IN_NETAS"},
        {"113", {1}, "TIPO_VENTA=B", "N", "", ""},
        {"115", {2}, "TIPO_DOCTO=R", "S", "FOLIO, CONCEPTO_CC", "QVX_" + e + "_DOCTOS_CC"},
        {"121", {0, 0}, "TIPO_COMPRA=N DESGLOSE=M", "S", "PROVEEDOR, ARTICULO, FECHA",
         "QVX_" + e + "_COMPRAS_NETAS_MENSUALES"},
        {"121", {0, 1}, "TIPO_COMPRA=N DESGLOSE=D", "N", "", ""},
        {"123", {1}, "TIPO_DOCTO=C", "S", "PROVEEDOR, FOLIO, CONCEPTO_CP ", "QVX_" + e + "_DOCTOS_CP"},
        {"132", {0}, "TIPO_DOCTO=%", "S", "CONCEPTO_IN, FOLIO, ARTICULO", "QVX_" + e + "_DOCTOS_IN"},
    };
    for (const auto &c : cases) {
        run(form, QString::fromLatin1(c.key), [&](TModuleDialog &dialog) {
            // The dialog carries the company name only for commands with an upload placeholder,
            // and an empty one otherwise.
            EXPECT_EQ(dialog.FEmpresa, commandOf(QString::fromLatin1(c.key)).UploadPlaceholder ? e : QString());
            // The start date is moved back one year from its default, DemoLastDay, as the
            // reopening test shows; FECHA_INICIAL is checked against that below.
            dialog.dbFechaIni = dialog.dbFechaIni.addYears(-1);
            // OptionIndex[i] picks the item of group i. In the case {"110", {1, 1}} both groups
            // take their second item, and the query gets TIPO_VENTA=B and DESGLOSE=D.
            for (size_t i = 0; i < c.options.size(); ++i)
                dialog.OptionIndex[i] = c.options[i];
        });
        ASSERT_TRUE(form.State().tvCube1.Active()) << c.key;
        // "TIPO_VENTA=N DESGLOSE=M" splits at blanks into pairs, and each pair splits at '=' into
        // name and value; "TIPO_DOCTO=%" gives the value "%".
        for (const QString &pair : QString::fromLatin1(c.params).split(QLatin1Char(' '))) {
            const QStringList nv = pair.split(QLatin1Char('='));
            EXPECT_EQ(param(qPrintable(nv[0])).toString(), nv[1]) << c.key << " " << c.params;
        }
        EXPECT_EQ(param("FECHA_INICIAL").toDate(), DemoLastDay().addYears(-1)) << c.key;
        EXPECT_EQ(param("FECHA_FINAL").toDate(), DemoLastDay()) << c.key;
        EXPECT_EQ(form.State().gEnvDatos, QString::fromLatin1(c.envDatos)) << c.key << " " << c.params;
        EXPECT_EQ(form.State().gCampoLlave, QString::fromLatin1(c.campoLlave)) << c.key;
        EXPECT_EQ(form.State().gTablaAmazon, c.tabla) << c.key;
        // The synchronising button follows the upload flag: it is enabled exactly when gEnvDatos
        // is "S".
        EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.Enabled, form.State().gEnvDatos == QLatin1String("S"))
            << c.key;
    }
    // The cut-off modules send their fixed start as a text.
    run(form, QStringLiteral("131"));
    EXPECT_EQ(param("FECHA_INICIAL"), QVariant(QStringLiteral("01/01/1000")));
}

// No database is opened here; the dialogs are only shown and cancelled, so no demo check is
// needed.
TEST_F(Modules, ReopeningResetsTheDialogButTheSalesBreakdown)
{
    TAppServices form(ui);
    for (const char *key : {"110", "121", "115"}) {
        // The dialog is looked up by its form name and cast by reference, which throws if the form
        // is of another type.
        auto &dialog =
            dynamic_cast<TModuleDialog &>(*form.Forms().FindForm(commandOf(QString::fromLatin1(key)).Dialog));
        // The first showing picks item 1 in every group, sets both dates to 1 January 2020 and
        // cancels. The second showing only cancels, so the checks read what the dialog reset to
        // when shown again.
        ui.OnForm<TModuleDialog>(dialog.Name(), [](TModuleDialog &d) {
            std::fill(d.OptionIndex.begin(), d.OptionIndex.end(), 1);
            d.dbFechaIni = d.dbFechaFin = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
            d.ModalResult = mrCancel;
        });
        dialog.ShowModal(ui);
        ui.OnForm<TModuleDialog>(dialog.Name(), [](TModuleDialog &d) { d.ModalResult = mrCancel; });
        dialog.ShowModal(ui);
        // Both dates return to DemoLastDay and the first group returns to item 0. The second
        // group, where there is one, keeps item 1 only for 110's breakdown.
        EXPECT_EQ(dialog.dbFechaIni.date(), DemoLastDay()) << key;
        EXPECT_EQ(dialog.dbFechaFin.date(), DemoLastDay()) << key;
        EXPECT_EQ(dialog.OptionIndex[0], 0) << key;
        if (dialog.OptionIndex.size() > 1) {
            EXPECT_EQ(dialog.OptionIndex[1], QLatin1String(key) == QLatin1String("110") ? 1 : 0) << key;
        }
    }
}

TEST_F(Modules, AQueryErrorLeavesTheCubeClosedAndStillOffersTheLayouts)
{
    QTemporaryDir dir;
    // The shell is made in a temporary folder and used as the cube database, and the run of 110 is
    // expected to fail there; open still puts the company tables on the demo company.
    const QString shell = CreateErpShell(dir.filePath(QStringLiteral("sin_procedimientos.fdb")));
    TAppServices form(ui);
    open(form, shell);
    run(form, QStringLiteral("110"));
    // The run must give exactly one message, an error naming CLIENTES. The cube stays closed and
    // ToolButton1 disabled, yet one file folder ending in /EsquemasVentas/ is still offered.
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, mtError);
    EXPECT_TRUE(ui.Messages[0].Text.contains(QStringLiteral("CLIENTES"))) << ui.Messages[0].Text.toStdString();
    EXPECT_FALSE(form.State().tvCube1.Active());
    EXPECT_FALSE(form.State().ToolButton1.Enabled);
    ASSERT_EQ(ui.FileFolders.size(), 1u);
    EXPECT_TRUE(ui.FileFolders[0].endsWith(QStringLiteral("/EsquemasVentas/")));
}

TEST_F(Modules, MarketingModulesRunOnTheCatalogueDatabase)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    // The marketing product's tables may share the task columns the queries
    // name without their relation.
    ExecSql(demo.Marketing(), QStringLiteral("ALTER TABLE CLIENTES_COMPLEMENTOS ADD FECHA_CONCLUIDA DATE, "
                                             "ADD HORA_CONCLUIDA TIME, ADD FECHA_HORA_CREACION TIMESTAMP"));
    // The raw 149 text is counted inside a derived table, with each :F_ parameter replaced by
    // CURRENT_DATE so it needs no parameters, and must fail once those columns exist; the
    // qualified definitions run below must not fail. The QString copy is needed because replace
    // edits in place.
    EXPECT_THROW(SelectValue(demo.Marketing(), QStringLiteral("SELECT COUNT(*) FROM (")
                                                   + QString(ModuleQuery(QStringLiteral("149")))
                                                         .replace(QRegularExpression(QStringLiteral(":F_\\w+")),
                                                                  QStringLiteral("CURRENT_DATE"))
                                                   + QStringLiteral(")")),
                 Exception);

    TAppServices form(ui);
    // The marketing modules run on the catalogue database with connection kind CAT.
    open(form, demo.Marketing(), QStringLiteral("CAT"));
    for (const TModuleDefinition &m : MarketingModuleDefinitions()) {
        ui.Messages.clear();
        run(form, m.Key);
        ASSERT_TRUE(form.State().tvCube1.Active())
            << m.Key.toStdString() << " " << (ui.Messages.empty() ? "" : ui.Messages.back().Text.toStdString());
        EXPECT_GT(form.State().tvCube1.SourceHolder()->RecordsCount(), 0) << m.Key.toStdString();
        // Compared with the fixed text's names; the earlier test proves the definitions give the
        // same ones.
        EXPECT_EQ(cubeFields(form), selectAliases(ModuleQuery(m.Key))) << m.Key.toStdString();
        EXPECT_EQ(form.State().CUBO, m.CubeName);
        // Marketing runs prepare no upload.
        EXPECT_EQ(form.State().gEnvDatos, QString()) << "no upload";
        // CONCLUIDO's distinct values, read as trimmed captions and sorted.
        const TtvxCommonUVField *concluido = form.State().tvCube1.Fields()->Field(
            form.State().tvCube1.Fields()->FieldIndex(QStringLiteral("CONCLUIDO")));
        QStringList values;
        for (int v = 0; v < concluido->UVCount(); ++v)
            values << concluido->GetCaptionValueAtIndex(v).trimmed();
        values.sort();
        // Today has a concluded task with an action and an activity, and an open one without.
        if (m.Key == QLatin1String("149")) {
            EXPECT_EQ(values, QStringList({QStringLiteral("No"), QStringLiteral("Sí")}));
        }
        EXPECT_TRUE(values.contains(QStringLiteral("Sí"))) << m.Key.toStdString();
        // After sorting, the greatest value must be "No" or "Sí"; with Sí present, this means
        // nothing sorts after Sí.
        EXPECT_TRUE(QStringList({QStringLiteral("No"), QStringLiteral("Sí")}).contains(values.back()));
    }
    // Read from the last module run, whose period start defaults to DemoLastDay.
    EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("F_FECHA_INICIAL_ACTIVIDAD")).Value.toDate(),
              DemoLastDay());
}

TEST_F(Modules, MarketingWithoutACatalogueConnectionIsRefused)
{
    // No database is opened; only the user is set, and choosing a catalogue entry always fails.
    TAppServices form(ui);
    form.State().G_NomUsuario = QStringLiteral("SYSDBA");
    form.Connections().Elegir_Conexion_Cat = [] { return false; };
    // Without the main connection, and with it but no entry picked.
    for (const bool mainOpens : {false, true}) {
        // The main connection's outcome changes per pass, and both passes must end in the same
        // single refusal.
        form.Connections().Conectar_Base_FireBird_Principal = [mainOpens] { return mainOpens; };
        ui.Messages.clear();
        form.Commands().Click(commandOf(QStringLiteral("150")).Handler);
        ASSERT_EQ(ui.Messages.size(), 1u) << mainOpens;
        EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("Es necesario conectarse a una base de Microsip para ejecutar un "
                                                      "nuevo cubo. No es posible continuar."));
    }
    // Neither pass shows any form.
    EXPECT_TRUE(ui.FormsShown.empty());
}

// --- the windows, driven with clicks through the platform's modal hook ---

namespace {

// What a module's window shows and what the test does in it.
struct TWindowScript {
    QStringList shown; // the windows and message boxes, in order
    QStringList boxes; // the texts of the message boxes
    std::function<void(QDialog *)> module;

    // Called by the modal hook in place of each dialog's own loop; its return value is taken as
    // the dialog's result.
    int operator()(QDialog *d)
    {
        // Message boxes show up in shown with an empty name in the tests below.
        shown << d->objectName();
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            boxes << box->text();
            // The script answers a message box with Ok and keeps its text in boxes.
            return QMessageBox::Ok;
        }
        // Only windows whose name starts with "fm" go to the module script; the file dialog and
        // others are left alone.
        if (d->objectName().startsWith(QLatin1String("fm")) && module)
            module(d);
        // An untouched dialog returns its own result, which for the layout folder means cancelled;
        // a module window returns the result its buttons set.
        return d->result(); // the layout folder: cancelled
    }
};

// Returns the text of the checked radio button in the group box of that name, or an empty text if
// the box is missing or nothing is checked.
QString checkedItem(QDialog *d, const char *group)
{
    auto *box = d->findChild<QGroupBox *>(QString::fromLatin1(group));
    if (box)
        for (QRadioButton *r : box->findChildren<QRadioButton *>())
            if (r->isChecked())
                return r->text();
    return QString();
}

// Clicks the first button whose text equals the caption. Radio buttons count, so options are
// chosen this way too. If no button matches, a failure is recorded and the test goes on.
void click(QDialog *d, const QString &caption)
{
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
        if (b->text() == caption)
            return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << caption.toStdString();
}

} // namespace

TEST_F(Modules, TheSalesWindowShowsItsDefaultsAndCancelRunsNothing)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    // With the Qt port, the module window is a QDialog handed to the hook below.
    TQtUiPort qt;
    TAppServices form(qt);
    open(form, demo.Company());
    const QDate today = DemoLastDay();
    // Counts the showings of the window: the first is cancelled, the second accepted.
    int showing = 0;
    TWindowScript script;
    script.module = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("fmVentas1"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Módulo de Ventas"));
        EXPECT_EQ(d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->date(), today);
        EXPECT_EQ(d->findChild<QDateEdit *>(QStringLiteral("dbFechaFin"))->date(), today);
        // The sales type starts again at "Neta" on every showing; the breakdown keeps its choice.
        EXPECT_EQ(checkedItem(d, "rgTipoVenta"), QStringLiteral("Neta"));
        // The increment sits inside this check, so showing is 1 on the first call and 2 on the
        // second before the branch below reads it; moving it after the branch would swap the two
        // paths.
        EXPECT_EQ(checkedItem(d, "rgTipoDesglose"), ++showing == 1 ? QStringLiteral("Mensual, Trimestral, Anual")
                                                                   : QStringLiteral("Diario, Semanal, Mensual, Trimestral, Anual"));
        if (showing == 1) {
            // The first showing changes the date and both options before cancelling, so the second
            // showing reveals which of these changes survive.
            d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->setDate(today.addYears(-2));
            click(d, QStringLiteral("Bruta"));
            click(d, QStringLiteral("Diario, Semanal, Mensual, Trimestral, Anual"));
            click(d, QStringLiteral("Cancelar"));
        } else {
            d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->setDate(today.addYears(-1));
            click(d, QStringLiteral("Aceptar"));
        }
    };
    // std::ref hands the hook a reference, so shown and boxes grow in this script rather than in a
    // copy.
    SetModalHook(std::ref(script));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    // Cancelling shows no layout folder and runs no query.
    EXPECT_EQ(script.shown, QStringList{QStringLiteral("fmVentas1")}) << "no layout folder after Cancelar";
    EXPECT_FALSE(form.State().tvCube1.Active());
    EXPECT_TRUE(form.State().dsDataset.SelectSQL().isEmpty()) << "no query ran";

    form.Commands().Click(QStringLiteral("Cubo11Click"));
    SetModalHook(nullptr);
    // The second click shows the window again, then the layout folder, which the script cancels.
    EXPECT_EQ(script.shown, QStringList({QStringLiteral("fmVentas1"), QStringLiteral("fmVentas1"), QStringLiteral("QFileDialog")}));
    EXPECT_TRUE(script.boxes.isEmpty()) << script.boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form.State().tvCube1.Active());
    auto param = [&](const char *name) {
        return form.State().dsDataset.Params().ByName(QString::fromLatin1(name)).Value;
    };
    EXPECT_EQ(param("FECHA_INICIAL").toDate(), today.addYears(-1));
    EXPECT_EQ(param("FECHA_FINAL").toDate(), today);
    // Neta is sent as N, and the kept breakdown as D.
    EXPECT_EQ(param("TIPO_VENTA").toString(), QStringLiteral("N"));
    EXPECT_EQ(param("DESGLOSE").toString(), QStringLiteral("D"));
}

// The sales window, as the user types: each whole date typed over the date
// "al:" shows is the date taken, however the digits typed over the old ones
// pass through texts that are no date; a text that is no date is said and
// keeps the window open; Return after typing runs the module on the dates typed.
TEST_F(Modules, TheSalesWindowTakesEachDateAsTyped)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort qt;
    TAppServices form(qt);
    open(form, demo.Company());
    TWindowScript script;
    script.module = [&](QDialog *d) {
        // The window is shown and made active so the typed keys reach its date fields.
        d->show();
        QApplication::setActiveWindow(d);
        auto *from = d->findChild<TDateEdit *>(QStringLiteral("dbFechaIni"));
        auto *to = d->findChild<TDateEdit *>(QStringLiteral("dbFechaFin"));
        ASSERT_TRUE(from && to);
        // Each case sets "al:" to its shown date, types over the whole date and leaves with Tab,
        // after which the field must hold the expected date.
        for (const TTypedDate &c : kTypedDates) {
            to->setDate(DateOfShown(c.shown));
            TypeOverWholeDate(to, c.typed);
            QTest::keyClick(to, Qt::Key_Tab);
            EXPECT_EQ(to->date(), c.expected) << c.shown << " <- " << c.typed;
        }
        // 31/02/2025 is no date, so Aceptar shows one message box and leaves the window open.
        TypeOverWholeDate(to, "31/02/2025");
        click(d, QStringLiteral("Aceptar"));
        EXPECT_TRUE(d->isVisible()) << "the window stays open";
        EXPECT_EQ(script.boxes, QStringList{QStringLiteral("«31/02/2025» no es una fecha válida. Escriba el día, el "
                                                           "mes y el año como dd/mm/aaaa.")});
        TypeOverWholeDate(from, "01/01/2025");
        QTest::keyClick(from, Qt::Key_Tab);
        // The end date starts from a date other than the one typed, so the typed digits replace
        // different ones.
        to->setDate(QDate(2026, 12, 15));
        TypeOverWholeDate(to, "31/01/2025");
        // Return accepts the window with the typed dates, 1 to 31 January 2025.
        QTest::keyClick(to, Qt::Key_Return);
    };
    SetModalHook(std::ref(script));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    SetModalHook(nullptr);
    // The empty name between the window and the layout folder is the message box about 31/02/2025.
    EXPECT_EQ(script.shown, QStringList({QStringLiteral("fmVentas1"), QString(), QStringLiteral("QFileDialog")}));
    ASSERT_TRUE(form.State().tvCube1.Active());
    auto param = [&](const char *name) {
        return form.State().dsDataset.Params().ByName(QString::fromLatin1(name)).Value.toDate();
    };
    EXPECT_EQ(param("FECHA_INICIAL"), QDate(2025, 1, 1));
    EXPECT_EQ(param("FECHA_FINAL"), QDate(2025, 1, 31));
    EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), 156) << "every row of January 2025";
}

// The sales window's "al:" line corrected with the keys people use after a
// date typed over it: leaving it takes the date it shows, or keeps what it
// shows and its date when that is no date; Cancel then runs nothing.
TEST_F(Modules, TheSalesWindowTakesACorrectedDateAsItShows)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort qt;
    TAppServices form(qt);
    open(form, demo.Company());
    TWindowScript script;
    script.module = [&](QDialog *d) {
        d->show();
        QApplication::setActiveWindow(d);
        auto *to = d->findChild<TDateEdit *>(QStringLiteral("dbFechaFin"));
        ASSERT_TRUE(to);
        // Each case starts at kCorrectedFrom, types the entered text, presses the correcting keys
        // and checks the text shown. After Tab the field holds the given date, shown as
        // dd/MM/yyyy. When no date is given, it keeps kCorrectedFrom and the text as shown.
        for (const TCorrectedDate &c : kCorrectedDates) {
            // SCOPED_TRACE adds the entered text and keys to every failure of this case.
            SCOPED_TRACE(std::string(c.entered) + ", " + c.keys);
            to->setDate(kCorrectedFrom);
            TypeOverWholeDate(to, c.entered);
            PressKeys(to, QString::fromLatin1(c.keys));
            EXPECT_EQ(to->text(), QString::fromLatin1(c.shown));
            QTest::keyClick(to, Qt::Key_Tab);
            EXPECT_EQ(to->date(), c.given.isValid() ? c.given : kCorrectedFrom);
            EXPECT_EQ(to->text(), c.given.isValid() ? c.given.toString(QStringLiteral("dd/MM/yyyy"))
                                                    : QString::fromLatin1(c.shown));
        }
        // Cancelling afterwards must run nothing and show no message box.
        click(d, QStringLiteral("Cancelar"));
    };
    SetModalHook(std::ref(script));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    SetModalHook(nullptr);
    EXPECT_TRUE(script.boxes.isEmpty()) << script.boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form.State().tvCube1.Active());
}

// The filter's date bounds are whole days: on the demo's monthly sales, where
// every FECHA is the 1st of a month, "between 01/02/2025 and 15/02/2025"
// checked and typed in "Custom filter..." keeps the sales of 1 February,
// whatever the time of day the filter is set at.
TEST_F(Modules, ACustomDateFilterKeepsTheSalesOfItsFirstDay)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort qt;
    TAppServices form(qt);
    open(form, demo.Company());
    TWindowScript script;
    script.module = [](QDialog *d) {
        // The window is accepted for January to March 2025.
        d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->setDate(QDate(2025, 1, 1));
        d->findChild<QDateEdit *>(QStringLiteral("dbFechaFin"))->setDate(QDate(2025, 3, 31));
        click(d, QStringLiteral("Aceptar"));
    };
    SetModalHook(std::ref(script));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    SetModalHook(nullptr);
    ASSERT_TRUE(form.State().tvCube1.Active());
    TtvxSlice &slice = form.State().tvSlice1;
    // Between BeginUpdate and EndUpdate, FECHA goes to the rows, the sum of VENTA_VE_IMPORTE
    // becomes the measure, and the measures are placed after the last column field; the grid is
    // then built once.
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("FECHA")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("VENTA_VE_IMPORTE")),
                                          QStringLiteral("VENTA_VE_IMPORTE"), af_Sum);
    slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
    slice.EndUpdate();
    // Gives the whole grid as plain text, and is read again after the filter.
    auto shown = [&slice] { return slice.GetAsPlainText(0, slice.RowCount() - 1, 0, slice.ColCount() - 1, true); };
    // Before filtering, the grid must hold the January total that the last check expects to be
    // gone.
    ASSERT_TRUE(shown().contains(QStringLiteral("160,523.25"))) << shown().toStdString();

    TMainWindow window(form);
    // The filter is set while this afternoon time is in force, so a start bound that kept the time
    // of day would miss the sales dated 1 February.
    const TDemoClock afternoon(QTime(14, 24));
    // The only window expected is the ranges editor; anything else fails the test and is rejected.
    // The bounds are typed into its first frame, and the editor's own result is returned as the
    // dialog's.
    SetModalHook([](QDialog *d) -> int {
        auto *editor = dynamic_cast<TtvxRangesEditor *>(d);
        EXPECT_TRUE(editor);
        if (!editor)
            return QDialog::Rejected;
        editor->show();
        QApplication::setActiveWindow(editor);
        TypeDateBounds(editor->Frame(0), "01/02/2025", "15/02/2025");
        return editor->result();
    });
    // Opens the row zone's popup for its first item, FECHA, inserted at position 0 above; the item
    // captioned "Custom filter..." is clicked, which shows the editor through the hook.
    TtvxSliceItemsZone *rows = window.Grid()->YDimsZone();
    rows->PreparePopupMenu(0);
    TMenuItem &menu = rows->GetPopupMenu()->Items();
    for (int i = 0; i < menu.Count(); ++i)
        if (menu.Items(i)->Caption == QLatin1String("Custom filter..."))
            menu.Items(i)->Click();
    SetModalHook(nullptr);
    // After filtering, the February total shows and January's is gone.
    EXPECT_TRUE(shown().contains(QStringLiteral("141,221.96"))) << shown().toStdString();
    EXPECT_FALSE(shown().contains(QStringLiteral("160,523.25"))) << "January is filtered out";
}

TEST_F(Modules, AUserWithoutTheRightNeverSeesTheWindow)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort qt;
    TAppServices form(qt);
    open(form, demo.Company());
    // The rights table must exist so that the user's rights are looked up.
    ASSERT_TRUE(form.Connections().Verifica_Tabla());
    // With user 2, VENDEDOR, the click must show only one message box and no module window.
    form.State().G_UsuarioId = 2;
    form.State().G_NomUsuario = QStringLiteral("VENDEDOR");
    TWindowScript script;
    SetModalHook(std::ref(script));
    form.Commands().Click(QStringLiteral("Cubo11Click"));
    SetModalHook(nullptr);
    EXPECT_EQ(script.shown, QStringList{QString()}) << "one message box";
    EXPECT_EQ(script.boxes, QStringList{QStringLiteral("Usted no tiene derecho a esta carpeta del sistema.")});
    EXPECT_FALSE(form.State().tvCube1.Active());
}

TEST_F(Modules, TheMarketingActionsWindowSendsItsPeriod)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    TQtUiPort qt;
    TAppServices form(qt);
    // The marketing catalogue database, with connection kind CAT.
    open(form, demo.Marketing(), QStringLiteral("CAT"));
    const QDate today = DemoLastDay();
    TWindowScript script;
    script.module = [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("fmVelmoAcciones1"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Velmomarketing Acciones de Oportunidades y Fidelizaciones"));
        QStringList labels;
        for (QLabel *l : d->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(
            QStringLiteral("* Las variables sin prefijo ACCION pertenecen a la Oportunidad o a la Fidelización.")));
        EXPECT_EQ(d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->date(), today);
        // The start moves six months back, and the end stays at today.
        d->findChild<QDateEdit *>(QStringLiteral("dbFechaIni"))->setDate(today.addMonths(-6));
        click(d, QStringLiteral("Aceptar"));
    };
    SetModalHook(std::ref(script));
    form.Commands().Click(commandOf(QStringLiteral("150")).Handler);
    SetModalHook(nullptr);
    EXPECT_TRUE(script.boxes.isEmpty()) << script.boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form.State().tvCube1.Active());
    EXPECT_GT(form.State().tvCube1.SourceHolder()->RecordsCount(), 0);
    // The cube name is compared exactly, its trailing blank included.
    EXPECT_EQ(form.State().CUBO, QStringLiteral("Velmomarketing Acciones de Oportunidades y Fidelizaciones "));
    // The window's dates reach the ACCION parameters.
    EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("F_FECHA_INICIAL_ACCION")).Value.toDate(),
              today.addMonths(-6));
    EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("F_FECHA_FINAL_ACCION")).Value.toDate(), today);
}

// Windows clients that connect with character set NONE leave Windows-1252
// bytes in the ERP's ISO8859_1 columns; one left a NUL inside two names.
TEST_F(Modules, ArticleNamesShowAsTheirWindowsClientsWroteThem)
{
    ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
    const struct {
        const char *bytes; // hexadecimal
        const char *shown; // UTF-8
    } names[] = {
        {"54696E746120934194", "Tinta “A”"},         {"54696E746120964196", "Tinta –A–"},
        {"54696E746120974197", "Tinta —A—"},         {"54696E746120914192", "Tinta ‘A’"},
        {"54696E746120412031303080", "Tinta A 100€"}, {"54696E7461204185", "Tinta A…"},
        {"416E746573006465737075E973", "Antes después"}, {"416E746573006F74726F", "Antes otro"},
    };
    QString cases;
    QStringList expected;
    for (int i = 0; i < 8; ++i) {
        // Branch i casts the hexadecimal literal to OCTETS, so the bytes reach NOMBRE as written
        // rather than converted from a client character set.
        cases += QStringLiteral(" WHEN %1 THEN CAST(x'%2' AS VARCHAR(100) CHARACTER SET OCTETS)")
                     .arg(i)
                     .arg(QLatin1String(names[i].bytes));
        expected << QString::fromUtf8(names[i].shown);
    }
    // CASE MOD(ARTICULO_ID, 8) gives every article one of the eight names: an article with id 13
    // has 13 mod 8 = 5 and gets names[5].
    ExecSql(demo.Company(), QStringLiteral("UPDATE ARTICULOS SET NOMBRE = CASE MOD(ARTICULO_ID, 8)") + cases +
                                QStringLiteral(" END"));

    TAppServices form(ui);
    open(form, demo.Company());
    // The start moves two years back so the sales taken in cover articles of every remainder.
    run(form, QStringLiteral("110"), [](TModuleDialog &d) { d.dbFechaIni = d.dbFechaIni.addYears(-2); });
    ASSERT_TRUE(form.State().tvCube1.Active());
    const TtvxCommonUVField *article =
        form.State().tvCube1.Fields()->Field(form.State().tvCube1.Fields()->FieldIndex(QStringLiteral("ARTICULO")));
    QStringList members;
    for (int v = 0; v < article->UVCount(); ++v)
        members << article->GetCaptionValueAtIndex(v).trimmed();
    // Sorting both sides compares the distinct article captions as sets. Each of the eight names
    // must appear, so every remainder must have sales in the period, and each stored byte string
    // must show as its UTF-8 text.
    members.sort();
    expected.sort();
    EXPECT_EQ(members, expected);
}
