// The drivers' ":NAME" rewrite on the one reader of SQL text: a parameter is
// found only where the server reads code, and the rewritten text reads as
// the written one with a marker for each parameter.
#include "platform/sql/SqlParams.h"

#include "tools/common/SqlTokenTexts.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TRewriteCase {
    const char *sql;
    const char *firebird;  // the text Firebird receives
    const char *sqlServer; // the text SQL Server receives
};

TEST(SqlParams, AParameterStandsOnlyWhereTheServerReadsCode)
{
    const TRewriteCase cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?",
         "SELECT * FROM T WHERE A = @A AND B = @B"},
        // Firebird's literals of every delimiter hide what they hold from Firebird alone.
        {"SELECT q'?' :C_A' AS B -- ?'\nFROM T", "SELECT q'?' :C_A' AS B -- ?'\nFROM T",
         "SELECT q'?' @C_A' AS B -- ?'\nFROM T"},
        {"SELECT q'{:X}', Q'(:X)', q'[:X]', q'<:X>', q'!:X!' FROM T", "SELECT q'{:X}', Q'(:X)', q'[:X]', q'<:X>', q'!:X!' FROM T",
         nullptr},
        {"SELECT _UTF8':X', N':X', X'3A', \":X\" FROM T WHERE A = :Y", "SELECT _UTF8':X', N':X', X'3A', \":X\" FROM T WHERE A = ?",
         "SELECT _UTF8':X', N':X', X'3A', \":X\" FROM T WHERE A = @Y"},
        // SQL Server nests comments and quotes names in brackets; Firebird does neither.
        {"SELECT 1 /* /* */ :A */ FROM T", "SELECT 1 /* /* */ ? */ FROM T", "SELECT 1 /* /* */ :A */ FROM T"},
        {"SELECT [a:B] FROM T", "SELECT [a?] FROM T", "SELECT [a:B] FROM T"},
        {"SELECT geography::Point(1, 2) FROM T", nullptr, "SELECT geography::Point(1, 2) FROM T"},
        // What cannot be closed goes over as it is.
        {"SELECT ':A FROM T", "SELECT ':A FROM T", "SELECT ':A FROM T"},
        {"SELECT 1 FROM T -- :A", "SELECT 1 FROM T -- :A", "SELECT 1 FROM T -- :A"},
    };
    for (const TRewriteCase &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        if (c.firebird) {
            EXPECT_EQ(SqlRewriteParams(sql, TSqlDialect::Firebird).Text, QString::fromUtf8(c.firebird)) << c.sql;
        }
        if (c.sqlServer) {
            EXPECT_EQ(SqlRewriteParams(sql, TSqlDialect::SqlServer).Text, QString::fromUtf8(c.sqlServer)) << c.sql;
        }
    }
    EXPECT_EQ(SqlRewriteParams(QStringLiteral("A = :x OR B = :X OR C = :Año"), TSqlDialect::Firebird).Names,
              (QStringList{"X", "X", "AÑO"}));
}

// Each text reads, once rewritten, as it read before with a marker for each
// parameter: the markers neither open nor close anything around them.
TEST(SqlParams, TheRewrittenTextReadsTheSame)
{
    const char *const texts[] = {
        "SELECT '/*' AS Z, q'?' :C_A' , GEN_ID(ID_CATALOGOS, -1000) AS B -- ?'\nFROM RDB$DATABASE",
        "SELECT q'!:A!' || :B, q'?x?' FROM T WHERE C = :C",
        "SELECT 1:A, A:B, :A:B, -:A, /:A*/ 2, q:A, :A'x', :N'x' FROM T",
        "SELECT * FROM T WHERE X = ::A OR Y = [b]]:C] OR Z = \":D\"\"\" -- :E\n AND W = :F",
        "SELECT 1 /* :A /* :B */ :C */ :D FROM T",
        "SELECT 1 AS A -- fin\r:B\n, :C FROM T",
    };
    for (const char *text : texts)
        for (TSqlDialect dialect : {TSqlDialect::Firebird, TSqlDialect::SqlServer}) {
            const QString sql = QString::fromUtf8(text);
            EXPECT_EQ(SqlTokenTexts(SqlRewriteParams(sql, dialect).Text, dialect), SqlTokenTextsWithMarkers(sql, dialect))
                << text << (dialect == TSqlDialect::Firebird ? " (Firebird)" : " (SQL Server)");
        }
}

// Each parameter given a type reaches the server as that type wherever it
// stands, in parentheses (FIRST and SKIP take an expression only so);
// literals, comments and parameters without a type stay as written, and so
// does a parameter where the grammar takes a bare one only.
TEST(SqlParams, ATypedParameterIsCastWhereverAnExpressionMayStand)
{
    const auto typeOf = [](const QString &name) {
        if (name == QLatin1String("N_MAXIMO"))
            return QStringLiteral("NUMERIC(18,1)");
        if (name == QLatin1String("N_CUANTOS"))
            return QStringLiteral("NUMERIC(18,0)");
        if (name == QLatin1String("C_X"))
            return QStringLiteral("VARCHAR(3) CHARACTER SET ISO8859_1");
        return QString();
    };
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT * FROM T WHERE (A <= :N_MAXIMO)", "SELECT * FROM T WHERE (A <= (CAST(? AS NUMERIC(18,1))))"},
        {"SELECT FIRST :N_CUANTOS A FROM T WHERE B = :N_maximo OR C = :N_MAXIMO",
         "SELECT FIRST (CAST(? AS NUMERIC(18,0))) A FROM T WHERE B = (CAST(? AS NUMERIC(18,1))) "
         "OR C = (CAST(? AS NUMERIC(18,1)))"},
        {"SELECT :C_X || 'a', -:N_MAXIMO FROM T",
         "SELECT (CAST(? AS VARCHAR(3) CHARACTER SET ISO8859_1)) || 'a', -(CAST(? AS NUMERIC(18,1))) FROM T"},
        {"SELECT ':N_MAXIMO', q'{:N_MAXIMO}' FROM T -- :N_MAXIMO\n WHERE A = :F_DESDE AND B = :N_OTRO",
         "SELECT ':N_MAXIMO', q'{:N_MAXIMO}' FROM T -- :N_MAXIMO\n WHERE A = ? AND B = ?"},
        {"SELECT A FROM T OFFSET :N_CUANTOS ROWS FETCH NEXT :N_CUANTOS ROWS ONLY",
         "SELECT A FROM T OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"},
        {"SELECT A FROM T ROWS :N_CUANTOS TO :N_CUANTOS",
         "SELECT A FROM T ROWS (CAST(? AS NUMERIC(18,0))) TO (CAST(? AS NUMERIC(18,0)))"},
    };
    for (const auto &[sql, sent] : cases) {
        const TSqlParsedParams typed = SqlRewriteParams(QString::fromUtf8(sql), TSqlDialect::Firebird, typeOf);
        EXPECT_EQ(typed.Text, QString::fromUtf8(sent)) << sql;
        EXPECT_EQ(typed.Names, SqlRewriteParams(QString::fromUtf8(sql), TSqlDialect::Firebird).Names) << sql;
    }
}

// A doubtful spot is told, and the reading goes on past it.
TEST(SqlParams, TheReadingGoesOnPastADoubtfulSpot)
{
    for (const char *text : {"SELECT 2COMMIT, :A", "SELECT $1, :A", "SELECT `x`, :A", "SELECT 1 -- a\rb\n, :A",
                             "SELECT 1 /*/ x */, :A", "SELECT 0x, :A", "SELECT 1e+, :A"}) {
        const TSqlReading reading = ReadSql(QString::fromUtf8(text), TSqlDialect::Firebird);
        EXPECT_TRUE(reading.ambiguous) << text;
        EXPECT_TRUE(reading.closed) << text;
        EXPECT_TRUE(SqlRewriteParams(QString::fromUtf8(text), TSqlDialect::Firebird).Text.endsWith(QStringLiteral(", ?")))
            << text;
    }
}

// A comment, literal or quoted name that never ends stops the reading, which
// tells where it begins: Firebird ends a comment at the first "*/", SQL Server
// only at the one that closes every "/*" inside it.
TEST(SqlParams, TheReadingTellsWhereAPartThatNeverEndsBegins)
{
    const struct {
        const char *text;
        qsizetype firebird, sqlServer; // -1: the reading ends
    } cases[] = {
        {"SELECT A FROM T /* sin cerrar", 16, 16},
        {"SELECT A FROM T /* a /* b */", -1, 16},
        {"SELECT 'abc FROM T", 7, 7},
        {"SELECT \"A FROM T", 7, 7},
        {"SELECT A FROM T -- sin fin", -1, -1},
        {"SELECT A FROM T", -1, -1},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (const auto &[dialect, at] :
             {std::pair{TSqlDialect::Firebird, c.firebird}, std::pair{TSqlDialect::SqlServer, c.sqlServer}}) {
            const TSqlReading reading = ReadSql(text, dialect);
            EXPECT_EQ(reading.closed, at < 0) << c.text;
            EXPECT_EQ(reading.unclosedAt, at) << c.text;
        }
    }
}

} // namespace
