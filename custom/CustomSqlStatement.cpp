// Whether a custom cube's text is one select on either server: read token
// by token as each server reads it, so that words inside its literals, quoted
// names and comments count for nothing.
#include "custom/CustomSql.h"

#include "platform/firebird/FbSqlParams.h"
#include "platform/sql/SqlReading.h"
#include "platform/sqlserver/MsSqlParams.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace {

// Reads a statement's tokens from the front.
class TTokenCursor {
public:
    explicit TTokenCursor(const std::vector<TSqlToken> &tokens, size_t from = 0) : tokens_(tokens), pos_(from) {}

    bool Word(const char *word) { return Take(TSqlToken::Word, QLatin1String(word)); }
    bool Symbol(char symbol) { return Take(TSqlToken::Symbol, QString(QLatin1Char(symbol))); }
    bool At(char symbol) const { return Is(pos_, TSqlToken::Symbol, QString(QLatin1Char(symbol))); }
    // A plain or quoted name; SQL Server's [name] is, to Firebird, the
    // symbols around it.
    bool Name()
    {
        if (Symbol('[')) {
            while (pos_ < tokens_.size())
                if (!Symbol(']'))
                    ++pos_;
                else
                    return true;
            return false;
        }
        if (pos_ >= tokens_.size() || (tokens_[pos_].kind != TSqlToken::Word && tokens_[pos_].kind != TSqlToken::Name))
            return false;
        ++pos_;
        return true;
    }
    size_t Pos() const { return pos_; }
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
    size_t pos_;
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

// SQL Server's table hints that take locks a plain read does not, or hold
// them to the end of the transaction.
bool isLockHint(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("HOLDLOCK"), QStringLiteral("SERIALIZABLE"), QStringLiteral("REPEATABLEREAD"),
        QStringLiteral("TABLOCK"),  QStringLiteral("TABLOCKX"),     QStringLiteral("UPDLOCK"),
        QStringLiteral("XLOCK"),    QStringLiteral("PAGLOCK"),      QStringLiteral("ROWLOCK"),
        QStringLiteral("READCOMMITTEDLOCK"),
    };
    return words.contains(word);
}

// Words that make a select write or lock: SELECT ... INTO a table,
// Firebird's WITH LOCK and SQL Server's lock hints (a custom cube locks no
// rows), and a generator or sequence stepped on, which no transaction
// undoes, read-only or not.
bool writesOrLocks(const std::vector<TSqlToken> &tokens)
{
    auto word = [&](size_t i, const char *w) {
        return i < tokens.size() && tokens[i].kind == TSqlToken::Word && tokens[i].text == QLatin1String(w);
    };
    for (size_t i = 0; i < tokens.size(); ++i)
        if (word(i, "INTO") || (word(i, "WITH") && word(i + 1, "LOCK")) || word(i, "GEN_ID") ||
            (word(i, "NEXT") && word(i + 1, "VALUE") && word(i + 2, "FOR")) ||
            (tokens[i].kind == TSqlToken::Word && isLockHint(tokens[i].text)))
            return true;
    return false;
}

// Words that begin a statement. SQL Server needs no semicolon between
// statements, so one of these standing as a word after the select has begun
// starts a second statement ("SELECT 1 AS A COMMIT DROP TABLE T"). All but
// THROW are reserved words to SQL Server, never a bare name, and none has a
// place inside a select. FETCH, WITH and SELECT itself, which have, and GO
// are judged by where they stand (secondStatementAt).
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
        QStringLiteral("GOTO"),      QStringLiteral("RETURN"),     QStringLiteral("RAISERROR"),
        QStringLiteral("WRITETEXT"), QStringLiteral("RECEIVE"),    QStringLiteral("SEND"),
        QStringLiteral("CONVERSATION"), QStringLiteral("ADD"),     QStringLiteral("OPEN"),
        QStringLiteral("CLOSE"),     QStringLiteral("PRINT"),      QStringLiteral("READTEXT"),
        QStringLiteral("UPDATETEXT"), QStringLiteral("INSERT"),    QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),    QStringLiteral("BREAK"),      QStringLiteral("CONTINUE"),
        QStringLiteral("THROW"),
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

bool isWord(const std::vector<TSqlToken> &tokens, size_t i, const char *word)
{
    return i < tokens.size() && tokens[i].kind == TSqlToken::Word && tokens[i].text == QLatin1String(word);
}

bool isSymbol(const std::vector<TSqlToken> &tokens, size_t i, char symbol)
{
    return i < tokens.size() && tokens[i].kind == TSqlToken::Symbol && tokens[i].text == QString(QLatin1Char(symbol));
}

// Where the statement's own SELECT stands, after WITH's common table
// expressions; the size of the reading when it begins otherwise.
size_t mainSelectAt(const std::vector<TSqlToken> &tokens)
{
    TTokenCursor c(tokens);
    if (c.Word("WITH") && !skipCommonTableExpressions(c))
        return tokens.size();
    return c.Word("SELECT") ? c.Pos() - 1 : tokens.size();
}

// FETCH in a select limits its rows: "FETCH FIRST|NEXT n ROWS ONLY". The
// statement that reads a cursor is "FETCH cursor" or "FETCH NEXT|PRIOR|...
// FROM cursor".
bool fetchesACursor(const std::vector<TSqlToken> &tokens, size_t fetch)
{
    return !(isWord(tokens, fetch + 1, "FIRST") || isWord(tokens, fetch + 1, "NEXT")) ||
           isWord(tokens, fetch + 2, "FROM");
}

// Firebird's "a [NOT] STARTING [WITH] b" asks whether a text begins with
// another. SQL Server knows no such operator: to it STARTING is a name, and
// the WITH after it heads a second statement only where common table
// expressions follow; anything else there is a syntax error, for which SQL
// Server runs none of the batch.
bool startingWithBeginsAStatement(const std::vector<TSqlToken> &tokens, size_t with)
{
    TTokenCursor c(tokens, with + 1);
    return skipCommonTableExpressions(c);
}

// WITH inside a select: table hints and OPENJSON's columns "WITH (...)",
// "TOP n WITH TIES", "GROUP BY ... WITH ROLLUP|CUBE", Firebird's WITH LOCK
// (refused as a lock), "WITH TIME ZONE" of a type and Firebird's STARTING
// WITH. Anywhere else it heads the common table expressions of a second
// statement, unless a parenthesis stands right before it, where no statement
// of SQL Server begins.
bool withBeginsAStatement(const std::vector<TSqlToken> &tokens, size_t with)
{
    if (with == 0 || isSymbol(tokens, with - 1, '(') || isSymbol(tokens, with + 1, '('))
        return false;
    if (isWord(tokens, with - 1, "STARTING"))
        return startingWithBeginsAStatement(tokens, with);
    for (const char *next : {"TIES", "ROLLUP", "CUBE", "LOCK", "TIME"})
        if (isWord(tokens, with + 1, next))
            return false;
    return true;
}

// A SELECT besides the statement's own one stands in a subquery, right after
// its parenthesis, or after a set operator (UNION [ALL|DISTINCT], EXCEPT,
// INTERSECT); anywhere else SQL Server begins a second statement with it.
bool selectBeginsAStatement(const std::vector<TSqlToken> &tokens, size_t select, size_t mainSelect)
{
    if (select == mainSelect || select == 0 || isSymbol(tokens, select - 1, '('))
        return false;
    for (const char *before : {"UNION", "ALL", "DISTINCT", "EXCEPT", "INTERSECT"})
        if (isWord(tokens, select - 1, before))
            return false;
    return true;
}

// A line that holds GO first ends a batch for the tools that read scripts.
bool goStartsALine(const QString &sql, const std::vector<TSqlToken> &tokens, size_t go)
{
    const qsizetype from = go == 0 ? 0 : tokens[go - 1].end;
    const QStringView gap = QStringView(sql).mid(from, tokens[go].begin - from);
    return go == 0 || gap.contains(QLatin1Char('\n')) || gap.contains(QLatin1Char('\r'));
}

// Whether token i begins a second statement, as SQL Server reads a batch
// that needs no semicolon between statements.
bool secondStatementAt(const QString &sql, const std::vector<TSqlToken> &tokens, size_t i, size_t mainSelect)
{
    if (tokens[i].kind != TSqlToken::Word)
        return false;
    const QString &word = tokens[i].text;
    if (word == QLatin1String("FETCH"))
        return fetchesACursor(tokens, i);
    if (word == QLatin1String("WITH"))
        return withBeginsAStatement(tokens, i);
    if (word == QLatin1String("SELECT"))
        return selectBeginsAStatement(tokens, i, mainSelect);
    if (word == QLatin1String("GO"))
        return goStartsALine(sql, tokens, i);
    if (!beginsStatement(word))
        return false;
    // THROW is no reserved word: right after AS it names a column.
    if (word == QLatin1String("THROW") && isWord(tokens, i - 1, "AS"))
        return false;
    return !(word == QLatin1String("SET") && characterSetAt(tokens, i));
}

bool startsAnotherStatement(const QString &sql, const std::vector<TSqlToken> &tokens)
{
    const size_t mainSelect = mainSelectAt(tokens);
    for (size_t i = 0; i < tokens.size(); ++i)
        if (secondStatementAt(sql, tokens, i, mainSelect))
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

// Whether SQL Server's reading holds anything but a single select: a
// semicolon before its end, a write or lock, a second statement or a text
// run elsewhere.
bool holdsMoreThanASelect(const QString &sql, std::vector<TSqlToken> tokens)
{
    // A semicolon may only end the statement.
    while (!tokens.empty() && tokens.back().kind == TSqlToken::Symbol && tokens.back().text == QLatin1String(";"))
        tokens.pop_back();
    for (const TSqlToken &t : tokens)
        if (t.kind == TSqlToken::Symbol && t.text == QLatin1String(";"))
            return true;
    return writesOrLocks(tokens) || startsAnotherStatement(sql, tokens) || runsElsewhere(tokens);
}

// "SELECT ..." or "WITH ... SELECT ...". SQL Server runs a batch that begins
// with a bare name as a call of that procedure.
bool beginsWithSelect(const std::vector<TSqlToken> &tokens)
{
    return mainSelectAt(tokens) < tokens.size();
}

// Every character goes to the server as it was read: a NUL would end the
// text the SQL Server client sends, and half a surrogate pair would be sent
// as a character of its own.
bool sentAsRead(const QString &sql)
{
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c.isNull() || c.isLowSurrogate())
            return false;
        if (c.isHighSurrogate() && !(i + 1 < sql.size() && sql[++i].isLowSurrogate()))
            return false;
    }
    return true;
}

// Firebird runs one statement of the kind its first words say, whatever
// follows (a second one after a semicolon is an error there).
bool firebirdReadsOneSelect(const QString &sql)
{
    const TSqlReading firebird = ReadSql(sql, TSqlDialect::Firebird);
    return firebird.closed && !firebird.ambiguous && beginsWithSelect(firebird.tokens) &&
           !writesOrLocks(firebird.tokens);
}

// SQL Server runs statement after statement. A text it cannot read to the
// end it compiles and runs no part of.
bool sqlServerReadsOneSelect(const QString &sql)
{
    const TSqlReading sqlServer = ReadSql(sql, TSqlDialect::SqlServer);
    if (sqlServer.ambiguous)
        return false;
    return !sqlServer.closed ||
           (beginsWithSelect(sqlServer.tokens) && !holdsMoreThanASelect(sql, sqlServer.tokens));
}

// Nothing but semicolons between blanks and comments, all of them closed,
// as one server reads the text.
bool holdsNoStatement(const QString &sql, TSqlDialect dialect)
{
    const TSqlReading reading = ReadSql(sql, dialect);
    if (!reading.closed || reading.ambiguous)
        return false;
    for (const TSqlToken &t : reading.tokens)
        if (!(t.kind == TSqlToken::Symbol && t.text == QLatin1String(";")))
            return false;
    return true;
}

// Where a comment, a literal or a quoted name begins that Firebird reads to
// the end of the text without finding its close; -1 when there is none. (A
// text SQL Server cannot read to its end it runs no part of: that one is no
// refusal.)
qsizetype unclosedPart(const QString &sql)
{
    const TSqlReading reading = ReadSql(sql, TSqlDialect::Firebird);
    return reading.closed ? -1 : reading.unclosedAt;
}

// What the user is told of the part that begins at `at` and never ends,
// naming its line; empty for a part of no kind named here.
QString unclosedPartTold(const QString &sql, qsizetype at)
{
    const qsizetype line = MemoLines(sql.left(at) + QLatin1Char('/')).size();
    const QStringView part = QStringView(sql).mid(at);
    if (part.startsWith(u"/*"))
        return QStringLiteral("La consulta tiene un comentario sin cerrar: el «/*» de la línea %1 no tiene su «*/». "
                              "Ciérrelo o quítelo.")
            .arg(line);
    if (part.startsWith(u'\''))
        return QStringLiteral("La consulta tiene un texto sin cerrar: la comilla «'» de la línea %1 no tiene otra "
                              "que lo cierre. Ciérrelo o quite la comilla.")
            .arg(line);
    if (part.startsWith(u'"'))
        return QStringLiteral("La consulta tiene un nombre sin cerrar: la comilla «\"» de la línea %1 no tiene otra "
                              "que lo cierre. Ciérrelo o quite la comilla.")
            .arg(line);
    if (part.size() >= 3 && part.startsWith(u"q'", Qt::CaseInsensitive)) {
        // q'{...}': the delimiter's partner, or the delimiter itself, and a quote.
        static const QString opening = QStringLiteral("([{<"), closing = QStringLiteral(")]}>");
        const qsizetype pair = opening.indexOf(part[2]);
        const QString close = QString(pair >= 0 ? closing[pair] : part[2]) + QLatin1Char('\'');
        return QStringLiteral("La consulta tiene un texto sin cerrar: el «%1» de la línea %2 no tiene su «%3». "
                              "Ciérrelo o quítelo.")
            .arg(part.left(3).toString())
            .arg(line)
            .arg(close);
    }
    return {};
}

} // namespace

bool ConsultaVacia(const QString &consulta)
{
    return holdsNoStatement(consulta, TSqlDialect::Firebird) && holdsNoStatement(consulta, TSqlDialect::SqlServer);
}

bool ConsultaDeLectura(const QString &consulta)
{
    if (!sentAsRead(consulta))
        return false;
    // Each driver sends the text with its parameters rewritten: what is judged
    // is the text as written and as each server receives it.
    return firebirdReadsOneSelect(consulta) && firebirdReadsOneSelect(FbParseParams(consulta).Text) &&
           sqlServerReadsOneSelect(consulta) && sqlServerReadsOneSelect(MsParseParams(consulta).Text);
}

bool ConsultaPermitida(const QString &consulta)
{
    return !ConsultaAlteraDatos(consulta) && ConsultaDeLectura(consulta);
}

QString ConsultaRechazada(const QString &consulta)
{
    if (ConsultaPermitida(consulta))
        return {};
    // A text that names a write is told so, whatever else it holds.
    const qsizetype unclosed = ConsultaAlteraDatos(consulta) ? -1 : unclosedPart(consulta);
    const QString told = unclosed < 0 ? QString() : unclosedPartTold(consulta, unclosed);
    return told.isEmpty() ? kSoloConsultas : told;
}
