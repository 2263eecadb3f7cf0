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
        // A name ends where the server's reading ends it: at a parenthesis,
        // an operator, a semicolon, a line end or the end of the text, as at
        // a blank, a carriage return or a comma.
        {"WHERE NOMBRE = (:C_NOMBRE)\r\n", true, {"C_NOMBRE"}, 0},
        {"WHERE (V.IMPORTE <= :N_MAXIMO)\r\n", true, {"N_MAXIMO"}, 0},
        {"WHERE A = :N_A;\r\n", true, {"N_A"}, 0},
        {"WHERE :N_A<B AND :N_B=C AND :N_C\tAND :N_D\nAND D = :C_FIN", true, {"N_A", "N_B", "N_C", "N_D", "C_FIN"}, 0},
        {"WHERE A = :N_A+1 AND B = :F_DESDE:F_HASTA\r\n", true, {"N_A", "F_DESDE", "F_HASTA"}, 0},
        {"WHERE A = :C_AÑO_1 AND B = :N_RDB$X\r\n", true, {"C_AÑO_1", "N_RDB$X"}, 0},
        {"WHERE A = :N_)\r\n", true, {}, 1},
        {"WHERE A = :f_fecha\r\n", true, {}, 1},
        {"WHERE A = :F-FECHA\r\n", true, {}, 1},
        {"WHERE A = :F_ AND 1=1\r\n", true, {}, 1},
        {"WHERE A = :x-\r\n", true, {}, 3},
        // The text is read as its server reads it: nothing inside a comment, a
        // literal or a quoted name is a parameter, and every one after a
        // closed comment is.
        {"SELECT 1 /* :F_X */ WHERE B = :C_Y\r\n", true, {"C_Y"}, 0},
        {"/* Ventas del periodo */ SELECT 1 FROM T WHERE F >= :F_DESDE AND F <= :F_HASTA\r\n",
         true,
         {"F_DESDE", "F_HASTA"},
         0},
        {"SELECT 1 -- :N_X\r\nFROM T WHERE A = :N_Y\r\n", true, {"N_Y"}, 0},
        {"SELECT q'{:C_A}', \":C_B\", 'x:C_C' FROM T WHERE A = :C_D\r\n", true, {"C_D"}, 0},
        // Firebird ends a comment at its first "*/", SQL Server at the one
        // that closes it; SQL Server's "::" calls a static member.
        {"SELECT 1 /* /* */ :C_X */ FROM T WHERE A = :C_Y\r\n", true, {"C_X", "C_Y"}, 0},
        {"SELECT 1 /* /* */ :C_X */ FROM T WHERE A = :C_Y\r\n", false, {"C_Y"}, 0},
        {"SELECT geography::Point(1, 2) FROM T WHERE A = :C_X\r\n", false, {"C_X"}, 0},
        // Names the driver takes as one are one parameter, named as first written.
        {"WHERE A >= :N_x AND A <= :N_X\r\n", true, {"N_x"}, 0},
        {"WHERE A = :N_MONTO, B = :S_ACTIVO\r\n", true, {"N_MONTO", "S_ACTIVO"}, 0},
        {"WHERE CLIENTE = :D_CLIENTE\r\n", true, {"D_CLIENTE"}, 0},
        {"WHERE CLIENTE = :D_CLIENTE\r\n", false, {}, 1},
        // A time in a literal holds no parameter.
        {"WHERE HORA = '10:30'\r\n", true, {}, 0},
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

TEST(CustomSql, OnlyOneSelectIsAQueryThatReads)
{
    const std::pair<const char *, bool> cases[] = {
        {"SELECT A, B FROM T WHERE A > :N_A", true},
        {"  -- ventas\r\n/* del mes */ select * from t;", true},
        {"SELECT * FROM ORSP_VE_VENTAS(:F_DESDE, :F_HASTA)", true}, // a selectable procedure
        {"WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < 3),\n"
         "  \"Otra\" AS (SELECT 'x;y' AS C FROM RDB$DATABASE)\nSELECT * FROM R, \"Otra\"",
         true},
        {"SELECT 'a;b', \"c;d\", [e;f], q'{g';h}' FROM T -- ;", true},
        {"SELECT * FROM T WITH (NOLOCK)", true},
        {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN EXECUTE STATEMENT 'DELETE FROM QVX_CONFIG' "
         "WITH AUTONOMOUS TRANSACTION; N = 1; SUSPEND; END",
         false},
        {"EXECUTE PROCEDURE GEN_CATALOGO_ID", false},
        {"EXEC sp_borra", false},
        {"SELECT 1 FROM T; DROP TABLE T", false},
        {"SELECT 1 FROM T; ;", true},
        {"SELECT * INTO NUEVA FROM T", false},
        {"SELECT * FROM T WITH LOCK", false},
        {"SELECT GEN_ID(ID_CATALOGOS, -1000) FROM RDB$DATABASE", false}, // no transaction undoes it
        {"SELECT NEXT VALUE FOR ID_CATALOGOS FROM RDB$DATABASE", false},
        {"SELECT 'GEN_ID(G, 1)' AS \"NEXT VALUE FOR\" FROM T", true},
        {"WITH X AS (SELECT 1 AS A FROM T) MERGE INTO T USING X ON 1 = 1", false},
        {"WITH X AS SELECT 1 FROM T", false},
        {"(SELECT 1 FROM T)", false},
        {"SELECT 'sin cerrar FROM T", false},
        {"SELECT 1 FROM T /* sin cerrar", false},
        {"", false},
    };
    for (const auto &[text, reads] : cases)
        EXPECT_EQ(ConsultaDeLectura(QString::fromUtf8(text)), reads) << text;
    // The words of the older check still refuse what they find.
    EXPECT_FALSE(ConsultaPermitida(QStringLiteral("SELECT UPDATED_AT FROM T")));
    EXPECT_TRUE(ConsultaPermitida(QStringLiteral("SELECT NOMBRE FROM CLIENTES")));
}

// SQL Server runs statements one after another without a semicolon: a word
// that begins a statement ends the select, wherever it stands outside
// literals, comments and quoted names.
TEST(CustomSql, AWordThatBeginsAStatementEndsTheSelect)
{
    const std::pair<const char *, bool> cases[] = {
        {"SELECT 1 AS A COMMIT DROP TABLE MONEDAS", false},
        {"SELECT 1 EXEC xp_cmdshell 'dir'", false},
        {"SELECT 1 AS A SHUTDOWN WITH NOWAIT", false},
        {"SELECT 1 AS A TRUNCATE TABLE T", false},
        {"SELECT 1 AS A EXEC('DEL'+'ETE FROM T')", false},
        {"SELECT 1 AS A GRANT CONTROL SERVER TO PUBLIC", false},
        {"SELECT 1 AS A WAITFOR DELAY '01:00:00'", false},
        {"SELECT 1 AS A ALTER LOGIN sa WITH PASSWORD = 'x'", false},
        {"SELECT 1 FROM RDB$DATABASE EXECUTE PROCEDURE P", false},
        {"select 1 as a\r\nexecute sp_configure", false},
        {"SELECT 1 AS A -- comentario\rDROP TABLE T", false},   // a lone CR ends the comment too
        {"SELECT 1 AS A SET IMPLICIT_TRANSACTIONS ON", false},
        {"SELECT (1) CHARACTER SET ROWCOUNT 0", false},
        {"WITH X AS (SELECT 1 AS A) SELECT A FROM X ROLLBACK", false},
        // Firebird's q'{...}' literal is a name and a plain literal to SQL Server.
        {"SELECT q'{' FROM (SELECT 1 q) s DROP TABLE T --}'", false},
        {"SELECT q'{' INTO T FROM X --}' FROM Y", false},
        {"SELECT q'{' FROM X; DELETE FROM T --}' FROM Y", false},
        {"SELECT q'{' FROM X WITH LOCK --}' FROM Y", false},
        // A text run by another server sits in a literal no reading sees into.
        {"SELECT * FROM OPENQUERY(REMOTO, 'DELETE FROM T')", false},
        {"SELECT * FROM openrowset('SQLNCLI', 'Server=x;', 'EXEC sp_borra')", false},
        {"SELECT * FROM OPENDATASOURCE('SQLNCLI', 'Data Source=x').B.dbo.T", false},
        {"SELECT 'OPENQUERY' AS \"OPENROWSET\", [OPENDATASOURCE], OPENQUERYS FROM T", true},
        // Words that merely contain one, or stand quoted, stay allowed.
        {"SELECT EXECUTIVO, SHUTDOWNS, DROPS, SETS, USER_ID FROM T", true},
        {"SELECT 'EXEC DROP' AS \"COMMIT\", [SET] FROM T /* SHUTDOWN */ -- DROP", true},
        {"SELECT CAST(NOMBRE AS VARCHAR(10) CHARACTER SET UTF8) FROM T", true},
        {"SELECT q'{it's DROP}' FROM T", true},
        {"SELECT * FROM T ORDER BY A OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", true},
        {"WITH X AS (SELECT A FROM T) SELECT A FROM X", true},
        {"SELECT * FROM ORSP_VE_VENTAS(:F_DESDE, :F_HASTA)", true},
    };
    for (const auto &[text, reads] : cases)
        EXPECT_EQ(ConsultaDeLectura(QString::fromUtf8(text)), reads) << text;
}

TEST(CustomSql, TheTestFailureCarriesTheDatabasesText)
{
    EXPECT_EQ(ConsultaFallida(QStringLiteral("Token unknown")),
              QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. \r\rError:  Token unknown"));
    EXPECT_EQ(ConsultaFallida(QString()), QStringLiteral("La consulta no se pudo ejecutar. Verifique su sintaxis. "));
}

} // namespace
