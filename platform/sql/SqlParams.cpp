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

QString SqlReplaceParams(const QString &sql, TSqlDialect dialect,
                         const std::function<QString(const QString &name, QStringView mark)> &written)
{
    QString out;
    out.reserve(sql.size());
    const TSqlReading reading = ReadSql(sql, dialect);
    const std::vector<TSqlToken> &tokens = reading.tokens;
    qsizetype copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!SqlParamAt(tokens, i, dialect))
            continue;
        const TSqlToken &name = tokens[i + 1];
        out += QStringView(sql).mid(copied, tokens[i].begin - copied);
        out += written(name.text, QStringView(sql).mid(tokens[i].begin, name.end - tokens[i].begin));
        copied = name.end;
        ++i;
    }
    // Blanks, comments and whatever the reading could not close go over as they are.
    out += QStringView(sql).mid(copied);
    return out;
}

TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect)
{
    TSqlParsedParams out;
    out.Text = SqlReplaceParams(sql, dialect, [&](const QString &name, QStringView) {
        out.Names << name;
        return dialect == TSqlDialect::Firebird ? QStringLiteral("?") : QLatin1Char('@') + name;
    });
    return out;
}
