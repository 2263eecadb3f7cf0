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

} // namespace
