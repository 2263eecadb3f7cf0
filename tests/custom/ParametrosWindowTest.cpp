// The parameter dialog's window on the demo company, worked as users work it:
// what is typed into each line is what the query receives.
#include "custom/ParameterTypes.h"
#include "custom/Parametros.h"

#include "app/AppServices.h"
#include "app/QtUiPort.h"

#include "platform/firebird/FbDataSet.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Dialogs.h"

#include "AppTestSupport.h"
#include "DemoSignIn.h"
#include "PinnedSeparators.h"
#include "TypedDates.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The parameter dialog on a copy of the demo company, shown on the screen's
// port once SignIn() made it as after SYSDBA's login.
class CustomCubeParameterWindow : public ::testing::Test {
protected:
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

// Keys typed into a number line, and what isql-fb counts for them: the
// query with the number meant written in place of its parameter, or none
// when the dialog is to refuse the text, saying `refusal`.
struct TTypedNumber {
    const char *sql;     // one number parameter, compared with a column
    const char *typed;   // the keys
    const char *meant;   // the number isql-fb reads in the parameter's place; null: refused
    const char *refusal; // what the dialog says then
};

const char kImportes[] = "SELECT D.DOCTO_VE_DET_ID FROM DOCTOS_VE_DET D WHERE (D.PRECIO_TOTAL_NETO >= :N_MINIMO)";
const char kClientes[] = "SELECT C.CLIENTE_ID FROM CLIENTES C WHERE C.CLIENTE_ID <= :N_MAXIMO";
const char kArticulos[] = "SELECT A.ARTICULO_ID FROM ARTICULOS A WHERE A.PRECIO >= :N_PRECIO";

const TTypedNumber kTypedNumbers[] = {
    {kImportes, "1,000.50", "1000.50", nullptr},
    {kImportes, "1.000,50", nullptr,
     "«1.000,50» no es un número válido en MINIMO. Escríbalo como 1,000.50: «,» para los miles y «.» para los "
     "decimales."},
    {kImportes, "1 000", nullptr,
     "«1 000» no es un número válido en MINIMO. Escríbalo como 1,000.50: «,» para los miles y «.» para los "
     "decimales."},
    {kImportes, "-5", "-5", nullptr},
    {kImportes, "1e3", "1000", nullptr},
    {kImportes, "", nullptr, "Escriba un número en MINIMO."},
    // Against an INTEGER and a NUMERIC(15,2) column, which Firebird would
    // round a bare parameter to.
    {kClientes, "0.5", "0.5", nullptr},
    {kClientes, "1.5", "1.5", nullptr},
    {kClientes, "2.5", "2.5", nullptr},
    {kArticulos, "10.384", "10.384", nullptr},
    {kClientes, "1,000,000,000,000", "1000000000000", nullptr},
    {kClientes, "1234567890123456789", nullptr,
     "«1234567890123456789» tiene demasiadas cifras para MAXIMO: escriba a lo sumo 18, contando los decimales."},
};

} // namespace

// The number line as the user types into it: every key stays, and
// "Aceptar" (Return) hands the query the number as typed, compared as
// typed: the rows are those isql-fb counts with that number written into
// the query. A text that is no number in the program's format, an empty
// line or a number of more digits than Firebird compares exactly is
// refused, naming the line, and the dialog stays open until "Cancelar".
TEST_F(CustomCubeParameterWindow, EachNumberIsComparedAsTypedOrRefusedNamingItsLine)
{
    const TPinnedSeparators mexican(u'.', u',');
    static const QRegularExpression parameter(QStringLiteral(":(N_\\w+)"));
    QStringList counts;
    for (const TTypedNumber &c : kTypedNumbers)
        if (c.meant)
            counts << QStringLiteral("SELECT COUNT(*) FROM (%1)")
                          .arg(QString::fromUtf8(c.sql).replace(parameter, QString::fromUtf8(c.meant)));
    const std::vector<qint64> expected = IsqlCounts(demo.Company(), counts);
    ASSERT_EQ(expected.size(), size_t(counts.size()));
    ASSERT_NO_FATAL_FAILURE(SignIn());

    TFbDataSet &query = form.State().dsDataset;
    auto next = expected.begin();
    for (const TTypedNumber &c : kTypedNumbers) {
        SCOPED_TRACE(c.typed);
        const QString sql = QString::fromUtf8(c.sql), typed = QString::fromUtf8(c.typed);
        // As a run from the list does: the text is prepared before the dialog shows.
        query.SetSelectSQL(sql);
        query.Prepare();
        QStringList boxes;
        ShowFor(sql, boxes, [&](QDialog *d) {
            auto *line = d->findChild<QLineEdit *>(QStringLiteral("dbNumeric"));
            auto *cancel = d->findChild<QPushButton *>(QStringLiteral("btnCancelar"));
            ASSERT_TRUE(line && cancel);
            QTest::keyClicks(line, typed);
            EXPECT_EQ(line->text(), typed);
            QTest::keyClick(line, Qt::Key_Return);
            if (c.refusal) {
                EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        if (c.refusal) {
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_FALSE(dialog->EJECUTAR);
            continue;
        }
        const qint64 literalRows = *next++;
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialog->EJECUTAR);
        if (!dialog->EJECUTAR)
            continue;
        EXPECT_EQ(query.Params().ByName(parameter.match(sql).captured(1)).Value.toString(), QLatin1String(c.meant));
        query.Open();
        qint64 rows = 0;
        for (; !query.Eof(); query.Next())
            ++rows;
        query.Close();
        EXPECT_EQ(rows, literalRows) << c.meant;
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
        auto *line = d->findChild<QLineEdit *>(QStringLiteral("dbNumeric"));
        ASSERT_TRUE(line);
        QTest::keyClicks(line, QStringLiteral("3"));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(boxes, QStringList{QStringLiteral("La consulta no recibe el valor de Y: no tiene el parámetro N_Y. "
                                                "Verifique su cubo, se cancela la operación.")});
    EXPECT_FALSE(dialog->EJECUTAR);
}
