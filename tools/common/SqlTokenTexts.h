#pragma once

// The tokens of a SQL reading as texts ("kind text"), to compare a written
// text's reading with its rewritten one: the fuzz target of the reader and
// the tests of the rewrite share them.

#include "platform/sql/SqlParams.h"

#include <QStringList>

inline QString SqlTokenText(TSqlToken::Kind kind, const QString &text)
{
    return QString::number(int(kind)) + QLatin1Char(' ') + text;
}

inline QStringList SqlTokenTexts(const QString &sql, TSqlDialect dialect)
{
    QStringList out;
    for (const TSqlToken &t : ReadSql(sql, dialect).tokens)
        out << SqlTokenText(t.kind, t.text);
    return out;
}

// The written text's tokens with each parameter as the server gets it: "?"
// for Firebird, "@" and the name for SQL Server.
inline QStringList SqlTokenTextsWithMarkers(const QString &sql, TSqlDialect dialect)
{
    const std::vector<TSqlToken> tokens = ReadSql(sql, dialect).tokens;
    QStringList out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!SqlParamAt(tokens, i, dialect)) {
            out << SqlTokenText(tokens[i].kind, tokens[i].text);
            continue;
        }
        if (dialect == TSqlDialect::Firebird) {
            out << SqlTokenText(TSqlToken::Symbol, QStringLiteral("?"));
        } else {
            out << SqlTokenText(TSqlToken::Symbol, QStringLiteral("@"));
            out << SqlTokenText(TSqlToken::Word, tokens[i + 1].text);
        }
        ++i;
    }
    return out;
}
