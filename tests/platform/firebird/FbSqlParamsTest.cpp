/*
 * Checks two SQL text scanners. FbParseParams replaces each :NAME outside string literals, quoted
 * identifiers and comments with ?, and returns the rewritten text with the names upper-cased in
 * order, repeats included. TFbScript::SplitStatements cuts a script at its current terminator,
 * follows SET TERM, leaves out SET lines and comments between statements, and keeps terminators
 * that sit inside quotes.
 */
#include "platform/firebird/FbSqlParams.h"
#include "platform/firebird/FbScript.h"

#include <gtest/gtest.h>

TEST(FbSqlParams, FindsNamesOutsideQuotesAndComments)
{
    // Each case gives the SQL, the text expected back, and the names in order. ":nom" yields "NOM"
    // and a repeated :X is listed twice, while ":1" is no name. A colon inside '...', "...", a
    // q'..' literal of any delimiter, an introducer's literal or a comment is left alone.
    struct Case {
        const char *sql;
        const char *text;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", {"A"}},
        {"WHERE NOMBRE =:nom", "WHERE NOMBRE =?", {"NOM"}},
        {"BETWEEN :FECHA_INICIAL AND :FECHA_FINAL", "BETWEEN ? AND ?", {"FECHA_INICIAL", "FECHA_FINAL"}},
        {"A = :X OR B = :X", "A = ? OR B = ?", {"X", "X"}},
        {"'10:30' || :P", "'10:30' || ?", {"P"}},
        {"'it''s :no' = :yes", "'it''s :no' = ?", {"YES"}},
        {"\"COL:X\" = 1", "\"COL:X\" = 1", {}},
        {"-- :not\nX = :Y", "-- :not\nX = ?", {"Y"}},
        {"/* :not */ X = :Y", "/* :not */ X = ?", {"Y"}},
        {"CAST(:D AS DATE)", "CAST(? AS DATE)", {"D"}},
        {"a :1 b", "a :1 b", {}},
        // Firebird's literals of any delimiter, and an introducer's literal.
        {"q'{:A}' || Q'(:B)' || q'[:C]' || q'<:D>' || q'?:E?' = :F", "q'{:A}' || Q'(:B)' || q'[:C]' || q'<:D>' || q'?:E?' = ?",
         {"F"}},
        {"SELECT '/*' AS Z, q'?' :C_A' , GEN_ID(G, -1) AS B -- ?'\nFROM RDB$DATABASE",
         "SELECT '/*' AS Z, q'?' :C_A' , GEN_ID(G, -1) AS B -- ?'\nFROM RDB$DATABASE", {}},
        {"_UTF8':A' = :B", "_UTF8':A' = ?", {"B"}},
    };
    for (const Case &c : cases) {
        const FbParsedSql p = FbParseParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.Text, QString::fromUtf8(c.text)) << c.sql;
        // Names compare as a whole list, so both order and duplicates count.
        EXPECT_EQ(p.Names, c.names) << c.sql;
    }
}

TEST(FbScriptSplit, HonoursTerminatorsQuotesAndComments)
{
    // The terminator becomes ^ for the procedure, whose inner semicolons must not split it, and
    // then goes back to ;.
    const QString script = QStringLiteral(
        "SET SQL DIALECT 3;\n"
        "CREATE TABLE T (A INTEGER); -- first\n"
        "INSERT INTO T VALUES (';');\n"
        "/* a ; comment */\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n");
    const QStringList s = TFbScript::SplitStatements(script);
    // There are four statements: SET SQL DIALECT and both SET TERM lines yield none, and the
    // comments between statements are dropped.
    ASSERT_EQ(s.size(), 4);
    // Each statement comes back without its terminator and without the comment that trails it on
    // the line.
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE T (A INTEGER)"));
    EXPECT_EQ(s[1], QStringLiteral("INSERT INTO T VALUES (';')"));
    // The body keeps its own semicolons; only the ^ terminator is removed.
    EXPECT_EQ(s[2], QStringLiteral("CREATE PROCEDURE P RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END"));
    EXPECT_EQ(s[3], QStringLiteral("COMMIT"));
}
