#pragma once

#include <QString>

#include <vector>

// The one reader of SQL text. A text runs on Firebird or on SQL Server, and
// the two cut it into comments, literals, quoted names, numbers and words by
// rules of their own: Firebird ends a block comment at the first "*/" and
// knows q'{...}' literals; SQL Server nests block comments, quotes names in
// brackets and reads "2COMMIT" as a number and a word. A reading follows one
// server's rules. Where that server could read the text otherwise than the
// reading does, the reading says so and reads on as best it can: the
// statement check refuses such a text, the drivers' parameter rewrite only
// needs to know where literals, quoted names and comments lie.
enum class TSqlDialect { Firebird, SqlServer };

struct TSqlToken {
    enum Kind { Word, Number, Name, Literal, Symbol };
    Kind kind;
    QString text;       // a word upper-cased; a symbol's one character
    qsizetype begin = 0; // where the token stands in the text read
    qsizetype end = 0;   // just after it
};

struct TSqlReading {
    std::vector<TSqlToken> tokens;
    // Every comment, literal and quoted name ends; the reading stops at the first that does not.
    bool closed = true;
    qsizetype unclosedAt = -1; // where the part that never ends begins, when one does not
    // A part the server could read otherwise (a number glued to a word, a
    // character outside the plain ones, a mark that could open or close a
    // comment either way).
    bool ambiguous = false;
};

TSqlReading ReadSql(const QString &sql, TSqlDialect dialect);

// Where a word that goes on at `from` ends, as both readings end one: at the
// first character that is no letter, digit, "_" or "$" (`from` itself when
// that one is none).
qsizetype SqlWordEnd(const QString &sql, qsizetype from);
