// The custom-cube designer's window on the demo company, worked as a user
// works it: the lookup rows typed key by key into the grid with Tab between
// the cells, "Guardar" clicked with or without a Tab after the last one.
// Every row the grid shows is stored as typed, and the cube then runs from
// the list with each of its lookup lists offered.
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/QtUiPort.h"

#include "platform/widgets/Dialogs.h"

#include "AppTestSupport.h"
#include "DemoSignIn.h"
#include "PinnedSeparators.h"
#include "ScriptedUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A lookup row as typed into the grid's three cells, and where the cube's
// query compares its parameter.
struct TLookupRow {
    const char *parametro, *campo, *consulta;
    const char *condition;
};

const TLookupRow kPrecio{"D_PRECIO", "PRECIO", "SELECT DISTINCT PRECIO FROM ARTICULOS", "A.PRECIO = :D_PRECIO"};
const TLookupRow kFecha{"D_FECHA", "FECHA", "SELECT DISTINCT FECHA FROM DOCTOS_VE", "D.FECHA = :D_FECHA"};
const TLookupRow kCliente{"D_CLIENTE", "NOMBRE", "SELECT NOMBRE FROM CLIENTES ORDER BY NOMBRE",
                          "C.NOMBRE = :D_CLIENTE"};

// The demo's sales lines found by any of the values chosen in the lists.
QString cubeSql(const std::vector<TLookupRow> &rows)
{
    QString sql = QStringLiteral("SELECT D.FOLIO, A.NOMBRE FROM DOCTOS_VE D "
                                 "JOIN DOCTOS_VE_DET T ON T.DOCTO_VE_ID = D.DOCTO_VE_ID "
                                 "JOIN ARTICULOS A ON A.ARTICULO_ID = T.ARTICULO_ID "
                                 "JOIN CLIENTES C ON C.CLIENTE_ID = D.CLIENTE_ID WHERE 1 = 0");
    for (const TLookupRow &row : rows)
        sql += QStringLiteral(" OR ") + QString::fromLatin1(row.condition);
    return sql;
}

// A row as QVX_CUBO_DET holds it, read back below.
QString stored(const TLookupRow &row)
{
    return QStringLiteral("%1|%2|%3")
        .arg(QString::fromLatin1(row.parametro), QString::fromLatin1(row.campo), QString::fromLatin1(row.consulta));
}

// The keys of a text, each to the widget that has the focus when it comes:
// the grid opens a cell's editor on the first one.
void typeKeys(const QString &text)
{
    for (QChar c : text) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, c.toLatin1());
    }
}

// Types the rows into the grid from its blank row on, Tab after each cell
// but, unless `lastTab`, the very last one.
void typeRows(QTableWidget *grid, const std::vector<TLookupRow> &rows, bool lastTab)
{
    const int first = grid->rowCount() - 1;
    grid->setFocus();
    grid->setCurrentCell(first, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = first + int(r);
        const QStringList cells{QString::fromLatin1(rows[r].parametro), QString::fromLatin1(rows[r].campo),
                                QString::fromLatin1(rows[r].consulta)};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(grid->currentRow(), row);
            EXPECT_EQ(grid->currentColumn(), c);
            ASSERT_NO_FATAL_FAILURE(typeKeys(cells[c]));
            if (r + 1 == rows.size() && c == 2 && !lastTab)
                break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(grid->item(row, c)->text(), cells[c]) << "the cell left shows what was typed";
        }
    }
}

// The key, the name ("Cubo " and the key) and the query of a new cube, typed.
void typeHeader(QDialog *d, const QString &clave, const QString &sql)
{
    auto *key = d->findChild<QLineEdit *>(QStringLiteral("dbClave"));
    auto *name = d->findChild<QLineEdit *>(QStringLiteral("dbDesc"));
    auto *memo = d->findChild<QPlainTextEdit *>(QStringLiteral("dbConsulta"));
    ASSERT_TRUE(key && name && memo);
    key->setFocus();
    QTest::keyClicks(key, clave);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Cubo ") + clave);
    memo->setFocus();
    QTest::keyClicks(memo, sql);
}

// The window as it stands, for people to look at.
void snapshot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
    window->grab().save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/%1.png").arg(name));
}

void press(QDialog *d, const char *button)
{
    auto *b = d->findChild<QToolButton *>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The designer, the list and the parameter dialog on the screen's port of
// the program signed in on a copy of the demo company.
class CubeDesignerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.Valid()) << "demo/make-demo failed";
        SignInOnTheDemoCompany(form, demo.Company());
    }
    void TearDown() override { SetModalHook(nullptr); }

    // Runs a command of the main window whose modal windows are worked as a
    // user works them: each message box answered OK and its text kept in
    // `boxes`, the layout's file chooser cancelled, any other window shown
    // and handed to `work`.
    void Command(const QString &name, const std::function<void(QDialog *)> &work)
    {
        SetModalHook([&](QDialog *d) -> int {
            if (auto *box = qobject_cast<QMessageBox *>(d)) {
                boxes << box->text();
                return QMessageBox::Ok;
            }
            if (qobject_cast<QFileDialog *>(d))
                return QDialog::Rejected;
            d->show();
            QApplication::setActiveWindow(d);
            work(d);
            return d->result();
        });
        form.Commands().Click(name);
        SetModalHook(nullptr);
    }
    // Shows the designer from the design command's list, for a new cube when
    // `clave` is empty, else for the cube of that key; `script` works its
    // window. The list is left afterwards; each message box is kept in `boxes`.
    void Design(const QString &clave, const std::function<void(QDialog *)> &script)
    {
        Command(QStringLiteral("DiseodeCubos1Click"), [&](QDialog *d) {
            if (d->objectName() == QLatin1String("fmCubosDis")) {
                script(d);
            } else if (d->objectName() == QLatin1String("fmCubosPer")) {
                if (!clave.isEmpty())
                    selectCube(d, clave);
                QTest::mouseClick(d->findChild<QToolButton *>(clave.isEmpty() ? QStringLiteral("tbNuevo")
                                                                              : QStringLiteral("tbModificar")),
                                  Qt::LeftButton);
                QApplication::setActiveWindow(d);
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("ToolButton1")), Qt::LeftButton);
            }
        });
    }
    // A new cube of the key with the query, its lookup rows typed into the grid; "Guardar".
    void DesignNew(const QString &clave, const QString &sql, const std::vector<TLookupRow> &rows, bool lastTab)
    {
        Design(QString(), [&](QDialog *d) {
            ASSERT_NO_FATAL_FAILURE(typeHeader(d, clave, sql));
            ASSERT_NO_FATAL_FAILURE(typeRows(grid(d), rows, lastTab));
            snapshot(d, QStringLiteral("cube-designer-%1-lookups").arg(rows.size()));
            press(d, "tbGuardar");
            EXPECT_FALSE(d->isVisible()) << "saved and closed";
        });
    }
    // The lookup rows of the cube of the key, in the order they were added.
    QStringList storedRows(const QString &clave)
    {
        QStringList rows;
        for (const QVariant &row : SelectColumn(
                 demo.Company(), QStringLiteral("SELECT PARAMETRO || '|' || CAMPO || '|' || CONSULTA FROM QVX_CUBO_DET "
                                                "WHERE CUBO_ID = (SELECT CUBO_ID FROM QVX_CUBOS WHERE CLAVE = '%1') "
                                                "ORDER BY CUBO_DET_ID")
                                     .arg(clave)))
            rows << row.toString();
        return rows;
    }
    // Runs the cube of the key from the list: each lookup line offers the
    // rows of its list and takes the one the first Down gives; the cube holds
    // the rows its query gives for those values.
    void RunWithItsLookups(const QString &clave, const std::vector<TLookupRow> &rows)
    {
        const TPinnedSeparators mexican(u'.', u',');
        QStringList labels;
        std::vector<int> offered, chosen;
        Command(QStringLiteral("ConsultaPersonalizada1Click"), [&](QDialog *d) {
            if (d->objectName() == QLatin1String("fmParametros")) {
                for (QLabel *label : d->findChildren<QLabel *>())
                    labels << label->text();
                for (QComboBox *combo : d->findChildren<QComboBox *>(QStringLiteral("dbDinamico"))) {
                    offered.push_back(combo->count());
                    combo->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(combo, Qt::Key_Down);
                    chosen.push_back(combo->currentIndex());
                }
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnAceptar")), Qt::LeftButton);
            } else if (d->objectName() == QLatin1String("fmCubosPer")) {
                selectCube(d, clave);
                QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("tbAbrir")), Qt::LeftButton);
                if (d->isVisible()) // the run did not end: the list is left
                    QTest::mouseClick(d->findChild<QToolButton *>(QStringLiteral("ToolButton1")), Qt::LeftButton);
            }
        });

        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(offered.size(), rows.size()) << "a line for each lookup list";
        QString withValues = cubeSql(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString parametro = QString::fromLatin1(rows[i].parametro);
            const QString consulta = QString::fromLatin1(rows[i].consulta);
            EXPECT_TRUE(labels.contains(parametro.mid(2) + QLatin1Char(':'))) << rows[i].parametro;
            EXPECT_EQ(offered[i], SelectColumn(demo.Company(), consulta).size()) << rows[i].parametro;
            ASSERT_GE(chosen[i], 0) << rows[i].parametro;
            withValues.replace(QLatin1Char(':') + parametro,
                               QStringLiteral("(SELECT FIRST 1 SKIP %1 %2 FROM (%3))")
                                   .arg(QString::number(chosen[i]), QString::fromLatin1(rows[i].campo), consulta));
        }
        ASSERT_TRUE(form.State().tvCube1.Active());
        EXPECT_EQ(form.State().CUBO, QStringLiteral("Cubo ") + clave);
        const qint64 expected =
            SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(withValues)).toLongLong();
        EXPECT_GT(expected, 0);
        EXPECT_EQ(form.State().tvCube1.SourceHolder()->RecordsCount(), expected);
    }

    static QTableWidget *grid(QDialog *d) { return d->findChild<QTableWidget *>(QStringLiteral("dbCubosDet")); }
    static void selectCube(QDialog *list, const QString &clave)
    {
        auto *cubes = list->findChild<QTableWidget *>(QStringLiteral("dbCubos"));
        for (int row = 0; row < cubes->rowCount(); ++row)
            if (cubes->item(row, 0)->text() == clave)
                cubes->setCurrentCell(row, 0);
        EXPECT_EQ(cubes->item(cubes->currentRow(), 0)->text(), clave);
    }

    TDemoCopy demo;
    TQtUiPort screen;
    TAppServices form{screen};
    QStringList boxes;
};

// How the lookup rows reach the grid: all typed into a new cube, or the
// first saved with it and the others added through "Modificar Cubo"; the
// last cell left with Tab or not before "Guardar".
struct TTypedRows {
    const char *name;
    std::vector<TLookupRow> saved, added;
    bool lastTab;
};

void PrintTo(const TTypedRows &rows, std::ostream *os)
{
    *os << rows.name;
}

class TypedLookupRows : public CubeDesignerWindow, public ::testing::WithParamInterface<TTypedRows> {};

} // namespace

// Each row the grid showed is stored whole, as typed, and offered by the
// cube's run.
TEST_P(TypedLookupRows, AreEachStoredAsTypedAndOffered)
{
    const TTypedRows &c = GetParam();
    std::vector<TLookupRow> all = c.saved;
    all.insert(all.end(), c.added.begin(), c.added.end());
    const QString clave = QStringLiteral("LISTAS");
    if (c.saved.empty()) {
        DesignNew(clave, cubeSql(all), c.added, c.lastTab);
    } else {
        DesignNew(clave, cubeSql(all), c.saved, true);
        Design(clave, [&](QDialog *d) {
            EXPECT_EQ(grid(d)->rowCount(), int(c.saved.size()) + 1) << "the saved rows and the blank one";
            ASSERT_NO_FATAL_FAILURE(typeRows(grid(d), c.added, c.lastTab));
            press(d, "tbGuardar");
            EXPECT_FALSE(d->isVisible()) << "saved and closed";
        });
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    QStringList expected;
    for (const TLookupRow &row : all)
        expected << stored(row);
    EXPECT_EQ(storedRows(clave), expected);
    RunWithItsLookups(clave, all);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, TypedLookupRows,
    ::testing::Values(TTypedRows{"TwoNewWithALastTab", {}, {kPrecio, kFecha}, true},
                      TTypedRows{"TwoNewSavedFromTheLastCell", {}, {kPrecio, kFecha}, false},
                      TTypedRows{"ThreeNewWithALastTab", {}, {kPrecio, kFecha, kCliente}, true},
                      TTypedRows{"ThreeNewSavedFromTheLastCell", {}, {kPrecio, kFecha, kCliente}, false},
                      TTypedRows{"TwoAddedWithALastTab", {kPrecio}, {kFecha, kCliente}, true},
                      TTypedRows{"TwoAddedSavedFromTheLastCell", {kPrecio}, {kFecha, kCliente}, false}),
    [](const ::testing::TestParamInfo<TTypedRows> &info) { return std::string(info.param.name); });

// A row the database refuses (a parameter name longer than its column) is
// said naming its row, the save stores nothing, and the row stays on the
// screen to be mended; saved again, both rows are stored.
TEST_F(CubeDesignerWindow, ARefusedRowIsNamedAndNothingIsStoredInPart)
{
    const TLookupRow tooLong{"D_UN_NOMBRE_DEMASIADO_LARGO", kFecha.campo, kFecha.consulta, ""};
    const QString clave = QStringLiteral("LARGO");
    Design(QString(), [&](QDialog *d) {
        ASSERT_NO_FATAL_FAILURE(typeHeader(d, clave, cubeSql({kPrecio, kFecha})));
        ASSERT_NO_FATAL_FAILURE(typeRows(grid(d), {kPrecio, tooLong}, false));
        press(d, "tbGuardar");
        EXPECT_TRUE(d->isVisible()) << "the save was refused";
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral(
            "El renglón 2 de los parámetros dinámicos (D_UN_NOMBRE_DEMASIADO_LARGO) no se pudo guardar.")))
            << boxes[0].toStdString();
        EXPECT_EQ(SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_CUBO_DET")).toInt(), 0);
        EXPECT_EQ(
            SelectValue(demo.Company(), QStringLiteral("SELECT COUNT(*) FROM QVX_CUBOS WHERE CLAVE = 'LARGO'")).toInt(),
            0);

        QTableWidget *rows = grid(d);
        EXPECT_EQ(rows->currentRow(), 1) << "the cursor on the refused row";
        EXPECT_EQ(rows->item(1, 0)->text(), QString::fromLatin1(tooLong.parametro));
        snapshot(d, QStringLiteral("cube-designer-refused-lookup"));
        QApplication::setActiveWindow(d);
        rows->setFocus();
        rows->setCurrentCell(1, 0);
        ASSERT_NO_FATAL_FAILURE(typeKeys(QString::fromLatin1(kFecha.parametro)));
        press(d, "tbGuardar");
        EXPECT_FALSE(d->isVisible()) << "saved and closed";
    });
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedRows(clave), QStringList({stored(kPrecio), stored(kFecha)}));
}
