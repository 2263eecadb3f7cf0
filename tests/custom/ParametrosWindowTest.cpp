// The parameter dialog's window on the demo company, worked as users work it:
// what is typed or pasted into each line is what the query receives, and the
// rows are those isql-fb returns for the query with the value written in.
#include "custom/CubosPer.h"
#include "custom/ParameterTypes.h"
#include "custom/Parametros.h"

#include "app/AppServices.h"
#include "app/QtUiPort.h"
#include "app/QuelvaApplication.h"

#include "platform/firebird/FbDataSet.h"
#include "platform/sql/SqlParams.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Dialogs.h"

#include "AppTestSupport.h"
#include "DemoSignIn.h"
#include "MachineLocale.h"
#include "PinnedSeparators.h"
#include "TypedDates.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// The parameter dialog on a copy of the demo company, shown on the screen's
// port once SignIn() made it as after SYSDBA's login.
class CustomCubeParameterWindow : public ::testing::Test {
protected:
    // On the demo company as it is made, or made with another default character set.
    explicit CustomCubeParameterWindow(const QString &charset = QString()) : demo(false, charset) {}
    void SetUp() override { ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed"; }
    // The program holds the company open from here on: isql-fb cannot read it.
    void SignIn()
    {
        SignInOnTheDemoCompany(form, demo.Company());
        dialog = dynamic_cast<TfmParametros *>(form.Forms().FindForm(QStringLiteral("fmParametros")));
        ASSERT_TRUE(dialog);
    }
    // Shows the dialog for a Firebird query on the screen's port: `script`
    // works its window, and each message box it raises is answered, its text
    // kept in `boxes`.
    void ShowFor(const QString &sql, QStringList &boxes, const std::function<void(QDialog *)> &script)
    {
        SetModalHook([&](QDialog *d) -> int {
            if (auto *box = qobject_cast<QMessageBox *>(d)) {
                boxes << box->text();
                return QMessageBox::Ok;
            }
            d->show();
            QApplication::setActiveWindow(d);
            script(d);
            return d->result();
        });
        dialog->Memo1 = QStringList{sql};
        dialog->MOTOR = QStringLiteral("FB");
        dialog->ShowModal(screen);
        SetModalHook(nullptr);
    }
    // As a run from the list sets the query before the dialog shows: the
    // text, each parameter in the type of its letter, prepared.
    void SetQuery(const QString &sql)
    {
        TFbDataSet &query = form.State().dsDataset;
        query.SetSelectSQL(sql);
        TypeParametersByLetter(query.Params(), form.State().IBDatabase2.DefaultCharacterSet());
        query.Prepare();
    }

    TDemoCopy demo;
    TQtUiPort screen;
    TAppServices form{screen};
    TfmParametros *dialog = nullptr;
};

// The input lines of a dialog's window, in the order the dialog shows them.
QList<QWidget *> inputLines(QWidget *window)
{
    static const QStringList names{QStringLiteral("dbFecha"), QStringLiteral("dbNumeric"), QStringLiteral("dbString"),
                                   QStringLiteral("dbBoolean"), QStringLiteral("dbDinamico")};
    QList<QWidget *> lines;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (names.contains(w->objectName()))
            lines << w;
    return lines;
}

// Types (or pastes, with Ctrl+V) the keys into a line as a user does, come
// to it with Tab or Return: a date over its day, which Tab selects; a choice
// by its first letters.
void typeInto(QWidget *line, const QString &keys, bool pasted)
{
    line->setFocus(Qt::TabFocusReason);
    if (pasted)
        QGuiApplication::clipboard()->setText(keys);
    if (auto *date = dynamic_cast<TDateEdit *>(line)) {
        EXPECT_EQ(date->findChild<QLineEdit *>()->selectedText(), date->text().left(2)) << "Tab selects the day";
    }
    if (pasted) {
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    } else {
        // QTest types ASCII alone: a letter beyond it goes as its own key.
        for (QChar c : keys) {
            if (c.unicode() < 0x80)
                QTest::keyClick(line, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, line, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }
}

// Each line given its keys, one after the other, each ended with Return: it
// moves to the next line, and in the last it accepts the dialog.
void typeLines(QDialog *d, const std::vector<const char *> &keys, bool pasted)
{
    const QList<QWidget *> lines = inputLines(d);
    ASSERT_EQ(size_t(lines.size()), keys.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        typeInto(lines[i], QString::fromUtf8(keys[size_t(i)]), pasted);
        QTest::keyClick(lines[i], Qt::Key_Return);
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(lines[i + 1]->hasFocus()) << "Return moves on to the next line";
        }
    }
}

// The query with the value each line means written in place of its parameter.
QString written(const char *sql, const std::vector<const char *> &meant)
{
    QHash<QString, QString> byName;
    size_t next = 0;
    return SqlReplaceParams(QString::fromUtf8(sql), TSqlDialect::Firebird, [&](const QString &name, QStringView) {
        if (!byName.contains(name) && next < meant.size())
            byName.insert(name, QString::fromUtf8(meant[next++]));
        return byName.value(name);
    });
}

// A value of a result column as isql-fb shows it (IsqlRows).
QString asIsqlShowsIt(const TFbQuery &query, int column)
{
    const QVariant v = query.Value(column);
    if (!v.isValid())
        return QStringLiteral("<null>");
    switch (query.Column(column).FieldType) {
    case ftBCD:
        return FbScaledToString(v.toLongLong(), query.Column(column).Scale);
    case ftDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

// The values of the first column of every row of the query, run again.
QStringList rowsOf(TFbDataSet &query)
{
    QStringList rows;
    query.Close();
    for (query.Open(); !query.Eof(); query.Next())
        rows << asIsqlShowsIt(query.Query(), 0);
    query.Close();
    return rows;
}

QStringList sorted(QStringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The parameter dialog's window, as the user types: each whole date typed
// over the date a line shows is the parameter's value, however the digits
// typed over the old ones pass through texts that are no date; typing ends
// with Return in the first line, which moves on to the second, and Return
// in the last (the dialog's "Aceptar"), or with Tab and "Aceptar" itself. A
// text that is no date is said, naming its line, and keeps the dialog open.
TEST_F(CustomCubeParameterWindow, EachDateIsTakenAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const QString sql = QStringLiteral("SELECT V.FOLIO FROM DOCTOS_VE V WHERE V.FECHA BETWEEN :F_DESDE AND :F_HASTA");
    form.State().dsDataset.SetSelectSQL(sql);
    QStringList boxes;
    auto run = [&](const std::function<void(QDialog *, TDateEdit *, TDateEdit *)> &AScript) {
        ShowFor(sql, boxes, [&](QDialog *d) {
            const QList<TDateEdit *> lines = d->findChildren<TDateEdit *>(QStringLiteral("dbFecha"));
            EXPECT_EQ(lines.size(), 2);
            if (lines.size() == 2)
                AScript(d, lines[0], lines[1]);
        });
    };
    auto param = [&](const char *AName) {
        return form.State().dsDataset.Params().ByName(QString::fromLatin1(AName)).Value.toDate();
    };
    for (bool byReturn : {true, false})
        for (const TTypedDate &c : kTypedDates) {
            run([&](QDialog *d, TDateEdit *from, TDateEdit *to) {
                from->setDate(DateOfShown(c.shown));
                to->setDate(DateOfShown(c.shown));
                TypeOverWholeDate(from, c.typed);
                QTest::keyClick(from, byReturn ? Qt::Key_Return : Qt::Key_Tab);
                EXPECT_TRUE(d->isVisible()) << "the first line's key accepts nothing";
                EXPECT_TRUE(to->hasFocus());
                TypeOverWholeDate(to, c.typed);
                if (byReturn)
                    QTest::keyClick(to, Qt::Key_Return);
                else
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnAceptar")), Qt::LeftButton);
            });
            EXPECT_TRUE(dialog->EJECUTAR) << c.typed;
            EXPECT_EQ(param("F_DESDE"), c.expected) << c.shown << " <- " << c.typed;
            EXPECT_EQ(param("F_HASTA"), c.expected) << c.shown << " <- " << c.typed;
        }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();

    run([&](QDialog *d, TDateEdit *from, TDateEdit *to) {
        TypeOverWholeDate(from, "01/01/2025");
        QTest::keyClick(from, Qt::Key_Return);
        TypeOverWholeDate(to, "31/02/2025");
        QTest::keyClick(to, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        EXPECT_TRUE(to->hasFocus());
        TypeOverWholeDate(to, "28/02/2025");
        QTest::keyClick(to, Qt::Key_Return);
    });
    EXPECT_EQ(boxes, QStringList{QStringLiteral("«31/02/2025» no es una fecha válida en HASTA. Escriba el día, el mes "
                                                "y el año como dd/mm/aaaa.")});
    EXPECT_TRUE(dialog->EJECUTAR);
    EXPECT_EQ(param("F_DESDE"), QDate(2025, 1, 1));
    EXPECT_EQ(param("F_HASTA"), QDate(2025, 2, 28));
}

namespace {

// Keys typed (or pasted) into the lines of a dialog, and what isql-fb reads
// in each parameter's place for the same query; no value: the dialog is to
// refuse the keys, saying `refusal`.
struct TTypedValue {
    const char *sql;                 // the custom cube's query
    std::vector<const char *> keys;  // for each line, in the order shown
    std::vector<const char *> meant; // for each line, what isql-fb reads in its parameters' place
    const char *refusal = nullptr;
    bool pasted = false;
};

const char kImportes[] = "SELECT D.DOCTO_VE_DET_ID FROM DOCTOS_VE_DET D WHERE (D.PRECIO_TOTAL_NETO >= :N_MINIMO)";
const char kClientes[] = "SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.CLIENTE_ID <= :N_MAXIMO";
const char kArticulos[] = "SELECT A.ARTICULO_ID FROM ARTICULOS A WHERE A.PRECIO >= :N_PRECIO";
const char kDesde[] = "SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DIA";
const char kNoMinimo[] = "no es un número válido en MINIMO. Escríbalo como 1,000.50: «,» para los miles y «.» para "
                         "los decimales.";

const std::vector<TTypedValue> kTypedValues = {
    {kImportes, {"1,000.50"}, {"1000.50"}},
    {kImportes, {"1.000,50"}, {}, "«1.000,50» "},
    {kImportes, {"1 000"}, {}, "«1 000» "},
    {kImportes, {"-5"}, {"-5"}},
    {kImportes, {"1e3"}, {"1000"}},
    {kImportes, {""}, {}, "Escriba un número en MINIMO."},
    // Against an INTEGER and a NUMERIC(15,2) column, which Firebird would
    // round a bare parameter to.
    {kClientes, {"0.5"}, {"0.5"}},
    {kClientes, {"1.5"}, {"1.5"}},
    {kClientes, {"2.5"}, {"2.5"}},
    {kArticulos, {"10.384"}, {"10.384"}},
    {kClientes, {"1,000,000,000,000"}, {"1000000000000"}},
    {kClientes,
     {"1234567890123456789"},
     {},
     "«1234567890123456789» tiene demasiadas cifras para MAXIMO: escriba a lo sumo 18, contando los decimales."},
    // Pasted with a line break or a tab after it: a character the format does not hold.
    {kImportes, {"1,000.50\n"}, {}, "«1,000.50\n» ", true},
    {kImportes, {"1,000.50\t"}, {}, "«1,000.50\t» ", true},
    {kImportes, {"1,000.50\r"}, {}, "«1,000.50\r» ", true},
    // Names the driver takes as one: one line.
    {"SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.CLIENTE_ID >= :N_x AND C.CLIENTE_ID <= :N_X + 2", {"2"}, {"2"}},
    // Comments and literals hold no parameter; every one outside them is asked.
    {"/* Ventas del periodo */ SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DESDE AND "
     "D.FECHA <= :F_HASTA",
     {"01/01/2025", "31/01/2025"},
     {"DATE '2025-01-01'", "DATE '2025-01-31'"}},
    {"SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE '10:30' > '' AND D.FECHA >= :F_DIA /* :F_HASTA */",
     {"15/06/2025"},
     {"DATE '2025-06-15'"}},
    // Dates as users type and paste them.
    {kDesde, {"2025-03-14"}, {"DATE '2025-03-14'"}},
    {kDesde, {"2026-05-06"}, {"DATE '2026-05-06'"}},
    {kDesde, {"6/5/26"}, {"DATE '2026-05-06'"}},
    {kDesde, {"14.03.2025"}, {"DATE '2025-03-14'"}},
    {kDesde, {"14/03/2025"}, {"DATE '2025-03-14'"}, nullptr, true},
    {kDesde, {"2025-03-14"}, {"DATE '2025-03-14'"}, nullptr, true},
    {kDesde,
     {"2025-13-45"},
     {},
     "«2025-13-45» no es una fecha válida en DIA. Escriba el día, el mes y el año como dd/mm/aaaa."},
    // A double the engine writes as a text, and a text with a letter beyond ASCII.
    {"SELECT D.DOCTO_VE_DET_ID FROM DOCTOS_VE_DET D WHERE CAST(D.UNIDADES * 1e0 AS VARCHAR(40)) STARTING WITH "
     ":C_UNIDADES",
     {"1."},
     {"'1.'"}},
    {"SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.NOMBRE CONTAINING :C_PARTE", {"peñ"}, {"'peñ'"}},
};

// What the message box shows.
QString refusalOf(const TTypedValue &c)
{
    const QString said = QString::fromUtf8(c.refusal);
    // Texts that are no number are told with the format's example.
    return TQtUiPort::DisplayText(said.endsWith(QLatin1Char(' ')) ? said + QString::fromUtf8(kNoMinimo) : said);
}

} // namespace

// Each line as the user types or pastes into it, on a desktop in Mexico, in
// Spain and under the C locale: "Aceptar" (Return in the last line) hands the
// query each value as typed, in the type of its line, and the rows are those
// isql-fb returns with the value written into the query. A text that is no
// value of its line's type is refused, naming the line, and the dialog stays
// open until "Cancelar".
TEST_F(CustomCubeParameterWindow, EachValueIsTheOneWrittenIntoTheQueryInEveryLocale)
{
    const TPinnedSeparators mexican(u'.', u',');
    QStringList counts;
    for (const TTypedValue &c : kTypedValues)
        if (!c.refusal)
            counts << QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(written(c.sql, c.meant));
    const std::vector<qint64> expected = IsqlCounts(demo.Company(), counts);
    ASSERT_EQ(expected.size(), size_t(counts.size()));
    ASSERT_NO_FATAL_FAILURE(SignIn());

    TFbDataSet &query = form.State().dsDataset;
    for (const char *locale : {"es_MX.UTF-8", "es_ES.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        // As the program starts on such a desktop.
        const TMachineLocale desktop{QString::fromLatin1(locale)};
        ASSERT_TRUE(desktop.Valid()) << "localedef";
        TQuelvaApplication::UseProgramLocale();
        auto next = expected.begin();
        for (const TTypedValue &c : kTypedValues) {
            SCOPED_TRACE(c.sql);
            SCOPED_TRACE(c.keys.front());
            const QString sql = QString::fromUtf8(c.sql);
            SetQuery(sql);
            QStringList boxes;
            ShowFor(sql, boxes, [&](QDialog *d) {
                typeLines(d, c.keys, c.pasted);
                if (c.refusal) {
                    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
                }
            });
            if (c.refusal) {
                EXPECT_EQ(boxes, QStringList{refusalOf(c)});
                EXPECT_FALSE(dialog->EJECUTAR);
                continue;
            }
            const qint64 literalRows = *next++;
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(dialog->EJECUTAR);
            if (dialog->EJECUTAR) {
                EXPECT_EQ(rowsOf(query).size(), literalRows) << written(c.sql, c.meant).toStdString();
            }
        }
    }
}

// A line whose parameter the query does not hold (a text the dialog read
// otherwise than the query's) is said in Spanish, naming the line, and the
// run is cancelled: nothing typed mends it.
TEST_F(CustomCubeParameterWindow, ALineTheQueryDoesNotReceiveIsSaidAndCancels)
{
    ASSERT_NO_FATAL_FAILURE(SignIn());
    SetQuery(QStringLiteral("SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.CLIENTE_ID <= :N_X"));
    QStringList boxes;
    ShowFor(QStringLiteral("SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.CLIENTE_ID <= :N_Y"), boxes, [&](QDialog *d) {
        typeLines(d, {"3"}, false);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(boxes, QStringList{QStringLiteral("La consulta no recibe el valor de Y: no tiene el parámetro N_Y. "
                                                "Verifique su cubo, se cancela la operación.")});
    EXPECT_FALSE(dialog->EJECUTAR);
}

namespace {

// A parameter in a place of a select, with the keys typed into its lines and
// what isql-fb reads in their place; no value: the run is refused, saying
// `refusal`. Each query selects one column.
struct TParamPlace {
    const char *sql;
    std::vector<const char *> keys;
    std::vector<const char *> meant;
    const char *refusal = nullptr;
};

struct TLookupList;

// The custom cubes run from the list's window on the screen's port: the
// list, the parameter dialog, the question whether the open cube may close
// and the layout folder, each answered as a user does.
class CustomCubeRunWindow : public CustomCubeParameterWindow {
protected:
    using CustomCubeParameterWindow::CustomCubeParameterWindow;
    // Runs a cube of each list's query from the list, choosing the items the
    // list's `choices` names by keyboard (-1: none), with the program's
    // decimal point a "." and a ",": the list shows each value as the
    // program shows one of its column, and each choice gives the rows isql-fb
    // returns with its value written into the query (NULL for none).
    void ExpectEachChoiceAsWritten(const std::vector<TLookupList> &lists);
    // Adds the cubes to the company, keyed P1, P2..., in the program's own session.
    void AddCubes(const QStringList &queries)
    {
        TFbTransaction tr(&form.State().IBDatabase1);
        TFbQuery insert(&form.State().IBDatabase1, &tr);
        insert.SetSQL(QStringLiteral("INSERT INTO QVX_CUBOS (CUBO_ID, CLAVE, NOMBRE, CONSULTA, TIPO_CONN) "
                                     "VALUES (:ID, :CLAVE, :CLAVE, :CONSULTA, 'MSP')"));
        for (qsizetype i = 0; i < queries.size(); ++i) {
            insert.Params.ByName(QStringLiteral("ID")).SetAsInteger(int(9800 + i));
            insert.Params.ByName(QStringLiteral("CLAVE")).SetAsString(QStringLiteral("P%1").arg(i + 1));
            insert.Params.ByName(QStringLiteral("CONSULTA")).SetAsString(queries[i]);
            insert.ExecQuery();
        }
        tr.Commit();
    }
    // Runs the cube of the key from the list: `typing` works the parameter
    // dialog's window. Every message shown other than the question whether
    // the open cube may close is kept in `boxes`.
    void RunCube(const QString &clave, const std::function<void(QDialog *)> &typing, QStringList &boxes)
    {
        SetModalHook([&](QDialog *d) -> int {
            if (auto *box = qobject_cast<QMessageBox *>(d)) {
                if (box->text().startsWith(QStringLiteral("Actualmente tiene un Cubo Abierto"))) {
                    box->button(QMessageBox::Yes)->click();
                    return box->result();
                }
                boxes << box->text();
                return QMessageBox::Ok;
            }
            if (qobject_cast<QFileDialog *>(d))
                return QDialog::Rejected; // no layout
            d->show();
            QApplication::setActiveWindow(d);
            if (d->objectName() == QLatin1String("fmParametros")) {
                typing(d);
            } else if (d->objectName() == QLatin1String("fmCubosPer")) {
                auto *grid = d->findChild<QTableWidget *>(QStringLiteral("dbCubos"));
                for (int row = 0; row < grid->rowCount(); ++row)
                    if (grid->item(row, 0)->text() == clave)
                        grid->setCurrentCell(row, 0);
                EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), clave);
                d->findChild<QToolButton *>(QStringLiteral("tbAbrir"))->click();
                if (d->isVisible()) // the run did not end: the list is left
                    d->findChild<QToolButton *>(QStringLiteral("ToolButton1"))->click();
            }
            return d->result();
        });
        form.Commands().Click(QStringLiteral("ConsultaPersonalizada1Click"));
        SetModalHook(nullptr);
    }
    // Gives the cube of the key (AddCubes) the lookup list of its parameter.
    void AddLookup(const QString &clave, const QString &parametro, const QString &campo, const QString &consulta)
    {
        TFbTransaction tr(&form.State().IBDatabase1);
        TFbQuery insert(&form.State().IBDatabase1, &tr);
        insert.SetSQL(QStringLiteral("INSERT INTO QVX_CUBO_DET (CUBO_DET_ID, CUBO_ID, PARAMETRO, CAMPO, CONSULTA) "
                                     "SELECT 9900 + CUBO_ID, CUBO_ID, :PARAMETRO, :CAMPO, :CONSULTA FROM QVX_CUBOS "
                                     "WHERE CLAVE = :CLAVE"));
        insert.Params.ByName(QStringLiteral("PARAMETRO")).SetAsString(parametro);
        insert.Params.ByName(QStringLiteral("CAMPO")).SetAsString(campo);
        insert.Params.ByName(QStringLiteral("CONSULTA")).SetAsString(consulta);
        insert.Params.ByName(QStringLiteral("CLAVE")).SetAsString(clave);
        insert.ExecQuery();
        tr.Commit();
    }
    // Runs each query as a cube of its own from the list, its lines typed
    // with the place's keys: the rows are those isql-fb returns for the query
    // with the values written in, or the run is refused saying so.
    void ExpectEachPlaceAsWritten(const std::vector<TParamPlace> &places)
    {
        QStringList queries, selects;
        for (const TParamPlace &p : places) {
            queries << QString::fromUtf8(p.sql);
            if (!p.refusal)
                selects << written(p.sql, p.meant);
        }
        const std::vector<QStringList> expected = IsqlRows(demo.Company(), selects);
        ASSERT_EQ(expected.size(), size_t(selects.size()));
        ASSERT_NO_FATAL_FAILURE(SignIn());
        AddCubes(queries);

        auto next = expected.begin();
        for (size_t i = 0; i < places.size(); ++i) {
            const TParamPlace &p = places[i];
            SCOPED_TRACE(p.sql);
            QStringList boxes;
            RunCube(
                QStringLiteral("P%1").arg(i + 1), [&](QDialog *d) { typeLines(d, p.keys, false); }, boxes);
            if (p.refusal) {
                EXPECT_EQ(boxes, QStringList{QString::fromUtf8(p.refusal)});
                EXPECT_FALSE(form.State().tvCube1.Active());
                continue;
            }
            const QStringList &literalRows = *next++;
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(literalRows.isEmpty()) << "a place that shows something";
            EXPECT_TRUE(form.State().tvCube1.Active());
            if (!form.State().tvCube1.Active())
                continue;
            EXPECT_EQ(sorted(rowsOf(form.State().dsDataset)), sorted(literalRows));
        }
    }
};

const std::vector<TParamPlace> kParamPlaces = {
    // Places where nothing but the parameter's letter gives it a type.
    {"SELECT :N_X AS V FROM RDB$DATABASE", {"2.50"}, {"2.50"}},
    {"SELECT 'x' || :N_X AS V FROM RDB$DATABASE", {"7.25"}, {"7.25"}},
    {"SELECT :N_X * 2 AS V FROM CLIENTES C WHERE C.CLIENTE_ID <= 3", {"1.5"}, {"1.5"}},
    {"SELECT :N_X / 3 AS V FROM RDB$DATABASE", {"10"}, {"10"}},
    {"SELECT C.CLIENTE_ID / :N_X AS V FROM CLIENTES C", {"4"}, {"4"}},
    {"SELECT SUM(D.DOCTO_VE_DET_ID * :N_X) AS V FROM DOCTOS_VE_DET D", {"0.5"}, {"0.5"}},
    {"SELECT -:N_X AS V FROM RDB$DATABASE", {"3.25"}, {"3.25"}},
    {"SELECT 10 - :N_X AS V FROM RDB$DATABASE", {"4"}, {"4"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE C.CLIENTE_ID <= 2 UNION SELECT :N_X FROM RDB$DATABASE",
     {"100"},
     {"100"}},
    {"SELECT C.CLIENTE_ID / :N_X AS V FROM CLIENTES C GROUP BY 1", {"10"}, {"10"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY :N_X", {"1"}, {"1"}},
    {"SELECT SUBSTRING(C.NOMBRE FROM :N_DESDE) AS V FROM CLIENTES C", {"3"}, {"3"}},
    {"SELECT SUBSTRING(C.NOMBRE FROM 1 FOR :N_LARGO) AS V FROM CLIENTES C", {"4"}, {"4"}},
    {"SELECT D.FECHA + :N_DIAS AS V FROM DOCTOS_VE D WHERE D.DOCTO_VE_ID <= 5", {"30"}, {"30"}},
    {"SELECT D.DOCTO_VE_ID AS V FROM DOCTOS_VE D WHERE D.CLIENTE_ID IN (SELECT C.CLIENTE_ID + :N_X FROM CLIENTES C "
     "WHERE C.CLIENTE_ID <= 2)",
     {"1"},
     {"1"}},
    {"SELECT :F_DIA AS V FROM RDB$DATABASE", {"14/03/2025"}, {"DATE '2025-03-14'"}},
    {"SELECT :C_X || C.NOMBRE AS V FROM CLIENTES C", {"Sr. "}, {"'Sr. '"}},
    {"SELECT ROUND(A.PRECIO * :N_X, 1) AS V FROM ARTICULOS A", {"1.15"}, {"1.15"}},
    // Places where the server types a bare parameter from what it meets.
    {"SELECT FIRST :N_CUANTOS C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY C.CLIENTE_ID", {"3"}, {"3"}},
    {"SELECT SKIP :N_SALTO C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY C.CLIENTE_ID", {"60"}, {"60"}},
    {"SELECT FIRST :N_CUANTOS SKIP :N_SALTO C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY 1", {"2", "5"}, {"2", "5"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY 1 ROWS :N_DESDE TO :N_HASTA", {"2", "4"}, {"2", "4"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C ORDER BY 1 OFFSET :N_SALTO ROWS FETCH NEXT :N_CUANTOS ROWS ONLY",
     {"3", "2"},
     {"3", "2"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE C.CLIENTE_ID IN (:N_A, :N_B)", {"1", "3"}, {"1", "3"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE C.CLIENTE_ID NOT IN (:N_A)", {"1"}, {"1"}},
    {"SELECT A.ARTICULO_ID AS V FROM ARTICULOS A WHERE A.PRECIO BETWEEN :N_MIN AND :N_MAX",
     {"100.5", "500"},
     {"100.5", "500"}},
    {"SELECT D.FOLIO AS V FROM DOCTOS_VE D WHERE D.FECHA BETWEEN :F_DESDE AND :F_HASTA",
     {"01/03/2025", "15/03/2025"},
     {"DATE '2025-03-01'", "DATE '2025-03-15'"}},
    {"SELECT CASE WHEN C.CLIENTE_ID > :N_CORTE THEN 'alto' ELSE 'bajo' END AS V FROM CLIENTES C", {"5"}, {"5"}},
    {"SELECT CASE WHEN C.CLIENTE_ID > 5 THEN :C_SI ELSE C.NOMBRE END AS V FROM CLIENTES C", {"grande"}, {"'grande'"}},
    {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE LIKE :C_PATRON", {"%Pe_asco%"}, {"'%Pe_asco%'"}},
    {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE STARTING WITH :C_INICIO", {"Distri"}, {"'Distri'"}},
    {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE CONTAINING :C_PARTE", {"ÑAS"}, {"'ÑAS'"}},
    {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE = :C_NOMBRE", {"Comercial Cañón"}, {"'Comercial Cañón'"}},
    {"SELECT (SELECT COUNT(*) FROM DOCTOS_VE D WHERE D.CLIENTE_ID = C.CLIENTE_ID AND D.FECHA >= :F_DESDE) AS V "
     "FROM CLIENTES C",
     {"01/06/2026"},
     {"DATE '2026-06-01'"}},
    {"SELECT T.V FROM (SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE C.CLIENTE_ID > :N_X) T", {"60"}, {"60"}},
    {"WITH T AS (SELECT D.CLIENTE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DESDE) SELECT COUNT(*) AS V FROM T",
     {"01/01/2026"},
     {"DATE '2026-01-01'"}},
    {"SELECT D.CLIENTE_ID AS V FROM DOCTOS_VE D GROUP BY D.CLIENTE_ID HAVING COUNT(*) > :N_MINIMO", {"20"}, {"20"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE C.CLIENTE_ID >= :N_X AND C.CLIENTE_ID < :N_X + 3", {"7"}, {"7"}},
    {"SELECT D.FOLIO AS V FROM DOCTOS_VE D JOIN CLIENTES C ON C.CLIENTE_ID = D.CLIENTE_ID AND C.CLIENTE_ID = "
     ":N_CLIENTE",
     {"4"},
     {"4"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE EXISTS (SELECT 1 FROM DOCTOS_VE D WHERE D.CLIENTE_ID = "
     "C.CLIENTE_ID AND D.FECHA > :F_DESDE)",
     {"01/12/2026"},
     {"DATE '2026-12-01'"}},
    {"SELECT IIF(C.CLIENTE_ID > :N_X, 'si', 'no') AS V FROM CLIENTES C", {"30"}, {"30"}},
    {"SELECT COALESCE(C.ZONA_CLIENTE_ID, :N_X) AS V FROM CLIENTES C", {"9"}, {"9"}},
    {"SELECT DATEADD(:N_X DAY TO D.FECHA) AS V FROM DOCTOS_VE D WHERE D.DOCTO_VE_ID <= 5", {"10"}, {"10"}},
    {"SELECT DATEDIFF(DAY FROM :F_DESDE TO D.FECHA) AS V FROM DOCTOS_VE D WHERE D.DOCTO_VE_ID <= 5",
     {"01/01/2025"},
     {"DATE '2025-01-01'"}},
    {"SELECT POSITION(:C_X IN C.NOMBRE) AS V FROM CLIENTES C", {"a"}, {"'a'"}},
    {"SELECT C.CLIENTE_ID AS V FROM CLIENTES C WHERE :S_TODOS = 'S' OR C.CLIENTE_ID < 3", {"No"}, {"'N'"}},
    // Values the server refuses, told in Spanish naming their lines.
    {"SELECT FIRST :N_CUANTOS C.CLIENTE_ID AS V FROM CLIENTES C",
     {"-1"},
     {},
     "La consulta cuenta filas (FIRST, SKIP, ROWS) con «-1» en CUANTOS: escriba un número entero de 0 en adelante."},
    {"SELECT SUM(C.CLIENTE_ID * :N_FACTOR) AS V FROM CLIENTES C",
     {"999,999,999,999,999,999"},
     {},
     "Con «999,999,999,999,999,999» en FACTOR un cálculo de la consulta sale del rango de números de la base de "
     "datos: escriba un valor menor."},
};

} // namespace

// A parameter in every place a select may hold one, through the list's run
// and the parameter dialog's window: the text is checked before the dialog
// with each parameter in the type of its letter, and the run gives the rows
// isql-fb returns with the values written into the query. A value the
// server refuses to run with is told in Spanish, naming its line.
TEST_F(CustomCubeRunWindow, EveryPlaceOfAParameterRunsAsWithTheValueWritten)
{
    const TPinnedSeparators mexican(u'.', u',');
    ExpectEachPlaceAsWritten(kParamPlaces);
}

namespace {

// A lookup list over a column of one type, and how a value of it that
// isql-fb shows is written into a query (`%1` the value) and shown by the
// list.
struct TLookupList {
    const char *campo;   // the list's column
    const char *lookup;  // the list's query
    const char *sql;     // the cube's query, which compares the column with :D_VALOR
    const char *literal; // the value isql-fb shows, as the query writes it
    QString (*shown)(const QString &AIsqlValue);
    std::vector<int> (*choices)(qsizetype ACount); // the items chosen of a list of so many
    const char *isqlLookup = nullptr; // what isql-fb reads the values to write with; the list's query when none
};

QString withDecimalPoint(const QString &AText)
{
    return QString(AText).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}
QString numericShown(const QString &AIsqlValue)
{
    return withDecimalPoint(AIsqlValue);
}
QString doubleShown(const QString &AIsqlValue)
{
    return withDecimalPoint(QString::number(AIsqlValue.toDouble(), 'g', 15));
}
QString dateShown(const QString &AIsqlValue)
{
    return QDate::fromString(AIsqlValue, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}
// "06:47:20.3210" as "06:47:20.321", "06:47:20.3215" as it is, "06:47:20.0000" as "06:47:20".
QString timeShown(const QString &AIsqlValue)
{
    QString time = AIsqlValue;
    while (time.endsWith(QLatin1Char('0')) && time.size() > 12)
        time.chop(1);
    if (time.endsWith(QStringLiteral(".000")))
        time.chop(4);
    return time;
}
// "2026-12-17 06:47:20.3210" as "17/12/2026 06:47:20.321"; no decimals when they are 0.
QString stampShown(const QString &AIsqlValue)
{
    return dateShown(AIsqlValue.left(10)) + QLatin1Char(' ') + timeShown(AIsqlValue.mid(11));
}
// "TRUE" as "true"; "NULL" as an empty item.
QString booleanShown(const QString &AIsqlValue)
{
    return AIsqlValue == QLatin1String("NULL") ? QString() : AIsqlValue.toLower();
}

// The first, a middle and the last item of a list of `count`.
std::vector<int> picks(qsizetype count)
{
    std::vector<int> at{0, int(count / 2), int(count - 1)};
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}
// Each item of a list of `count`.
std::vector<int> everyItem(qsizetype count)
{
    std::vector<int> at(size_t(count), 0);
    std::iota(at.begin(), at.end(), 0);
    return at;
}
// Each item, and none.
std::vector<int> everyItemAndNone(qsizetype count)
{
    std::vector<int> at = everyItem(count);
    at.push_back(-1);
    return at;
}

// Columns of the demo: NUMERIC(15,2), NUMERIC(18,4), DOUBLE PRECISION, DATE
// and TIMESTAMP (the time each version of the database was stamped).
const std::vector<TLookupList> kLookupLists = {
    {"PRECIO", "SELECT DISTINCT A.PRECIO FROM ARTICULOS A ORDER BY 1",
     "SELECT A.ARTICULO_ID AS V FROM ARTICULOS A WHERE A.PRECIO = :D_VALOR", "%1", numericShown, picks},
    {"COSTO3", "SELECT DISTINCT CAST(A.COSTO / 3.000 AS NUMERIC(18,4)) AS COSTO3 FROM ARTICULOS A ORDER BY 1",
     "SELECT A.ARTICULO_ID AS V FROM ARTICULOS A WHERE CAST(A.COSTO / 3.000 AS NUMERIC(18,4)) = :D_VALOR", "%1",
     numericShown, picks},
    {"PRECIO_D", "SELECT DISTINCT CAST(A.PRECIO AS DOUBLE PRECISION) AS PRECIO_D FROM ARTICULOS A ORDER BY 1",
     "SELECT A.ARTICULO_ID AS V FROM ARTICULOS A WHERE CAST(A.PRECIO AS DOUBLE PRECISION) = :D_VALOR", "%1",
     doubleShown, picks},
    {"FECHA", "SELECT FIRST 40 DISTINCT D.FECHA FROM DOCTOS_VE D ORDER BY 1 DESC",
     "SELECT D.FOLIO AS V FROM DOCTOS_VE D WHERE D.FECHA = :D_VALOR", "DATE '%1'", dateShown, picks},
    {"FECHA_HORA", "SELECT FECHA_HORA FROM VERSIONES_DB ORDER BY 1",
     "SELECT V.VERSION_DB AS V FROM VERSIONES_DB V WHERE V.FECHA_HORA = :D_VALOR", "TIMESTAMP '%1'", stampShown, picks},
};

} // namespace

void CustomCubeRunWindow::ExpectEachChoiceAsWritten(const std::vector<TLookupList> &lists)
{
    QStringList lookups;
    for (const TLookupList &l : lists)
        lookups << QString::fromUtf8(l.isqlLookup ? l.isqlLookup : l.lookup);
    const std::vector<QStringList> values = IsqlRows(demo.Company(), lookups);
    ASSERT_EQ(values.size(), lists.size());
    QStringList selects;
    for (size_t l = 0; l < values.size(); ++l) {
        ASSERT_GE(values[l].size(), 2) << lists[l].lookup;
        for (int i : lists[l].choices(values[l].size())) {
            const QString value =
                i < 0 ? QStringLiteral("NULL") : QString::fromLatin1(lists[l].literal).arg(values[l][i]);
            selects << QString::fromUtf8(lists[l].sql).replace(QStringLiteral(":D_VALOR"), value);
        }
    }
    const std::vector<QStringList> expected = IsqlRows(demo.Company(), selects);
    ASSERT_EQ(expected.size(), size_t(selects.size()));
    ASSERT_NO_FATAL_FAILURE(SignIn());
    QStringList queries;
    for (const TLookupList &l : lists)
        queries << QString::fromUtf8(l.sql);
    AddCubes(queries);
    for (size_t l = 0; l < lists.size(); ++l)
        AddLookup(QStringLiteral("P%1").arg(l + 1), QStringLiteral("D_VALOR"), QString::fromLatin1(lists[l].campo),
                  QString::fromUtf8(lists[l].lookup));

    for (const QChar point : {u'.', u','}) {
        const TPinnedSeparators separators(point, point == u'.' ? u',' : u'.');
        auto next = expected.begin();
        for (size_t l = 0; l < lists.size(); ++l) {
            const TLookupList &list = lists[l];
            SCOPED_TRACE(list.lookup);
            QStringList shown;
            for (const QString &value : values[l])
                shown << list.shown(value);
            for (int pick : list.choices(values[l].size())) {
                QStringList boxes, offered;
                QString chosen;
                RunCube(
                    QStringLiteral("P%1").arg(l + 1),
                    [&](QDialog *d) {
                        auto *combo = d->findChild<QComboBox *>(QStringLiteral("dbDinamico"));
                        ASSERT_TRUE(combo);
                        for (int i = 0; i < combo->count(); ++i)
                            offered << combo->itemText(i);
                        combo->setFocus(Qt::TabFocusReason);
                        for (int i = 0; i <= pick; ++i)
                            QTest::keyClick(combo, Qt::Key_Down);
                        chosen = combo->currentText();
                        QTest::keyClick(combo, Qt::Key_Return);
                    },
                    boxes);
                const QStringList &literalRows = *next++;
                EXPECT_EQ(offered, shown);
                EXPECT_EQ(chosen, shown.value(pick));
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
                EXPECT_FALSE(literalRows.isEmpty()) << "each value of the list finds its rows";
                ASSERT_TRUE(form.State().tvCube1.Active());
                EXPECT_EQ(sorted(rowsOf(form.State().dsDataset)), sorted(literalRows)) << chosen.toStdString();
            }
        }
    }
}

// A lookup list over a number, a date or a time stamp, through the list's
// run and the parameter dialog's window, with the program's decimal point
// a "." and a ",": the list shows each value as the program shows one of
// its column (its decimals, dd/mm/yyyy, the time to the millisecond), and
// the item chosen gives the rows isql-fb returns with that value written
// into the query.
TEST_F(CustomCubeRunWindow, ALookupShowsAndSendsEachValueAsItsColumnHoldsIt)
{
    ExpectEachChoiceAsWritten(kLookupLists);
}

// Times and time stamps to the 1/10,000 of a second Firebird keeps, in a
// table of their own on the demo company, and a BOOLEAN: each item shows
// the fourth decimal where its value has one, and, chosen, finds its own
// row, as isql-fb finds it with the value written into the query; a BOOLEAN
// left on its empty item runs as null.
TEST_F(CustomCubeRunWindow, ALookupKeepsTheServersTimesAndRunsAnEmptyBooleanAsNull)
{
    ExecSql(demo.Company(), QStringLiteral("CREATE TABLE QV_MARCAS (ID INTEGER, HORA TIME, MOMENTO TIMESTAMP, "
                                           "ACTIVO BOOLEAN)"));
    const char *const rows[] = {
        "1, '12:34:56.7891', '2024-02-29 12:34:56.7891', TRUE",
        "2, '12:34:56.7890', '2024-02-29 12:34:56.7890', FALSE",
        "3, '12:34:56.7895', '2024-02-29 12:34:56.7895', NULL",
        "4, '06:47:20.3215', '2026-12-17 06:47:20.3215', TRUE",
        "5, '06:47:20.0001', '2026-12-17 06:47:20.0001', FALSE",
        "6, '06:47:20', '2026-12-17 06:47:20', TRUE",
    };
    for (const char *row : rows)
        ExecSql(demo.Company(), QStringLiteral("INSERT INTO QV_MARCAS VALUES (%1)").arg(QLatin1String(row)));
    ExpectEachChoiceAsWritten({
        {"MOMENTO", "SELECT M.MOMENTO FROM QV_MARCAS M ORDER BY M.ID",
         "SELECT M.ID AS V FROM QV_MARCAS M WHERE M.MOMENTO = :D_VALOR", "TIMESTAMP '%1'", stampShown, everyItem},
        {"HORA", "SELECT M.HORA FROM QV_MARCAS M ORDER BY M.ID",
         "SELECT M.ID AS V FROM QV_MARCAS M WHERE M.HORA = :D_VALOR", "TIME '%1'", timeShown, everyItem},
        {"ACTIVO", "SELECT M.ACTIVO FROM QV_MARCAS M ORDER BY M.ID",
         "SELECT M.ID AS V FROM QV_MARCAS M WHERE M.ACTIVO IS NOT DISTINCT FROM :D_VALOR", "%1", booleanShown,
         everyItemAndNone, "SELECT COALESCE(CAST(M.ACTIVO AS VARCHAR(5)), 'NULL') FROM QV_MARCAS M ORDER BY M.ID"},
    });
}

namespace {

// The demo company made as Firebird makes a database when no character set
// is named: DEFAULT CHARACTER SET NONE, whose texts the server counts in bytes.
class CustomCubeOnCharsetNone : public CustomCubeRunWindow {
protected:
    CustomCubeOnCharsetNone() : CustomCubeRunWindow(QStringLiteral("NONE")) {}
};

} // namespace

// Texts with accents typed into the text lines of cubes on a company without
// a character set: each reaches the server whole and finds the rows isql-fb
// finds with the same text written into the query.
TEST_F(CustomCubeOnCharsetNone, TypedTextsFindWhatIsqlFinds)
{
    const TPinnedSeparators mexican(u'.', u',');
    ExpectEachPlaceAsWritten({
        {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE CONTAINING :C_PARTE", {"Peña"}, {"'Peña'"}},
        {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE = :C_NOMBRE", {"Comercial Cañón"}, {"'Comercial Cañón'"}},
        {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE STARTING WITH :C_INICIO",
         {"Abarrotes Río"},
         {"'Abarrotes Río'"}},
        {"SELECT V.NOMBRE AS V FROM VENDEDORES V WHERE V.NOMBRE LIKE :C_PATRON", {"%Núñez"}, {"'%Núñez'"}},
        {"SELECT :C_X || C.NOMBRE AS V FROM CLIENTES C WHERE C.CLIENTE_ID < 4", {"Señor "}, {"'Señor '"}},
        {"SELECT C.NOMBRE AS V FROM CLIENTES C WHERE C.NOMBRE = :C_NOMBRE AND C.CLIENTE_ID > :N_DESDE",
         {"Distribuidora Cañón", "1"},
         {"'Distribuidora Cañón'", "1"}},
    });
}

// Texts of a company without a character set as Windows clients write them
// (Windows-1252 bytes) and as others do (UTF-8), in a VARCHAR and a CHAR of a
// table of their own: the list shows each text as it reads, and each item,
// chosen, finds its own row, as isql-fb finds it with the server's own bytes
// written into the query.
TEST_F(CustomCubeOnCharsetNone, ALookupSendsBackTheServersOwnBytes)
{
    ExecSql(demo.Company(), QStringLiteral("CREATE TABLE QV_TEXTOS (ID INTEGER, NOMBRE VARCHAR(20), CLAVE CHAR(10))"));
    const char *const rows[] = {
        "1, x'5065F1612043502080', x'5065F161'",         // "Peña CP €", "Peña" in Windows-1252
        "2, x'5065C3B16120435020E282AC', x'5065C3B161'", // the same in UTF-8
        "3, x'436166E920937894', x'41F16F'",             // "Café “x”", "Año" in Windows-1252
        "4, 'Norte', 'N1'",
    };
    for (const char *row : rows)
        ExecSql(demo.Company(), QStringLiteral("INSERT INTO QV_TEXTOS VALUES (%1)").arg(QLatin1String(row)));
    // How the list shows each text, by the bytes isql-fb shows of it.
    static const auto textShown = [](const QString &AHex) {
        static const QHash<QString, QString> kShown = {
            {QStringLiteral("5065F1612043502080"), QStringLiteral("Peña CP €")},
            {QStringLiteral("5065C3B16120435020E282AC"), QStringLiteral("Peña CP €")},
            {QStringLiteral("436166E920937894"), QStringLiteral("Café “x”")},
            {QStringLiteral("4E6F727465"), QStringLiteral("Norte")},
            {QStringLiteral("5065F161202020202020"), QStringLiteral("Peña")},
            {QStringLiteral("5065C3B1612020202020"), QStringLiteral("Peña")},
            {QStringLiteral("41F16F20202020202020"), QStringLiteral("Año")},
            {QStringLiteral("4E312020202020202020"), QStringLiteral("N1")},
        };
        return kShown.value(AHex, AHex);
    };
    ExpectEachChoiceAsWritten({
        {"NOMBRE", "SELECT T.NOMBRE FROM QV_TEXTOS T ORDER BY T.ID",
         "SELECT T.ID AS V FROM QV_TEXTOS T WHERE T.NOMBRE = :D_VALOR", "CAST(x'%1' AS VARCHAR(20) CHARACTER SET NONE)",
         textShown, everyItem,
         "SELECT CAST(T.NOMBRE AS VARCHAR(20) CHARACTER SET OCTETS) FROM QV_TEXTOS T ORDER BY T.ID"},
        {"CLAVE", "SELECT T.CLAVE FROM QV_TEXTOS T ORDER BY T.ID",
         "SELECT T.ID AS V FROM QV_TEXTOS T WHERE T.CLAVE = :D_VALOR", "CAST(x'%1' AS CHAR(10) CHARACTER SET NONE)",
         textShown, everyItem,
         "SELECT CAST(T.CLAVE AS VARCHAR(10) CHARACTER SET OCTETS) FROM QV_TEXTOS T ORDER BY T.ID"},
    });
}

namespace {

// What a date line makes of a text, typed key by key over the day that Tab
// selects or pasted over it: the date, or none (the text is refused).
const std::pair<const char *, QDate> kDateLineTexts[] = {
    {"6.5.12", QDate(2012, 5, 6)},   {"14.03.2025", QDate(2025, 3, 14)},
    {"6-5-2012", QDate(2012, 5, 6)}, {"1/2/49", QDate(2049, 2, 1)},
    {"01012025", QDate(2025, 1, 1)}, {"2025-03-14", QDate(2025, 3, 14)},
    {"06/05/2012 10:30", QDate()},   {"2012-05-06 10:30", QDate()},
    {"31/02/2025", QDate()},         {"hola", QDate()},
    {"6.5.2012/7", QDate()},         {"0601201", QDate()},
};

} // namespace

// A date line takes a date typed exactly as it takes the same text pasted:
// the date, which gives the rows isql-fb counts with it written into the
// query; or a refusal that quotes the text as the user typed it, naming the
// line, with the dialog left open.
TEST_F(CustomCubeParameterWindow, ADateLineTakesWhatIsTypedAsWhatIsPasted)
{
    const char *sql = "SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DIA";
    QStringList counts;
    for (const auto &[text, date] : kDateLineTexts)
        if (date.isValid())
            counts << QStringLiteral("SELECT COUNT(*) FROM (%1)")
                          .arg(QString::fromUtf8(sql).replace(
                              QStringLiteral(":F_DIA"), QStringLiteral("DATE '%1'").arg(date.toString(Qt::ISODate))));
    const std::vector<qint64> expected = IsqlCounts(demo.Company(), counts);
    ASSERT_EQ(expected.size(), size_t(counts.size()));
    ASSERT_NO_FATAL_FAILURE(SignIn());

    auto next = expected.begin();
    for (const auto &[text, date] : kDateLineTexts) {
        SCOPED_TRACE(text);
        const qint64 literalRows = date.isValid() ? *next++ : -1;
        for (bool pasted : {false, true}) {
            SCOPED_TRACE(pasted ? "pasted" : "typed");
            SetQuery(QString::fromUtf8(sql));
            QStringList boxes;
            ShowFor(QString::fromUtf8(sql), boxes, [&](QDialog *d) {
                typeLines(d, {text}, pasted);
                if (!date.isValid()) {
                    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
                }
            });
            if (!date.isValid()) {
                EXPECT_EQ(boxes, QStringList{TQtUiPort::DisplayText(
                                     QStringLiteral("«%1» no es una fecha válida en DIA. Escriba el día, el mes y el "
                                                    "año como dd/mm/aaaa.")
                                         .arg(QString::fromUtf8(text)))});
                EXPECT_FALSE(dialog->EJECUTAR);
                continue;
            }
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(dialog->EJECUTAR);
            EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("F_DIA")).Value.toDate(), date);
            EXPECT_EQ(rowsOf(form.State().dsDataset).size(), literalRows);
        }
    }
}

// A date line corrected with the keys people use (Backspace, Delete, Home,
// End, the arrows, a selection) after a date typed or pasted gives the query
// the date it shows when "Aceptar" is pressed, which finds the rows isql-fb
// counts with that date written into the query; a text that is no date is
// refused, quoting what the line shows, and the dialog stays open.
TEST_F(CustomCubeParameterWindow, ACorrectedDateLineGivesTheDateItShows)
{
    const char *sql = "SELECT D.DOCTO_VE_ID FROM DOCTOS_VE D WHERE D.FECHA >= :F_DIA";
    QStringList counts;
    for (const TCorrectedDate &c : kCorrectedDates)
        if (c.given.isValid())
            counts << QStringLiteral("SELECT COUNT(*) FROM (%1)")
                          .arg(QString::fromUtf8(sql).replace(
                              QStringLiteral(":F_DIA"),
                              QStringLiteral("DATE '%1'").arg(c.given.toString(Qt::ISODate))));
    const std::vector<qint64> expected = IsqlCounts(demo.Company(), counts);
    ASSERT_EQ(expected.size(), size_t(counts.size()));
    ASSERT_NO_FATAL_FAILURE(SignIn());

    auto next = expected.begin();
    for (const TCorrectedDate &c : kCorrectedDates) {
        SCOPED_TRACE(std::string(c.entered) + ", " + c.keys);
        const qint64 literalRows = c.given.isValid() ? *next++ : -1;
        for (bool pasted : {false, true}) {
            SCOPED_TRACE(pasted ? "pasted" : "typed");
            SetQuery(QString::fromUtf8(sql));
            QStringList boxes;
            ShowFor(QString::fromUtf8(sql), boxes, [&](QDialog *d) {
                auto *line = d->findChild<TDateEdit *>(QStringLiteral("dbFecha"));
                ASSERT_TRUE(line);
                line->setDate(kCorrectedFrom);
                typeInto(line, QString::fromUtf8(c.entered), pasted);
                PressKeys(line, QString::fromUtf8(c.keys));
                EXPECT_EQ(line->text(), QString::fromUtf8(c.shown));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnAceptar")), Qt::LeftButton);
                if (!c.given.isValid()) {
                    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
                    EXPECT_EQ(line->text(), QString::fromUtf8(c.shown)) << "kept as shown";
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnCancelar")), Qt::LeftButton);
                }
            });
            if (!c.given.isValid()) {
                EXPECT_EQ(boxes, QStringList{TQtUiPort::DisplayText(
                                     QStringLiteral("«%1» no es una fecha válida en DIA. Escriba el día, el mes y el "
                                                    "año como dd/mm/aaaa.")
                                         .arg(QString::fromUtf8(c.shown)))});
                EXPECT_FALSE(dialog->EJECUTAR);
                continue;
            }
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(dialog->EJECUTAR);
            EXPECT_EQ(form.State().dsDataset.Params().ByName(QStringLiteral("F_DIA")).Value.toDate(), c.given);
            EXPECT_EQ(rowsOf(form.State().dsDataset).size(), literalRows);
        }
    }
}
