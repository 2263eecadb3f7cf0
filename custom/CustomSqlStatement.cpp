// Whether a custom cube's text is one select: read token by token, so that
// words inside literals, quoted names and comments count for nothing.
#include "custom/CustomSql.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>
#include <vector>

namespace {

struct TSqlToken {
    enum Kind { Word, Name, Literal, Symbol };
    Kind kind;
    QString text; // a word upper-cased; a symbol's one character
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
           c == QLatin1Char('@');
}

// Where a quoted part that began at `open` ends (after its closing quote); a
// doubled closing quote stays inside. -1 when it is never closed.
qsizetype quotedEnd(const QString &sql, qsizetype open, QChar close)
{
    for (qsizetype j = open + 1; j < sql.size(); ++j) {
        if (sql[j] != close)
            continue;
        if (j + 1 < sql.size() && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

// Firebird's q'{...}' literal: the delimiter after the quote, closed by its
// partner and a quote. -1 when it is never closed.
qsizetype alternativeLiteralEnd(const QString &sql, qsizetype q)
{
    if (q + 2 >= sql.size() || sql[q + 2].isSpace())
        return -1;
    static const QString opening = QStringLiteral("([{<"), closing = QStringLiteral(")]}>");
    const QChar delimiter = sql[q + 2];
    const qsizetype pair = opening.indexOf(delimiter);
    const QChar close = pair >= 0 ? closing[pair] : delimiter;
    for (qsizetype j = q + 3; j + 1 < sql.size(); ++j)
        if (sql[j] == close && sql[j + 1] == QLatin1Char('\''))
            return j + 2;
    return -1;
}

// How a text is cut into tokens: as Firebird reads it, or as SQL Server
// does, which knows no q'{...}' literal (there "q" is a name and the quote
// opens a plain literal).
enum class TSqlDialect { Firebird, SqlServer };

// The tokens of a text, and whether every comment, literal and quoted name
// in it was closed; reading stops at the first that is not.
struct TSqlTokens {
    std::vector<TSqlToken> tokens;
    bool closed = true;
};

// Where a line comment that began at `i` ends: at the first line break of
// either kind, so that no server sees code where this reading sees a comment.
qsizetype lineCommentEnd(const QString &sql, qsizetype i)
{
    for (qsizetype j = i; j < sql.size(); ++j)
        if (sql[j] == QLatin1Char('\n') || sql[j] == QLatin1Char('\r'))
            return j;
    return sql.size();
}

TSqlTokens readTokens(const QString &sql, TSqlDialect dialect)
{
    TSqlTokens read;
    std::vector<TSqlToken> &tokens = read.tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        qsizetype end = i + 1;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i = lineCommentEnd(sql, i);
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                read.closed = false;
                return read;
            }
            i = end + 2;
            continue;
        }
        TSqlToken token{TSqlToken::Symbol, QString(c)};
        if (dialect == TSqlDialect::Firebird && (c == QLatin1Char('q') || c == QLatin1Char('Q')) &&
            next == QLatin1Char('\'')) {
            end = alternativeLiteralEnd(sql, i);
            token.kind = TSqlToken::Literal;
        } else if (c == QLatin1Char('\'')) {
            end = quotedEnd(sql, i, c);
            token.kind = TSqlToken::Literal;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            end = quotedEnd(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            token.kind = TSqlToken::Name;
        } else if (isWordChar(c)) {
            while (end < n && isWordChar(sql[end]))
                ++end;
            token = {TSqlToken::Word, sql.mid(i, end - i).toUpper()};
        }
        if (end < 0) {
            read.closed = false;
            return read;
        }
        tokens.push_back(token);
        i = end;
    }
    return read;
}

// The tokens as Firebird reads them; nothing when a comment, literal or
// quoted name is left open.
std::optional<std::vector<TSqlToken>> sqlTokens(const QString &sql)
{
    TSqlTokens read = readTokens(sql, TSqlDialect::Firebird);
    if (!read.closed)
        return std::nullopt;
    return std::move(read.tokens);
}

// Reads a statement's tokens from the front.
class TTokenCursor {
public:
    explicit TTokenCursor(const std::vector<TSqlToken> &tokens) : tokens_(tokens) {}

    bool Word(const char *word) { return Take(TSqlToken::Word, QLatin1String(word)); }
    bool Symbol(char symbol) { return Take(TSqlToken::Symbol, QString(QLatin1Char(symbol))); }
    bool At(char symbol) const { return Is(pos_, TSqlToken::Symbol, QString(QLatin1Char(symbol))); }
    // A plain or quoted name.
    bool Name()
    {
        if (pos_ >= tokens_.size() || (tokens_[pos_].kind != TSqlToken::Word && tokens_[pos_].kind != TSqlToken::Name))
            return false;
        ++pos_;
        return true;
    }
    // A part in parentheses, whatever it holds.
    bool Group()
    {
        if (!Symbol('('))
            return false;
        for (int depth = 1; pos_ < tokens_.size(); ++pos_) {
            if (At('('))
                ++depth;
            else if (At(')') && --depth == 0) {
                ++pos_;
                return true;
            }
        }
        return false;
    }

private:
    bool Is(size_t at, TSqlToken::Kind kind, const QString &text) const
    {
        return at < tokens_.size() && tokens_[at].kind == kind && tokens_[at].text == text;
    }
    bool Take(TSqlToken::Kind kind, const QString &text)
    {
        if (!Is(pos_, kind, text))
            return false;
        ++pos_;
        return true;
    }

    const std::vector<TSqlToken> &tokens_;
    size_t pos_ = 0;
};

// "WITH [RECURSIVE] name [(columns)] AS (...) [, ...]": the common table
// expressions before the statement itself.
bool skipCommonTableExpressions(TTokenCursor &c)
{
    c.Word("RECURSIVE");
    do {
        if (!c.Name())
            return false;
        if (c.At('(') && !c.Group())
            return false;
        if (!c.Word("AS") || !c.Group())
            return false;
    } while (c.Symbol(','));
    return true;
}

// Words that make a select write or lock: SELECT ... INTO a table,
// Firebird's WITH LOCK, and a generator or sequence stepped on, which no
// transaction undoes, read-only or not.
bool writesOrLocks(const std::vector<TSqlToken> &tokens)
{
    auto word = [&](size_t i, const char *w) {
        return i < tokens.size() && tokens[i].kind == TSqlToken::Word && tokens[i].text == QLatin1String(w);
    };
    for (size_t i = 0; i < tokens.size(); ++i)
        if (word(i, "INTO") || (word(i, "WITH") && word(i + 1, "LOCK")) || word(i, "GEN_ID") ||
            (word(i, "NEXT") && word(i + 1, "VALUE") && word(i + 2, "FOR")))
            return true;
    return false;
}

// Words that begin a statement. SQL Server needs no semicolon between
// statements, so one of these standing as a word after the select has begun
// starts a second statement ("SELECT 1 AS A COMMIT DROP TABLE T"); none of
// them has a place inside a select.
bool beginsStatement(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("EXEC"),      QStringLiteral("EXECUTE"),    QStringLiteral("DROP"),
        QStringLiteral("TRUNCATE"),  QStringLiteral("SHUTDOWN"),   QStringLiteral("ALTER"),
        QStringLiteral("CREATE"),    QStringLiteral("GRANT"),      QStringLiteral("REVOKE"),
        QStringLiteral("DENY"),      QStringLiteral("DECLARE"),    QStringLiteral("SET"),
        QStringLiteral("BACKUP"),    QStringLiteral("RESTORE"),    QStringLiteral("DBCC"),
        QStringLiteral("KILL"),      QStringLiteral("USE"),        QStringLiteral("BEGIN"),
        QStringLiteral("COMMIT"),    QStringLiteral("ROLLBACK"),   QStringLiteral("SAVE"),
        QStringLiteral("MERGE"),     QStringLiteral("WAITFOR"),    QStringLiteral("RECONFIGURE"),
        QStringLiteral("CHECKPOINT"), QStringLiteral("BULK"),      QStringLiteral("SETUSER"),
        QStringLiteral("REVERT"),    QStringLiteral("ENABLE"),     QStringLiteral("DISABLE"),
        QStringLiteral("DEALLOCATE"), QStringLiteral("IF"),        QStringLiteral("WHILE"),
        QStringLiteral("GOTO"),      QStringLiteral("RETURN"),
    };
    return words.contains(word);
}

// Firebird's "CHARACTER SET name" in a cast or a column type, the one place
// where SET belongs in a select: only before the name of a character set.
bool characterSetAt(const std::vector<TSqlToken> &tokens, size_t set)
{
    static const QRegularExpression charsetName(QStringLiteral(
        "^(NONE|OCTETS|ASCII|UNICODE_FSS|UTF8|SJIS_0208|EUCJ_0208|DOS\\d+|ISO8859_\\d+|WIN\\d+|NEXT|CYRL|KOI8[RU]|"
        "BIG_5|GB_2312|KSC_5601|GBK|CP943C|TIS620|GB18030)$"));
    return set > 0 && set + 1 < tokens.size() && tokens[set - 1].kind == TSqlToken::Word &&
           tokens[set - 1].text == QLatin1String("CHARACTER") && tokens[set + 1].kind == TSqlToken::Word &&
           charsetName.match(tokens[set + 1].text).hasMatch();
}

bool startsAnotherStatement(const std::vector<TSqlToken> &tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == TSqlToken::Word && beginsStatement(tokens[i].text) &&
            !(tokens[i].text == QLatin1String("SET") && characterSetAt(tokens, i)))
            return true;
    return false;
}

// Words that hand a text to another server or file to run there: what that
// text does sits inside a literal where no reading here can see it.
bool runsElsewhere(const std::vector<TSqlToken> &tokens)
{
    static const QSet<QString> words = {
        QStringLiteral("OPENQUERY"),
        QStringLiteral("OPENROWSET"),
        QStringLiteral("OPENDATASOURCE"),
    };
    for (const TSqlToken &t : tokens)
        if (t.kind == TSqlToken::Word && words.contains(t.text))
            return true;
    return false;
}

// Whether one reading of the text holds anything but a single select: a
// semicolon before its end, a write or lock, a second statement or a text
// run elsewhere.
bool holdsMoreThanASelect(std::vector<TSqlToken> tokens)
{
    // A semicolon may only end the statement.
    while (!tokens.empty() && tokens.back().kind == TSqlToken::Symbol && tokens.back().text == QLatin1String(";"))
        tokens.pop_back();
    for (const TSqlToken &t : tokens)
        if (t.kind == TSqlToken::Symbol && t.text == QLatin1String(";"))
            return true;
    return writesOrLocks(tokens) || startsAnotherStatement(tokens) || runsElsewhere(tokens);
}

} // namespace

bool ConsultaDeLectura(const QString &consulta)
{
    const std::optional<std::vector<TSqlToken>> tokens = sqlTokens(consulta);
    if (!tokens || holdsMoreThanASelect(*tokens))
        return false;
    // Read also as SQL Server reads it; a text it cannot read to the end it
    // compiles and runs no part of.
    const TSqlTokens asSqlServer = readTokens(consulta, TSqlDialect::SqlServer);
    if (asSqlServer.closed && holdsMoreThanASelect(asSqlServer.tokens))
        return false;
    TTokenCursor c(*tokens);
    if (c.Word("WITH") && !skipCommonTableExpressions(c))
        return false;
    return c.Word("SELECT");
}

bool ConsultaPermitida(const QString &consulta)
{
    return !ConsultaAlteraDatos(consulta) && ConsultaDeLectura(consulta);
}
