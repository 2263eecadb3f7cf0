// libFuzzer target: any text read by the one reader of SQL text. For every
// text, and for each server, the text its driver sends (":NAME" rewritten)
// reads as the written one with a marker for each parameter; a text the
// custom cubes' check accepts is accepted once rewritten. A text that breaks
// either aborts the run.
#include "custom/CustomSql.h"

#include "platform/firebird/FbSqlParams.h"
#include "platform/sql/SqlParams.h"
#include "platform/sqlserver/MsSqlParams.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString TokenText(TSqlToken::Kind kind, const QString &text)
{
    return QString::number(int(kind)) + QLatin1Char(' ') + text;
}

QStringList TokensOf(const QString &sql, TSqlDialect dialect)
{
    QStringList out;
    for (const TSqlToken &t : ReadSql(sql, dialect).tokens)
        out << TokenText(t.kind, t.text);
    return out;
}

// The written text's tokens with each parameter as the server gets it.
QStringList WithMarkers(const QString &sql, TSqlDialect dialect)
{
    const std::vector<TSqlToken> tokens = ReadSql(sql, dialect).tokens;
    QStringList out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!SqlParamAt(tokens, i, dialect)) {
            out << TokenText(tokens[i].kind, tokens[i].text);
            continue;
        }
        if (dialect == TSqlDialect::Firebird) {
            out << TokenText(TSqlToken::Symbol, QStringLiteral("?"));
        } else {
            out << TokenText(TSqlToken::Symbol, QStringLiteral("@"));
            out << TokenText(TSqlToken::Word, tokens[i + 1].text);
        }
        ++i;
    }
    return out;
}

void Fail(const char *what, const QString &sql)
{
    std::fprintf(stderr, "%s:\n%s\n", what, sql.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString firebird = FbParseParams(sql).Text;
    const QString sqlServer = MsParseParams(sql).Text;
    if (TokensOf(firebird, TSqlDialect::Firebird) != WithMarkers(sql, TSqlDialect::Firebird))
        Fail("Firebird reads the rewritten text otherwise", sql);
    if (TokensOf(sqlServer, TSqlDialect::SqlServer) != WithMarkers(sql, TSqlDialect::SqlServer))
        Fail("SQL Server reads the rewritten text otherwise", sql);
    if (ConsultaPermitida(sql) && !(ConsultaPermitida(firebird) && ConsultaPermitida(sqlServer)))
        Fail("the check accepts a text it refuses once rewritten", sql);
    return 0;
}
