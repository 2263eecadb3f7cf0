// A text cut into tokens by one server's rules; where those rules leave room
// for another reading, the reading says so and reads on.
#include "platform/sql/SqlReading.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
}

// Letters beyond ASCII that a name may hold (Ñ, á, º): those of the Latin
// alphabets. Any other character beyond ASCII stands only inside literals,
// quoted names and comments.
bool isLatinLetter(QChar c)
{
    return c.unicode() >= 0xAA && c.unicode() <= 0x24F && c.isLetter();
}

bool startsWord(QChar c)
{
    return isAsciiLetter(c) || c == QLatin1Char('_') || isLatinLetter(c);
}

// Both servers take "$" into a name after its first character (RDB$DATABASE).
// SQL Server also takes "#" and "@", Firebird does not: read apart, they
// leave every word either server sees a word here too.
bool continuesWord(QChar c)
{
    return startsWord(c) || isDigit(c) || c == QLatin1Char('$');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Characters that stand alone as a token in both readings.
bool isSymbol(QChar c)
{
    static const QString symbols = QStringLiteral("()],.;*/+-=<>!%&|^~:?{}@#$");
    return c.unicode() < 0x80 && symbols.contains(c);
}

// Breaks that one server or the other might take for the end of a line
// comment: all but the line feed that both take.
bool isOtherLineBreak(QChar c)
{
    return c == QLatin1Char('\f') || c == QLatin1Char('\v') || c.unicode() == 0x85 || c.unicode() == 0x2028 ||
           c.unicode() == 0x2029;
}

class TSqlReader {
public:
    TSqlReader(const QString &sql, TSqlDialect dialect) : sql_(sql), dialect_(dialect), n_(sql.size()) {}

    TSqlReading Read()
    {
        qsizetype i = 0;
        while (i < n_) {
            const qsizetype end = Next(i);
            if (end < 0) {
                read_.closed = false;
                read_.unclosedAt = i;
                break;
            }
            i = end;
        }
        return std::move(read_);
    }

private:
    QChar At(qsizetype i) const { return i < n_ ? sql_[i] : QChar(); }
    bool At(qsizetype i, const char *two) const
    {
        return At(i) == QLatin1Char(two[0]) && At(i + 1) == QLatin1Char(two[1]);
    }
    // Marks a part the server could read otherwise and reads on from resume.
    qsizetype Ambiguous(qsizetype resume)
    {
        read_.ambiguous = true;
        return resume;
    }
    void Push(TSqlToken::Kind kind, QString text, qsizetype begin, qsizetype end)
    {
        read_.tokens.push_back({kind, std::move(text), begin, end});
    }

    // Reads what begins at i and gives where it ends; -1 when it never does.
    qsizetype Next(qsizetype i)
    {
        const QChar c = sql_[i];
        if (isBlank(c))
            return i + 1;
        if (At(i, "--"))
            return LineCommentEnd(i);
        if (At(i, "/*"))
            return BlockCommentEnd(i);
        if (dialect_ == TSqlDialect::Firebird && (c == QLatin1Char('q') || c == QLatin1Char('Q')) &&
            At(i + 1) == QLatin1Char('\''))
            return Opaque(TSqlToken::Literal, i, AlternativeLiteralEnd(i));
        if (c == QLatin1Char('\''))
            return Opaque(TSqlToken::Literal, i, QuotedEnd(i, c));
        if (c == QLatin1Char('"'))
            return Opaque(TSqlToken::Name, i, QuotedEnd(i, c));
        if (c == QLatin1Char('['))
            return dialect_ == TSqlDialect::SqlServer ? Opaque(TSqlToken::Name, i, QuotedEnd(i, QLatin1Char(']')))
                                                      : Symbol(i);
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(At(i + 1))))
            return Number(i);
        if (c == QLatin1Char('$') && (isDigit(At(i + 1)) || At(i + 1) == QLatin1Char('.')))
            return Ambiguous(Symbol(i)); // SQL Server's money literal, which ends where its own rules say
        if (startsWord(c))
            return Word(i);
        if (isSymbol(c))
            return Symbol(i);
        return Ambiguous(Symbol(i));
    }

    qsizetype Opaque(TSqlToken::Kind kind, qsizetype i, qsizetype end)
    {
        if (end >= 0)
            Push(kind, sql_.mid(i, end - i), i, end);
        return end;
    }

    qsizetype Symbol(qsizetype i)
    {
        Push(TSqlToken::Symbol, QString(sql_[i]), i, i + 1);
        return i + 1;
    }

    qsizetype Word(qsizetype i)
    {
        const qsizetype end = SqlWordEnd(sql_, i + 1);
        Push(TSqlToken::Word, sql_.mid(i, end - i).toUpper(), i, end);
        return end;
    }

    qsizetype PushNumber(qsizetype i, qsizetype end)
    {
        Push(TSqlToken::Number, sql_.mid(i, end - i), i, end);
        return end;
    }

    // Digits with a decimal point and an exponent, or "0x" and hex digits. A
    // number glued to a word ("2COMMIT", "0x1COMMIT", "1E5X") is a number and
    // a word to SQL Server; no name begins with a digit, so it is refused.
    qsizetype Number(qsizetype i)
    {
        qsizetype j = i;
        if (At(i) == QLatin1Char('0') && (At(i + 1) == QLatin1Char('x') || At(i + 1) == QLatin1Char('X'))) {
            j = i + 2;
            while (isHexDigit(At(j)))
                ++j;
            if (j == i + 2)
                return Ambiguous(PushNumber(i, i + 1));
        } else {
            while (isDigit(At(j)))
                ++j;
            if (At(j) == QLatin1Char('.'))
                for (++j; isDigit(At(j));)
                    ++j;
            if (At(j) == QLatin1Char('e') || At(j) == QLatin1Char('E')) {
                qsizetype k = j + 1;
                if (At(k) == QLatin1Char('+') || At(k) == QLatin1Char('-'))
                    ++k;
                if (!isDigit(At(k)))
                    return Ambiguous(PushNumber(i, j));
                while (isDigit(At(k)))
                    ++k;
                j = k;
            }
        }
        const QChar after = At(j);
        if (continuesWord(after) || after == QLatin1Char('.') || after == QLatin1Char('#') ||
            after == QLatin1Char('@') || after.unicode() >= 0x80)
            return Ambiguous(PushNumber(i, j));
        return PushNumber(i, j);
    }

    // A line comment ends at a line feed. A lone carriage return or another
    // break inside one could end it for one server and not for the other.
    qsizetype LineCommentEnd(qsizetype i)
    {
        for (qsizetype j = i + 2; j < n_; ++j) {
            const QChar c = sql_[j];
            if (c == QLatin1Char('\n'))
                return j;
            if ((c == QLatin1Char('\r') && At(j + 1) != QLatin1Char('\n')) || isOtherLineBreak(c))
                read_.ambiguous = true;
        }
        return n_;
    }

    // Firebird ends a block comment at the first "*/"; SQL Server counts the
    // "/*" inside it and ends it at the "*/" that closes the first. Marks that
    // share a character ("/*/", "*/*") could be read either way.
    qsizetype BlockCommentEnd(qsizetype i)
    {
        int depth = 1;
        if (At(i + 2) == QLatin1Char('/'))
            read_.ambiguous = true;
        for (qsizetype j = i + 2; j + 1 < n_;) {
            if (At(j, "*/")) {
                if (At(j + 2) == QLatin1Char('*'))
                    read_.ambiguous = true;
                j += 2;
                if (--depth == 0)
                    return j;
            } else if (dialect_ == TSqlDialect::SqlServer && At(j, "/*")) {
                if (At(j + 2) == QLatin1Char('/'))
                    read_.ambiguous = true;
                j += 2;
                ++depth;
            } else {
                ++j;
            }
        }
        return -1;
    }

    // After the closing character of a quoted part; a doubled one stays inside.
    qsizetype QuotedEnd(qsizetype open, QChar close) const
    {
        for (qsizetype j = open + 1; j < n_; ++j) {
            if (sql_[j] != close)
                continue;
            if (At(j + 1) == close) {
                ++j;
                continue;
            }
            return j + 1;
        }
        return -1;
    }

    // Firebird's q'{...}' literal: the delimiter after the quote, closed by
    // its partner and a quote.
    qsizetype AlternativeLiteralEnd(qsizetype q) const
    {
        if (q + 2 >= n_ || sql_[q + 2].isSpace())
            return -1;
        static const QString opening = QStringLiteral("([{<"), closing = QStringLiteral(")]}>");
        const QChar delimiter = sql_[q + 2];
        const qsizetype pair = opening.indexOf(delimiter);
        const QChar close = pair >= 0 ? closing[pair] : delimiter;
        for (qsizetype j = q + 3; j + 1 < n_; ++j)
            if (sql_[j] == close && sql_[j + 1] == QLatin1Char('\''))
                return j + 2;
        return -1;
    }

    const QString &sql_;
    const TSqlDialect dialect_;
    const qsizetype n_;
    TSqlReading read_;
};

} // namespace

TSqlReading ReadSql(const QString &sql, TSqlDialect dialect)
{
    return TSqlReader(sql, dialect).Read();
}

qsizetype SqlWordEnd(const QString &sql, qsizetype from)
{
    qsizetype end = from;
    while (end < sql.size() && continuesWord(sql[end]))
        ++end;
    return end;
}
