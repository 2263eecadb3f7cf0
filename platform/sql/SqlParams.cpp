/*
 * Rewrites the ":NAME" parameters of a SQL text by reading the text with ReadSql for one dialect
 * and replacing each parameter's colon and name, while every other character is copied unchanged
 * by its offsets. replaceParams walks the tokens, uses SqlParamAt to find where a parameter opens,
 * and asks a callback for the replacement text. SqlReplaceParams gives that callback the
 * upper-cased name and the mark as written. SqlRewriteParams builds the server's marker, wraps it
 * in a CAST when a type is known and SqlParamBareOnly allows one, and records each name in order.
 */
#include "platform/sql/SqlParams.h"

namespace {

bool isColon(const TSqlToken &t)
{
    return t.kind == TSqlToken::Symbol && t.text == QLatin1String(":");
}

// Word tokens are upper-cased by the reader, so `word` must be given in upper case to match, e.g.
// "OFFSET".
bool isWord(const TSqlToken &t, const char *word)
{
    return t.kind == TSqlToken::Word && t.text == QLatin1String(word);
}

// Each parameter as `written` gives it for the colon's token index.
QString replaceParams(const QString &sql, TSqlDialect dialect,
                      const std::function<QString(const std::vector<TSqlToken> &tokens, size_t colon)> &written)
{
    QString out;
    out.reserve(sql.size());
    const TSqlReading reading = ReadSql(sql, dialect);
    const std::vector<TSqlToken> &tokens = reading.tokens;
    // Offset in sql up to which text has already gone to out; the text between parameters is
    // copied from sql itself, not rebuilt from tokens.
    qsizetype copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!SqlParamAt(tokens, i, dialect))
            continue;
        // SqlParamAt only returns true when token i + 1 exists, so this index is in range.
        const TSqlToken &name = tokens[i + 1];
        out += QStringView(sql).mid(copied, tokens[i].begin - copied);
        out += written(tokens, i);
        // For "a=:X+1" the colon begins at 2 and X ends at 4, so copied becomes 4 and the next
        // copy starts at "+1".
        copied = name.end;
        // Skips the name token so it is not examined as a possible colon.
        ++i;
    }
    // Blanks, comments and whatever the reading could not close go over as they are.
    out += QStringView(sql).mid(copied);
    return out;
}

} // namespace

bool SqlParamAt(const std::vector<TSqlToken> &tokens, size_t i, TSqlDialect dialect)
{
    // The name must be a Word token that begins exactly where the colon ends: ": X" and ":'a'" are
    // not parameters.
    if (i + 1 >= tokens.size() || !isColon(tokens[i]))
        return false;
    const TSqlToken &name = tokens[i + 1];
    if (name.kind != TSqlToken::Word || name.begin != tokens[i].end)
        return false;
    // For SQL Server, in "T::M" the first colon is followed by a colon, not a word, and the second
    // has a colon glued before it, so neither opens a parameter.
    return !(dialect == TSqlDialect::SqlServer && i > 0 && isColon(tokens[i - 1]) &&
             tokens[i - 1].end == tokens[i].begin);
}

bool SqlParamBareOnly(const std::vector<TSqlToken> &tokens, size_t i)
{
    if (i == 0)
        return false;
    const TSqlToken &before = tokens[i - 1];
    if (isWord(before, "OFFSET"))
        return true;
    // The i >= 2 check keeps tokens[i - 2] in range for a statement that begins with FIRST or
    // NEXT.
    return (isWord(before, "FIRST") || isWord(before, "NEXT")) && i >= 2 && isWord(tokens[i - 2], "FETCH");
}

QString SqlReplaceParams(const QString &sql, TSqlDialect dialect,
                         const std::function<QString(const QString &name, QStringView mark)> &written)
{
    return replaceParams(sql, dialect, [&](const std::vector<TSqlToken> &tokens, size_t colon) {
        const TSqlToken &name = tokens[colon + 1];
        // The mark runs from the colon to the end of the name, so it keeps the case the text was
        // written in.
        return written(name.text, QStringView(sql).mid(tokens[colon].begin, name.end - tokens[colon].begin));
    });
}

TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect,
                                  const std::function<QString(const QString &name)> &typeOf)
{
    TSqlParsedParams out;
    out.Text = replaceParams(sql, dialect, [&](const std::vector<TSqlToken> &tokens, size_t colon) {
        const QString &name = tokens[colon + 1].text;
        // One entry per occurrence, in text order, so a repeated name is listed each time it
        // appears.
        out.Names << name;
        // Firebird's "?" is positional, so Names gives the binding order; SQL Server gets "@" and
        // the upper-cased name.
        const QString marker = dialect == TSqlDialect::Firebird ? QStringLiteral("?") : QLatin1Char('@') + name;
        // Without typeOf, or with an empty type, the marker stays bare.
        const QString type = typeOf ? typeOf(name) : QString();
        if (type.isEmpty() || SqlParamBareOnly(tokens, colon))
            return marker;
        // In parentheses: FIRST and SKIP take a parameter, or an expression
        // only in parentheses.
        return QStringLiteral("(CAST(%1 AS %2))").arg(marker, type);
    });
    return out;
}

TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect)
{
    // nullptr becomes an empty std::function, which the typeOf test above treats as absent.
    return SqlRewriteParams(sql, dialect, nullptr);
}
