// The parameters a custom cube's query declares, and the words that make a
// query one that could change data.
#include "custom/CustomSql.h"
#include "custom/ParameterScan.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    const char *text;
    bool firebird;
    std::vector<QString> names; // in the order found, each once
    int failed;
};

TEST(ParameterScan, NamesTypesAndFailedChecks)
{
    const ScanCase cases[] = {
        {"SELECT * FROM T WHERE A = :F_FECHA OR B = :F_FECHA OR C = :F_FECHA\r\n", true, {"F_FECHA"}, 0},
        {"WHERE NOMBRE = (:C_NOMBRE)\r\n", true, {"C_NOMBRE)"}, 0},
        {"WHERE A = :f_fecha\r\n", true, {}, 1},
        {"WHERE A = :F-FECHA\r\n", true, {}, 1},
        {"WHERE A = :F_ AND 1=1\r\n", true, {}, 1},
        {"WHERE A = :x-\r\n", true, {}, 3},
        {"SELECT 1 /* :F_X */ WHERE B = :C_Y\r\n", true, {}, 0},
        {"WHERE A = :N_MONTO, B = :S_ACTIVO\r\n", true, {"N_MONTO", "S_ACTIVO"}, 0},
        {"WHERE CLIENTE = :D_CLIENTE\r\n", true, {"D_CLIENTE"}, 0},
        {"WHERE CLIENTE = :D_CLIENTE\r\n", false, {}, 1},
        {"WHERE HORA = '10:30'\r\n", true, {}, 2},
        {"SELECT 1 FROM RDB$DATABASE\r\n", true, {}, 0},
    };
    for (const ScanCase &c : cases) {
        const TParameterScan scan = ScanParameters(QString::fromUtf8(c.text), c.firebird);
        std::vector<QString> names;
        for (const TScannedParam &p : scan.Params)
            names.push_back(p.Name);
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(scan.FailedChecks, c.failed) << c.text;
    }
}

TEST(ParameterScan, TheLabelIsTheNameWithoutLetterAndSeparator)
{
    const TParameterScan scan = ScanParameters(QStringLiteral("WHERE A >= :F_DESDE\r\n"), true);
    ASSERT_EQ(scan.Params.size(), 1u);
    EXPECT_EQ(scan.Params[0].Type, QLatin1Char('F'));
    EXPECT_EQ(scan.Params[0].Label(), QStringLiteral("DESDE"));
}

TEST(ParameterScan, MoreThanTwentySixParametersOfOneType)
{
    QString text = QStringLiteral("SELECT 1 FROM T WHERE 1=1");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(" AND A%1 = :C_P%1").arg(i);
    EXPECT_EQ(ScanParameters(text, true).Params.size(), 40u);
}

TEST(CustomSql, WordsThatChangeDataAreFoundAnywhere)
{
    const std::pair<const char *, bool> cases[] = {
        {"SELECT UPDATED_AT FROM T", true},
        {"SELECT 1 FROM T -- update later", true},
        {"Insert into T values (1)", true},
        {"SELECT * FROM T WHERE X = 'delete'", true},
        {"SELECT A, B FROM T WHERE A > 1", false},
        {"EXECUTE PROCEDURE P", false},
    };
    for (const auto &[text, refused] : cases)
        EXPECT_EQ(ConsultaAlteraDatos(QString::fromUtf8(text)), refused) << text;
}

TEST(CustomSql, TheTestFailureCarriesTheDatabasesText)
{
    EXPECT_EQ(ConsultaFallida(QStringLiteral("Token unknown")),
              QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. \r\rError:  Token unknown"));
    EXPECT_EQ(ConsultaFallida(QString()), QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. "));
}

} // namespace
