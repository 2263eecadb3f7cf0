#include "slice/tvxPlainTextCells.h"

namespace {

// True when the first character other than a blank is a double quote: spreadsheets skip the
// blanks in front of a quoted cell, and would take that quote for an opening one.
bool OpensWithQuote(const QString &AText)
{
    for (const QChar c : AText)
        if (c != QLatin1Char(' '))
            return c == QLatin1Char('"');
    return false;
}

bool NeedsQuotes(const QString &AText)
{
    if (OpensWithQuote(AText))
        return true;
    for (const QChar c : AText)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace

QString PlainTextCell(const QString &AText)
{
    if (!NeedsQuotes(AText))
        return AText;
    QString quoted = AText;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString PlainTextLine(const QStringList &ACells)
{
    QString line;
    for (qsizetype i = 0; i < ACells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        line += PlainTextCell(ACells[i]);
    }
    return line;
}
