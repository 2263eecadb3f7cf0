#include "platform/sql/SqlParams.h"

namespace {

bool isColon(const TSqlToken &t)
{
    return t.kind == TSqlToken::Symbol && t.text == QLatin1String(":");
}

} // namespace

bool SqlParamAt(const std::vector<TSqlToken> &tokens, size_t i, TSqlDialect dialect)
{
    if (i + 1 >= tokens.size() || !isColon(tokens[i]))
        return false;
    const TSqlToken &name = tokens[i + 1];
    if (name.kind != TSqlToken::Word || name.begin != tokens[i].end)
        return false;
    return !(dialect == TSqlDialect::SqlServer && i > 0 && isColon(tokens[i - 1]) &&
             tokens[i - 1].end == tokens[i].begin);
}

TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect)
{
    TSqlParsedParams out;
    out.Text.reserve(sql.size());
    const TSqlReading reading = ReadSql(sql, dialect);
    const std::vector<TSqlToken> &tokens = reading.tokens;
    qsizetype copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!SqlParamAt(tokens, i, dialect))
            continue;
        const TSqlToken &name = tokens[i + 1];
        out.Text += QStringView(sql).mid(copied, tokens[i].begin - copied);
        out.Text += dialect == TSqlDialect::Firebird ? QStringLiteral("?") : QLatin1Char('@') + name.text;
        out.Names << name.text;
        copied = name.end;
        ++i;
    }
    // Blanks, comments and whatever the reading could not close go over as they are.
    out.Text += QStringView(sql).mid(copied);
    return out;
}
