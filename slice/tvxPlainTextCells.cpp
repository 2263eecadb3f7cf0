#include "slice/tvxPlainTextCells.h"

namespace {

bool NeedsQuotes(const QString &AText)
{
    if (AText.startsWith(QLatin1Char('"')))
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
