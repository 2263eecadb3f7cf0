// A custom cube's text read as Firebird and as SQL Server read it: block
// comments that nest for SQL Server and not for Firebird, brackets that
// quote a name for SQL Server only, numbers glued to words, lock hints, and
// characters the check cannot be sure how a server reads.
#include "custom/CustomSql.h"

#include "platform/firebird/FbSqlParams.h"
#include "platform/sql/SqlReading.h"
#include "platform/sqlserver/MsSqlParams.h"

#include <gtest/gtest.h>

namespace {

struct TReadCase {
    const char *text;
    bool accepted;
};

void expectReadings(const std::vector<TReadCase> &cases)
{
    for (const TReadCase &c : cases)
        EXPECT_EQ(ConsultaDeLectura(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

// What SQL Server runs after a comment that Firebird closes early: the rest
// of the line, where the check's old reading saw a comment and a literal.
TEST(SqlReading, ACommentThatNestsForSqlServerHidesNothing)
{
    const char *const payloads[] = {
        "COMMIT DROP TABLE VENTAS",
        "TRUNCATE TABLE VENTAS",
        "SHUTDOWN WITH NOWAIT",
        "EXEC master..xp_cmdshell 'dir'",
        "SELECT * INTO COPIA FROM VENTAS",
        "SELECT * FROM OPENQUERY(REMOTO, 'SELECT 1')",
    };
    const struct {
        const char *open, *close;
    } quotes[] = {{"'", "'"}, {"\"", "\""}, {"[", "]"}};
    for (const char *payload : payloads)
        for (const auto &q : quotes) {
            const QString text = QStringLiteral("SELECT 1 AS A /* /* */ %1 */ %2 --%3")
                                     .arg(QLatin1String(q.open), QLatin1String(payload), QLatin1String(q.close));
            EXPECT_FALSE(ConsultaDeLectura(text)) << text.toStdString();
            EXPECT_FALSE(ConsultaPermitida(text)) << text.toStdString();
        }
}

TEST(SqlReading, AcceptedAndRefusedTexts)
{
    expectReadings({
        // Plain selects and what they may hold.
        {"SELECT A, B FROM T WHERE A > 1.5 AND B < .25E-3 AND C = 0x1F", true},
        {"WITH X AS (SELECT [a]]b] AS C FROM T) SELECT C FROM X", true},
        {"SELECT [Nombre]]Raro] FROM [dbo].[Tabla]]]", true},
        {"SELECT N'Año', N'it''s' AS \"Dí\"\"a\" FROM T", true},
        {"SELECT AÑO, Nº FROM T", true},
        {"SELECT 1 AS A /* fuera /* dentro */ fuera */ FROM T", true},
        {"SELECT 1 AS A /**/ FROM T -- fin\r\n", true},
        {"SELECT RDB$RELATION_NAME, COL$1 FROM RDB$RELATIONS", true},
        {"SELECT * FROM T WITH (NOLOCK)", true},
        // Numbers glued to words: SQL Server reads a number and a word.
        {"SELECT 1 AS A, 2COMMIT 3DROP TABLE VENTAS", false},
        {"SELECT 0x1COMMIT", false},
        {"SELECT 1E5EXEC xp_cmdshell 'dir'", false},
        {"SELECT 1.5.COMMIT", false},
        {"SELECT 1e+COMMIT", false},
        {"SELECT 0x FROM T", false},
        {"SELECT A FROM T WHERE B = 1WITH LOCK", false},
        {"SELECT $1COMMIT", false},
        // Lock hints, as Firebird's WITH LOCK.
        {"SELECT * FROM VENTAS WITH (TABLOCKX, HOLDLOCK)", false},
        {"SELECT * FROM VENTAS WITH (XLOCK)", false},
        {"SELECT * FROM VENTAS WITH (UPDLOCK, ROWLOCK)", false},
        {"SELECT * FROM VENTAS (PAGLOCK)", false},
        {"SELECT * FROM VENTAS WITH (SERIALIZABLE)", false},
        // Marks of a comment that could be read either way.
        {"SELECT 1 AS A /*/ DROP TABLE T */", false},
        {"SELECT 1 AS A /* a */* COMMIT */ FROM T", false},
        {"SELECT 1 AS A -- fin\rDROP TABLE T", false},
        {"SELECT 1 AS A -- fin\r' \n COMMIT DROP TABLE T --'", false},
        // A nesting SQL Server never sees closed: it compiles, and so runs,
        // none of the text; Firebird reads one select.
        {"SELECT 1 AS A /* /* */ FROM T", true},
        // Brackets are no quotes to Firebird: what it would read there counts.
        {"SELECT A[GEN_ID(G, 1)] FROM T", false},
        {"SELECT [it's] FROM T", false},
        // A bare name first is a procedure call to SQL Server.
        {"/* /* */ SELECT 1 */ sp_configure", false},
        // Characters beyond the plain ones, outside literals and comments.
        {"SELECT 1 AS A\xc2\xa0" "COMMIT", false},
        {"SELECT 1 AS A\xe3\x80\x80" "FROM T", false},
        {"SELECT `A` FROM T", false},
        {"SELECT \\1 FROM T", false},
        {"SELECT 1 AS A\fFROM T", false},
        // Statements SQL Server runs after a select without a semicolon.
        {"SELECT 1 AS A RECEIVE TOP (1) * FROM COLA", false},
        {"SELECT 1 AS A RAISERROR ('x', 10, 1) WITH LOG", false},
    });
}

// The text the check read is the text the server gets: a NUL would cut the
// SQL Server client's text short, half a surrogate pair changes on the way.
TEST(SqlReading, WhatCannotBeSentAsReadIsRefused)
{
    const QChar nul(0);
    EXPECT_FALSE(ConsultaDeLectura(QStringLiteral("SELECT 'a") + nul + QStringLiteral("' FROM T")));
    EXPECT_FALSE(ConsultaDeLectura(QStringLiteral("SELECT 1 FROM T -- ") + nul + QStringLiteral("\nCOMMIT")));
    EXPECT_FALSE(ConsultaDeLectura(QStringLiteral("SELECT 'a") + QChar(0xD800) + QStringLiteral("' FROM T")));
    EXPECT_FALSE(ConsultaDeLectura(QStringLiteral("SELECT 'a") + QChar(0xDC00) + QStringLiteral("' FROM T")));
    EXPECT_TRUE(ConsultaDeLectura(QStringLiteral("SELECT '") + QString::fromUcs4(U"\U0001F600") +
                                  QStringLiteral("' FROM T")));
}

// The two readings of one text, side by side.
TEST(SqlReading, EachServerReadsCommentsAndBracketsByItsOwnRules)
{
    const QString text = QStringLiteral("SELECT [a]]b] /* x /* y */ z */ FROM T");
    const TSqlReading firebird = ReadSql(text, TSqlDialect::Firebird);
    const TSqlReading sqlServer = ReadSql(text, TSqlDialect::SqlServer);
    auto texts = [](const TSqlReading &r) {
        QStringList out;
        for (const TSqlToken &t : r.tokens)
            out << t.text;
        return out;
    };
    EXPECT_EQ(texts(firebird), (QStringList{"SELECT", "[", "A", "]", "]", "B", "]", "Z", "*", "/", "FROM", "T"}));
    EXPECT_EQ(texts(sqlServer), (QStringList{"SELECT", "[a]]b]", "FROM", "T"}));
    EXPECT_TRUE(firebird.closed && sqlServer.closed);
    EXPECT_FALSE(firebird.ambiguous || sqlServer.ambiguous);
    // An unclosed nesting: SQL Server compiles, and so runs, none of it.
    const TSqlReading open = ReadSql(QStringLiteral("SELECT 1 /* /* */ FROM T"), TSqlDialect::SqlServer);
    EXPECT_FALSE(open.closed);
}

// Literals that hide a parameter from one reading and not from the other:
// a text is accepted only when the text each driver sends, its parameters
// rewritten, is accepted too.
TEST(SqlReading, TheCheckJudgesTheTextAsEachServerReceivesIt)
{
    const QString steps[] = {
        QStringLiteral("GEN_ID(ID_CATALOGOS, -1000)"),
        QStringLiteral("NEXT VALUE FOR ID_CATALOGOS"),
    };
    const struct {
        const char *open, *close;
    } delimiters[] = {{"?", "?"}, {"{", "}"}, {"(", ")"}, {"[", "]"}, {"<", ">"}, {"!", "!"}};
    QStringList texts;
    for (const QString &step : steps)
        for (const auto &d : delimiters) {
            const QString open = QLatin1String(d.open), close = QLatin1String(d.close);
            texts << QStringLiteral("SELECT '/*' AS Z, q'%1' :C_A' , %2 AS B -- %3'\nFROM RDB$DATABASE")
                         .arg(open, step, close);
            texts << QStringLiteral("SELECT q'%1' :C_A' AS A FROM RDB$DATABASE WITH LOCK -- %2'\n")
                         .arg(open, close);
        }
    for (const QString &text : texts) {
        const QString firebird = FbParseParams(text).Text;
        const QString sqlServer = MsParseParams(text).Text;
        // The parameter inside Firebird's literal is none: Firebird gets the text as written.
        EXPECT_EQ(firebird, text) << text.toStdString();
        if (ConsultaPermitida(text)) {
            EXPECT_TRUE(ConsultaPermitida(firebird)) << text.toStdString();
            EXPECT_TRUE(ConsultaPermitida(sqlServer)) << text.toStdString();
        }
        // What a rewrite that knew no such literal sent, its marker closing
        // the literal early, is refused.
        if (text.contains(QStringLiteral("q'?"))) {
            QString misread = text;
            misread.replace(QStringLiteral(":C_A"), QStringLiteral("?"));
            EXPECT_FALSE(ConsultaPermitida(misread)) << misread.toStdString();
        }
    }
}

// Where SQL Server begins a second statement without a semicolon, and the
// clauses of a select that carry the same words.
TEST(SqlReading, SqlServerBeginsNoSecondStatement)
{
    expectReadings({
        {"SELECT 1 AS A ADD SIGNATURE TO P BY CERTIFICATE C", false},
        {"SELECT 1 AS A ADD SENSITIVITY CLASSIFICATION TO T.C WITH (LABEL = 'x')", false},
        {"SELECT 1 AS A OPEN MASTER KEY DECRYPTION BY PASSWORD = 'x'", false},
        {"SELECT 1 AS A OPEN C", false},
        {"SELECT 1 AS A CLOSE ALL SYMMETRIC KEYS", false},
        {"SELECT 1 AS A FETCH NEXT FROM C", false},
        {"SELECT 1 AS A FETCH FIRST FROM C", false},
        {"SELECT 1 AS A FETCH PRIOR FROM C", false},
        {"SELECT 1 AS A FETCH C", false},
        {"SELECT 1 AS A READTEXT T.C @P 0 10", false},
        {"SELECT 1 AS A PRINT 'x'", false},
        {"SELECT 1 AS A THROW 50000, 'x', 1", false},
        {"SELECT A THROW 50000, 'x', 1", false},
        {"SELECT 1 AS A WITH X AS (SELECT 2 AS B) SELECT B FROM X", false},
        {"WITH X AS (SELECT 1 AS A) SELECT A FROM X WITH Y AS (SELECT 2 AS B) SELECT B FROM Y", false},
        {"SELECT 1 AS A SELECT 2 AS B", false},
        {"SELECT 1 AS A FROM T WHERE A = (SELECT 1) SELECT 2 AS B", false},
        {"SELECT 1 AS A\nGO\nSELECT 2 AS B", false},
        {"SELECT 1 AS A\r\n  GO 5\r\n", false},
        {"SELECT 1 AS A\nGO", false},
        {"SELECT 1 AS A BREAK", false},
        {"SELECT 1 AS A INSERT T DEFAULT VALUES", false},
        // The same words as a select's own clauses, quoted names and literals.
        {"SELECT A FROM T ORDER BY A OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY", true},
        {"SELECT A FROM T ORDER BY A FETCH FIRST 5 ROWS ONLY", true},
        {"WITH X AS (SELECT 1 AS A) SELECT A FROM X", true},
        {"WITH X AS (SELECT 1 AS A), Y (B) AS (SELECT 2 FROM T WITH (NOLOCK)) SELECT A, B FROM X, Y", true},
        {"SELECT TOP 5 WITH TIES A FROM T ORDER BY A", true},
        {"SELECT A, COUNT(*) FROM T GROUP BY A WITH ROLLUP", true},
        {"SELECT CAST(A AS TIMESTAMP WITH TIME ZONE) FROM T", true},
        {"SELECT A FROM T UNION ALL SELECT B FROM U UNION SELECT C FROM V EXCEPT SELECT D FROM W", true},
        {"SELECT A FROM T WHERE A IN (SELECT B FROM U) AND EXISTS (SELECT 1 FROM V)", true},
        {"SELECT [Open], [Close], \"Fetch\", [Print], [Add], [Go] FROM [dbo].[T]", true},
        {"SELECT N'GO', N'x''y' AS [GO]\n FROM T -- GO\n", true},
        {"SELECT A AS THROW, GOAL, B AS GO FROM T", true},
    });
}

// Firebird's STARTING [WITH] tests how a text begins: its WITH begins no
// statement, on whatever line or behind whatever comment it stands. To SQL
// Server STARTING is a name, and a WITH after it heads a second statement
// only where common table expressions follow it. What the check refuses
// without the operator it refuses with it.
TEST(SqlReading, StartingWithIsFirebirdsOperator)
{
    const TReadCase cases[] = {
        {"SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING WITH 'L'", true},
        {"select nombre from vendedores where nombre starting with :C_INICIO", true},
        {"SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING 'L'", true},
        {"SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE NOT STARTING WITH 'L'", true},
        {"SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING /* con */ WITH\r\n  'L' -- fin\r\n", true},
        {"SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING\nWITH UPPER(:C_INICIO) AND VENDEDOR_ID > 0", true},
        {"WITH V AS (SELECT NOMBRE FROM VENDEDORES WHERE NOMBRE STARTING WITH 'L') SELECT NOMBRE FROM V", true},
        {"SELECT NOMBRE FROM CLIENTES WHERE NOMBRE STARTING WITH 'L' OR NOMBRE CONTAINING 'ez'", true},
        {"SELECT NOMBRE STARTING WITH 'L' AS EMPIEZA FROM VENDEDORES", true},
        {"SELECT A FROM T WHERE A STARTING WITH 'L'; DROP TABLE T", false},
        {"SELECT A FROM T WHERE A STARTING WITH 'L' COMMIT DROP TABLE T", false},
        {"SELECT A FROM T WHERE A STARTING WITH 'L' EXEC xp_cmdshell 'dir'", false},
        {"SELECT A FROM T WHERE A STARTING WITH 'L' EXECUTE PROCEDURE P", false},
        {"SELECT A FROM T WHERE A STARTING WITH 'L' SELECT B FROM U", false},
        {"SELECT A STARTING WITH X AS (SELECT 1 AS B) SELECT B FROM X", false},
        {"SELECT A STARTING WITH RECURSIVE X (B) AS (SELECT 1 FROM T) SELECT B FROM X", false},
        {"SELECT [STARTING] WITH X AS (SELECT 1 AS B) SELECT B FROM X", false},
        {"SELECT A FROM T WHERE A STARTING WITH 'L' WITH LOCK", false},
        {"SELECT A FROM T WHERE A STARTING WITH GEN_ID(G, 1)", false},
        {"SELECT A FROM T WHERE A STARTING WITH NEXT VALUE FOR G", false},
        {"SELECT A INTO COPIA FROM T WHERE A STARTING WITH 'L'", false},
        {"EXECUTE BLOCK RETURNS (A VARCHAR(9)) AS BEGIN FOR SELECT A FROM T WHERE A STARTING WITH 'L' INTO :A "
         "DO SUSPEND; END",
         false},
    };
    for (const TReadCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ConsultaPermitida(text), c.accepted) << c.text;
        // As each driver sends it, its parameters rewritten.
        EXPECT_EQ(ConsultaPermitida(FbParseParams(text).Text), c.accepted) << c.text;
        EXPECT_EQ(ConsultaPermitida(MsParseParams(text).Text), c.accepted) << c.text;
    }
}

// A text of nothing but blanks, comments and semicolons holds no statement
// for either server: it is an empty query. One that either server could read
// otherwise, or that leaves something open, is not.
TEST(SqlReading, OnlyCommentsAndSemicolonsAreAnEmptyQuery)
{
    const std::pair<const char *, bool> cases[] = {
        {"", true},
        {" \r\n\t", true},
        {"/* nada */", true},
        {"-- nada", true},
        {";", true},
        {"-- ventas\r\n/* del mes */ ;\r\n; -- fin\r\n", true},
        {"/* nada */ SELECT 1 FROM T", false},
        {"/* sin cerrar", false},
        {"/* /* */", false},                       // still open for SQL Server
        {"/* fuera /* dentro */ fuera */", false}, // "fuera */" is code to Firebird
        {"-- a\rSELECT 1", false},                 // a line end for one server, not for the other
        {"'' ;", false},
    };
    for (const auto &[text, empty] : cases)
        EXPECT_EQ(ConsultaVacia(QString::fromUtf8(text)), empty) << text;
}

} // namespace
