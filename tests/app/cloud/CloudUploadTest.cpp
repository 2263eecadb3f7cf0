// The upload of a cube's rows into the company's cloud tables, on a private
// MariaDB server: what arrives, what replaces, and what the user is told
// when something is missing.
#include "app/AppServices.h"
#include "app/QuelvaNube.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateTime.h"

#include "CloudTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The text has a semicolon, an apostrophe, a backslash, CR LF and accented letters. The loaded
// form is what the tests expect the server to hold: the same text without the apostrophe.
const QString kSemicolonText = QStringLiteral("Cañón; O'Brien \\ 1\r\n2");
const QString kSemicolonLoaded = QStringLiteral("Cañón; OBrien \\ 1\r\n2");

// A program folder whose path needs escaping in the load statement.
class QuotedHome {
public:
    // Points QUELVA_HOME at a folder whose name holds an apostrophe. On destruction it restores
    // the previous value, or unsets the variable when that value was empty. The destructor body
    // runs before dir is removed.
    QuotedHome() : saved(qgetenv("QUELVA_HOME"))
    {
        path = dir.filePath(QStringLiteral("Quelva's home"));
        QDir().mkpath(path);
        qputenv("QUELVA_HOME", path.toUtf8());
    }
    ~QuotedHome()
    {
        if (saved.isEmpty())
            qunsetenv("QUELVA_HOME");
        else
            qputenv("QUELVA_HOME", saved);
    }
    QTemporaryDir dir;
    QString path;
    QByteArray saved;
};

// Fixture: a private server with the K1 tables, settings pointing at it, and a user name. Each
// test builds its own cube with shapeLike, row and nullRow, then binds it with openCube.
class CloudUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start()) << "scripts/mariadb-server did not start";
        ConnectToTestServer(cloud, server);
        CreateCloudTables(cloud, kCloudKey);
        WriteCloudSettings(server);
        form.State().G_NomUsuario = QStringLiteral("SYSDBA");
    }

    // A query shaped like the cloud table: its columns, typed as the module's query types them.
    void shapeLike(TMemDataSet &query, const QString &table)
    {
        // SHOW COLUMNS gives one row per column with Field and Type. Types starting with datetime
        // map to ftDateTime, those starting with decimal map to ftFloat, and all others map to
        // ftString.
        const TMySqlQuery columns = SelectCloud(cloud, QStringLiteral("SHOW COLUMNS FROM ") + table);
        for (int i = 0; i < columns.RecordCount(); ++i) {
            if (columns.Value(i, QStringLiteral("Field")).toString() == QLatin1String("RENGLON"))
                continue; // the upload's own, no query has it
            const QString type = columns.Value(i, QStringLiteral("Type")).toString();
            const TFieldType fieldType = type.startsWith(QLatin1String("datetime")) ? ftDateTime
                                         : type.startsWith(QLatin1String("decimal")) ? ftFloat
                                                                                     : ftString;
            query.AddField(columns.Value(i, QStringLiteral("Field")).toString(), fieldType);
        }
    }
    // A row of values: texts (the key columns too) hold `text`, numbers `number`, dates a fixed day.
    static std::vector<Variant> row(const TMemDataSet &query, const QString &text, double number)
    {
        std::vector<Variant> values;
        for (int i = 0; i < query.FieldCount(); ++i) {
            switch (query.Fields(i)->DataType()) {
            // A fixed moment, read back later as the text 2024-01-05 10:20:30.
            case ftDateTime: values.push_back(Variant::FromDateTime(EncodeDateTime(2024, 1, 5, 10, 20, 30, 0))); break;
            case ftFloat: values.push_back(Variant(number)); break;
            default: values.push_back(Variant(text));
            }
        }
        return values;
    }
    static std::vector<Variant> nullRow(const TMemDataSet &query)
    {
        // A row with every field null. The test then expects null text to load empty, null numbers
        // to load as NULL, and null dates to load as 1899-12-30 midnight.
        return std::vector<Variant>(size_t(query.FieldCount()), Variant::Null());
    }
    void openCube(TMemDataSet &query, const TCloudTable &table)
    {
        form.State().gEnvDatos = QStringLiteral("S");
        form.State().gCampoLlave = table.KeyColumns;
        // The leading blank and the placeholder are deliberate: after the press the tests expect
        // gTablaAmazon to be exactly QVX_K1 plus the suffix.
        form.State().gTablaAmazon = QStringLiteral(" QVX_DATOS_EMPRESA") + table.Suffix;
        query.Open();
        // Bound after opening; the upload does nothing with a closed cube.
        form.State().tvxDBDataSet1.SetDataSet(&query);
    }

    // home is built before form, so the quoted folder is in place before the program's services
    // start.
    QuotedHome home;
    TMariaDbTestServer server;
    TMySqlConnection cloud;
    TScriptedUi ui;
    TAppServices form{ui};
};

// For every cloud table: one full row and one all-null row are uploaded, then the same keys again
// with a new number. The table must still hold two rows, with the full one replaced.
TEST_F(CloudUpload, EachTableGetsItsRowsWithNullsAccentsSemicolonsAndReplace)
{
    for (const TCloudTable &table : CloudTables()) {
        SCOPED_TRACE(table.Suffix.toStdString());
        const QString name = QStringLiteral("QVX_K1") + table.Suffix;
        TMemDataSet query;
        shapeLike(query, name);
        query.AppendRecord(row(query, kSemicolonText, 1234.5));
        query.AppendRecord(nullRow(query));
        openCube(query, table);
        ui.Messages.clear();

        {
            // The temporary folder has its own block, so TMPDIR is restored before the checks. The
            // upload must leave nothing behind in it.
            TPrivateTemp temp;
            PressUpload(form, ui);
            EXPECT_TRUE(temp.Entries().isEmpty()) << temp.Entries().join(' ').toStdString();
        }

        const std::vector<TShownMessage> told = {
            {mtConfirmation, QStringLiteral("¿Está seguro que desea sincronizar información al servicio AWS?")},
            {mtInformation, QStringLiteral("El proceso de sincronización al servicio AWS término correctamente.\r"
                                           "Datos sincronizados: 2")}};
        EXPECT_EQ(ui.Messages, told);
        EXPECT_EQ(form.State().gTablaAmazon, name);
        EXPECT_TRUE(form.State().tbtnSincronizarQuelvaNube.Enabled);
        EXPECT_EQ(form.State().tbtnSincronizarQuelvaNube.ImageIndex, 17);
        EXPECT_TRUE(QDir(home.path).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty())
            << "nothing is written next to the program";

        // The test counts on descending order of the first column putting the full row at index 0
        // and the null row at index 1.
        TMySqlQuery loaded = SelectCloud(cloud, QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" ORDER BY 1 DESC"));
        ASSERT_EQ(loaded.RecordCount(), 2);
        for (int i = 0; i < query.FieldCount(); ++i) {
            const TField &field = *query.Fields(i);
            const QVariant full = loaded.Value(0, field.FieldName()), empty = loaded.Value(1, field.FieldName());
            switch (field.DataType()) {
            case ftDateTime:
                EXPECT_EQ(full.toString(), QStringLiteral("2024-01-05 10:20:30"));
                EXPECT_EQ(empty.toString(), QStringLiteral("1899-12-30 00:00:00"));
                break;
            case ftFloat:
                // The decimal column reads back with four decimals, so 1234.5 becomes 1234.5000.
                EXPECT_EQ(full.toString(), QStringLiteral("1234.5000"));
                EXPECT_FALSE(empty.isValid()) << "a null number loads as NULL";
                break;
            default:
                EXPECT_EQ(full.toString(), kSemicolonLoaded) << field.FieldName().toStdString();
                EXPECT_EQ(empty.toString(), QString());
            }
        }

        // The same keys again: the rows are replaced, not added.
        query.Close();
        // The fields stay; only the records go. The one new row repeats the full row's key texts
        // with 99 as its number.
        query.ClearRecords();
        query.AppendRecord(row(query, kSemicolonText, 99));
        query.Open();
        PressUpload(form, ui);
        EXPECT_EQ(ui.Messages.back().Text, QStringLiteral("El proceso de sincronización al servicio AWS término "
                                                          "correctamente.\rDatos sincronizados: 1"));
        EXPECT_EQ(form.State().gTablaAmazon, name);
        loaded = SelectCloud(cloud, QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" ORDER BY 1 DESC"));
        // Still two rows: the full row was replaced in place, and the null row from the first
        // upload stays.
        ASSERT_EQ(loaded.RecordCount(), 2);
        for (int i = 0; i < query.FieldCount(); ++i) {
            if (query.Fields(i)->DataType() == ftFloat) {
                EXPECT_EQ(loaded.Value(0, query.Fields(i)->FieldName()).toString(), QStringLiteral("99.0000"));
            }
        }
        // The query is local to the loop pass, so it is unbound before it is destroyed at the end
        // of the pass.
        form.State().tvxDBDataSet1.SetDataSet(nullptr);
    }
}

// A column the table lacks makes the load fail. Index 0 is the confirmation and index 1 the error,
// which names the column. No temporary file is left, no row arrives, and the button is enabled
// again.
TEST_F(CloudUpload, AFailedLoadIsToldAndTheFileRemoved)
{
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AddField(QStringLiteral("NO_EXISTE"), ftString);
    query.AppendRecord({Variant(QStringLiteral("A1")), Variant(QStringLiteral("x"))});
    openCube(query, CloudTables()[1]);

    TPrivateTemp temp;
    PressUpload(form, ui);

    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_TRUE(ui.Messages[1].Text.startsWith(QStringLiteral("Error al sincronizar datos al servicio AWS.\r")));
    EXPECT_TRUE(ui.Messages[1].Text.contains(QStringLiteral("NO_EXISTE"))) << ui.Messages[1].Text.toStdString();
    EXPECT_TRUE(temp.Entries().isEmpty()) << temp.Entries().join(' ').toStdString();
    EXPECT_EQ(SelectCloud(cloud, QStringLiteral("SELECT * FROM QVX_K1_DOCTOS_CC")).RecordCount(), 0);
    EXPECT_TRUE(form.State().tbtnSincronizarQuelvaNube.Enabled);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

// Lines of one document and article that differ only in their cost centre,
// or not at all, each arrive; the message tells what the table holds of the
// upload's keys; an upload replaces the lines of its keys as a whole, the
// surplus of an earlier, longer one included; other documents stay.
TEST_F(CloudUpload, LinesOfEqualKeyAllArriveAndAreReplacedAsAWhole)
{
    // Index 4 is checked to be the IN table before the test relies on it.
    const TCloudTable &table = CloudTables()[4];
    ASSERT_EQ(table.Suffix, QStringLiteral("_DOCTOS_IN"));
    // A line of another folio, F-2, that every upload must leave in place; hence the +1 in the
    // final count.
    ExecCloudSql(cloud, QStringLiteral("INSERT INTO QVX_K1_DOCTOS_IN (CONCEPTO_IN, FOLIO, ARTICULO, CENTRO_COSTO, "
                                       "UNIDADES) VALUES ('Entrada', 'F-2', 'Tornillo', 'Otro', 9)"));
    struct Line {
        const char *concepto, *centro;
        double unidades;
        // RENGLON counts lines within one key. The three Entrada lines get 1, 2 and 3, because
        // "ENTRADA " matches "Entrada" on the server. The single Salida line gets 1.
        int renglon; // as the table numbers it
    };
    // The server compares keys without regard to case or trailing blanks.
    const std::vector<Line> four = {{"Entrada", "Norte", 1, 1}, {"Entrada", "Sur", 2, 2}, {"ENTRADA ", "Sur", 3, 3},
                                    {"Salida", "Norte", 4, 1}};
    // The third upload drops the third Entrada line. Replacing as a whole must remove that surplus
    // row rather than keep it.
    const std::vector<Line> three = {four[0], four[1], four[3]};
    // Sending four twice checks that an identical upload replaces its lines instead of adding to
    // them.
    for (const std::vector<Line> &upload : {four, four, three}) {
        TMemDataSet query;
        for (const char *column : {"CONCEPTO_IN", "FOLIO", "ARTICULO", "CENTRO_COSTO"})
            query.AddField(QString::fromLatin1(column), ftString);
        query.AddField(QStringLiteral("UNIDADES"), ftFloat);
        for (const Line &l : upload)
            query.AppendRecord({Variant(QString::fromLatin1(l.concepto)), Variant(QStringLiteral("F-1")),
                                Variant(QStringLiteral("Tornillo")), Variant(QString::fromLatin1(l.centro)),
                                Variant(l.unidades)});
        openCube(query, table);
        ui.Messages.clear();
        PressUpload(form, ui);
        form.State().tvxDBDataSet1.SetDataSet(nullptr);
        ASSERT_FALSE(ui.Messages.empty());
        EXPECT_EQ(ui.Messages.back().Text, QStringLiteral("El proceso de sincronización al servicio AWS término "
                                                          "correctamente.\rDatos sincronizados: ") +
                                               QString::number(upload.size()));
        const TMySqlQuery held = SelectCloud(
            cloud, QStringLiteral("SELECT CENTRO_COSTO, RENGLON, UNIDADES FROM QVX_K1_DOCTOS_IN WHERE FOLIO = 'F-1' "
                                  "ORDER BY UPPER(TRIM(CONCEPTO_IN)), RENGLON"));
        ASSERT_EQ(held.RecordCount(), int(upload.size()));
        for (int row = 0; row < held.RecordCount(); ++row) {
            const Line &l = upload[size_t(row)];
            EXPECT_EQ(held.Value(row, QStringLiteral("CENTRO_COSTO")).toString(), QLatin1String(l.centro)) << row;
            EXPECT_EQ(held.Value(row, QStringLiteral("RENGLON")).toInt(), l.renglon) << row;
            EXPECT_EQ(held.Value(row, QStringLiteral("UNIDADES")).toDouble(), l.unidades) << row;
        }
        EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_IN")), qint64(upload.size()) + 1);
    }
}

// A table still keyed as before RENGLON would merge such lines: the upload
// stops before the question and says what to do.
TEST_F(CloudUpload, ATableWithTheNarrowKeyIsRefusedBeforeTheQuestion)
{
    const TCloudTable &table = CloudTables()[4];
    // Drops RENGLON and puts the unique key on the upload key columns alone.
    NarrowCloudTable(cloud, QStringLiteral("QVX_K1_DOCTOS_IN"), table.KeyColumns);
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AppendRecord({Variant(QStringLiteral("F-1"))});
    openCube(query, table);

    PressUpload(form, ui);

    const std::vector<TShownMessage> told = {
        {mtInformation, QStringLiteral("La tabla QVX_K1_DOCTOS_IN de Quelva en la Nube no conserva los renglones de "
                                       "igual clave. Ejecute \"Inicializar Quelva en la Nube (AWS)\" antes de "
                                       "sincronizar.")}};
    // One message and no confirmation: the refusal comes before the question, and no row arrives.
    EXPECT_EQ(ui.Messages, told);
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_IN")), 0);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

// On an engine without transactions an upload broken off halfway would leave
// the table half written: it is refused before the question, naming the table.
TEST_F(CloudUpload, ATableWithoutTransactionsIsRefusedBeforeTheQuestion)
{
    // The table is switched to MyISAM, and the row inserted next must come through untouched.
    ExecCloudSql(cloud, QStringLiteral("ALTER TABLE QVX_K1_DOCTOS_CC ENGINE=MyISAM"));
    ExecCloudSql(cloud, QStringLiteral("INSERT INTO QVX_K1_DOCTOS_CC (FOLIO, CONCEPTO_CC, CLIENTE) "
                                       "VALUES ('A1', 'Factura', 'Antes')"));
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AddField(QStringLiteral("CONCEPTO_CC"), ftString);
    query.AddField(QStringLiteral("CLIENTE"), ftString);
    // Same key as the existing row with a new client, so an upload that ran would replace it.
    query.AppendRecord({Variant(QStringLiteral("A1")), Variant(QStringLiteral("Factura")), Variant(QStringLiteral("Después"))});
    openCube(query, CloudTables()[1]);

    PressUpload(form, ui);

    const std::vector<TShownMessage> told = {
        {mtInformation, QStringLiteral("La tabla QVX_K1_DOCTOS_CC de Quelva en la Nube usa el motor MyISAM, que no "
                                       "tiene transacciones: una sincronización interrumpida la dejaría a medias. "
                                       "Conviértala a InnoDB (ALTER TABLE QVX_K1_DOCTOS_CC ENGINE=InnoDB) antes de "
                                       "sincronizar.")}};
    EXPECT_EQ(ui.Messages, told);
    const TMySqlQuery held = SelectCloud(cloud, QStringLiteral("SELECT CLIENTE FROM QVX_K1_DOCTOS_CC"));
    ASSERT_EQ(held.RecordCount(), 1);
    EXPECT_EQ(held.Value(0, QStringLiteral("CLIENTE")).toString(), QStringLiteral("Antes"));
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

// A server not in strict mode loads a local file past a value it must cut or
// clip, and only warns. The upload runs in strict mode and counts a warning
// as a failure: either way it says so and leaves the table as it was.
TEST_F(CloudUpload, AValueTheServerWouldCutOrClipStopsTheUpload)
{
    // The existing A1 row that every failed pass must leave as it was.
    ExecCloudSql(cloud, QStringLiteral("INSERT INTO QVX_K1_DOCTOS_CC (FOLIO, CONCEPTO_CC, CLIENTE, IMPORTE) "
                                       "VALUES ('A1', 'Factura', 'Antes', 1)"));
    const struct {
        QString cliente;
        double importe;
        const char *warning;
    } cases[] = {
        {QString(120, QLatin1Char('x')), 2, "for column 'CLIENTE'"},
        {QStringLiteral("Después"), 1e300, "for column 'IMPORTE'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.warning);
        TMemDataSet query;
        for (const char *column : {"FOLIO", "CONCEPTO_CC", "CLIENTE"})
            query.AddField(QString::fromLatin1(column), ftString);
        query.AddField(QStringLiteral("IMPORTE"), ftFloat);
        // A valid A2 row goes first. Because only one row remains afterwards, even that row must
        // not be kept: the whole upload is undone.
        query.AppendRecord({Variant(QStringLiteral("A2")), Variant(QStringLiteral("Factura")),
                            Variant(QStringLiteral("Otro")), Variant(3.0)});
        query.AppendRecord({Variant(QStringLiteral("A1")), Variant(QStringLiteral("Factura")), Variant(c.cliente),
                            Variant(c.importe)});
        openCube(query, CloudTables()[1]);
        ui.Messages.clear();

        PressUpload(form, ui);
        form.State().tvxDBDataSet1.SetDataSet(nullptr);

        // Two messages: the confirmation, then the error quoting the server's warning.
        ASSERT_EQ(ui.Messages.size(), 2u);
        const QString &said = ui.Messages[1].Text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Error al sincronizar datos al servicio AWS.\r"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.warning))) << said.toStdString();
        const TMySqlQuery held = SelectCloud(cloud, QStringLiteral("SELECT FOLIO, CLIENTE, IMPORTE FROM QVX_K1_DOCTOS_CC"));
        ASSERT_EQ(held.RecordCount(), 1);
        EXPECT_EQ(held.Value(0, QStringLiteral("CLIENTE")).toString(), QStringLiteral("Antes"));
        EXPECT_EQ(held.Value(0, QStringLiteral("IMPORTE")).toString(), QStringLiteral("1.0000"));
    }
    // A number rounded to the column's decimals is no such change.
    TMemDataSet query;
    for (const char *column : {"FOLIO", "CONCEPTO_CC"})
        query.AddField(QString::fromLatin1(column), ftString);
    query.AddField(QStringLiteral("IMPORTE"), ftFloat);
    // 10/3 is rounded to 3.3333 by the column. This must not count as a failure.
    query.AppendRecord({Variant(QStringLiteral("A1")), Variant(QStringLiteral("Factura")), Variant(10.0 / 3)});
    openCube(query, CloudTables()[1]);
    PressUpload(form, ui);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
    EXPECT_EQ(ui.Messages.back().Text, QStringLiteral("El proceso de sincronización al servicio AWS término "
                                                      "correctamente.\rDatos sincronizados: 1"));
    EXPECT_EQ(SelectCloud(cloud, QStringLiteral("SELECT IMPORTE FROM QVX_K1_DOCTOS_CC")).Value(0, QStringLiteral("IMPORTE")),
              QVariant(QStringLiteral("3.3333")));
}

// With the certificate unchecked the client would settle for a server that
// offers no TLS at all; the rows would travel in clear. It is refused.
TEST_F(CloudUpload, AServerWithoutTlsIsRefusedWhenTlsIsAsked)
{
    // TLS is asked with the check off, against this fixture's server started without TLS. The
    // connection is refused and no row arrives.
    WriteCloudSetting(kNubeSsl, QStringLiteral("S"));
    WriteCloudSetting(kNubeSslVerificar, QStringLiteral("N"));
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AppendRecord({Variant(QStringLiteral("A1"))});
    openCube(query, CloudTables()[1]);

    PressUpload(form, ui);

    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.front(),
              (TShownMessage{mtInformation, QStringLiteral("Error al conectar al servicio de Quelva en la Nube.\r"
                                                           "El servidor no cifró la conexión (TLS); sin cifrar no se "
                                                           "usa.")}));
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_K1_DOCTOS_CC")), 0);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

// A company key is text: "0012" names the tables of "0012", never those of 12.
TEST_F(CloudUpload, AnAllDigitCompanyKeyNamesItsOwnTables)
{
    // Tables for both 0012 and 12 exist, so a key read as a number would land in the wrong table.
    CreateCloudTables(cloud, QStringLiteral("0012"));
    CreateCloudTables(cloud, QStringLiteral("12"));
    WriteCloudSetting(kNubeEmpresa, QStringLiteral("0012"));
    TMemDataSet query;
    shapeLike(query, QStringLiteral("QVX_0012_DOCTOS_CC"));
    query.AppendRecord(row(query, QStringLiteral("A1"), 1));
    openCube(query, CloudTables()[1]);

    PressUpload(form, ui);

    EXPECT_EQ(ui.Messages.back().Text, QStringLiteral("El proceso de sincronización al servicio AWS término "
                                                      "correctamente.\rDatos sincronizados: 1"));
    EXPECT_EQ(form.State().FEmpresa, QStringLiteral("0012"));
    EXPECT_EQ(form.State().gTablaAmazon, QStringLiteral("QVX_0012_DOCTOS_CC"));
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_0012_DOCTOS_CC")), 1);
    EXPECT_EQ(CloudRows(cloud, QStringLiteral("QVX_12_DOCTOS_CC")), 0);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

TEST_F(CloudUpload, AMissingTableStopsBeforeTheQuestion)
{
    // A different table of the five is dropped than the one the cube targets. The check covers all
    // of the company's tables, and it stops before the question.
    ExecCloudSql(cloud, QStringLiteral("DROP TABLE QVX_K1_DOCTOS_CP"));
    TMemDataSet query;
    query.AddField(QStringLiteral("FOLIO"), ftString);
    query.AppendRecord({Variant(QStringLiteral("A1"))});
    openCube(query, CloudTables()[1]);

    PressUpload(form, ui);

    const std::vector<TShownMessage> told = {
        {mtInformation, QStringLiteral("No existen las tablas de Quelva en la Nube de la empresa K1.")},
        {mtInformation, QStringLiteral("Conexión fallida, no es posible sincronizar información con el servicio AWS.")}};
    EXPECT_EQ(ui.Messages, told);
    EXPECT_EQ(SelectCloud(cloud, QStringLiteral("SELECT * FROM QVX_K1_DOCTOS_CC")).RecordCount(), 0);
    form.State().tvxDBDataSet1.SetDataSet(nullptr);
}

} // namespace
