#pragma once

#include <QString>

#include <vector>

// A custom cube's text runs on Firebird or on SQL Server, and the two cut a
// text into comments, literals, quoted names, numbers and words by rules of
// their own: Firebird ends a block comment at the first "*/" and knows
// q'{...}' literals; SQL Server nests block comments, quotes names in
// brackets and reads "2COMMIT" as a number and a word. A reading follows one
// server's rules, and stops where that server could read the text
// otherwise than the reading does.
enum class TSqlDialect { Firebird, SqlServer };

struct TSqlToken {
    enum Kind { Word, Number, Name, Literal, Symbol };
    Kind kind;
    QString text; // a word upper-cased; a symbol's one character
};

struct TSqlReading {
    std::vector<TSqlToken> tokens;
    // Every comment, literal and quoted name ends; the reading stops at the first that does not.
    bool closed = true;
    // A part the server could read otherwise (a number glued to a word, a
    // character outside the plain ones, a mark that could open or close a
    // comment either way); the reading stops there.
    bool ambiguous = false;
};

TSqlReading ReadSql(const QString &sql, TSqlDialect dialect);
