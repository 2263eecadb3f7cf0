/*
 * Walks the tokens the dialect's reader gives and takes each colon symbol as a parameter's start,
 * reading the type letter and the "_" from the raw text right after it and ending the name where
 * SqlWordEnd does. Each malformed parameter adds its failed checks to FailedChecks; each valid one
 * is kept once, compared without case.
 */
#include "custom/ParameterScan.h"

#include "platform/sql/SqlReading.h"

namespace {

bool knownType(QChar c, bool firebird)
{
    return QStringLiteral("FSCN").contains(c) || (firebird && c == QLatin1Char('D'));
}

bool isColon(const TSqlToken &t)
{
    return t.kind == TSqlToken::Symbol && t.text == QLatin1String(":");
}

} // namespace

TParameterScan ScanParameters(const QString &text, bool firebird)
{
    TParameterScan scan;
    const qsizetype n = text.size();
    const std::vector<TSqlToken> tokens =
        ReadSql(text, firebird ? TSqlDialect::Firebird : TSqlDialect::SqlServer).tokens;
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (!isColon(tokens[t]))
            continue;
        // Two touching colons are SQL Server's "::"; ++t also skips the second, which would
        // otherwise be scanned as a colon of its own.
        if (!firebird && t + 1 < tokens.size() && isColon(tokens[t + 1]) && tokens[t + 1].begin == tokens[t].end) {
            ++t;
            continue;
        }
        const qsizetype i = tokens[t].begin;
        const QChar type = i + 1 < n ? text[i + 1] : QChar();
        const QChar separator = i + 2 < n ? text[i + 2] : QChar();
        // The name ends where the server's reading ends it, so that the line
        // sets the parameter the query has (":N_MAXIMO)" is N_MAXIMO).
        const qsizetype end = SqlWordEnd(text, i + 3);
        const QString label = text.mid(i + 3, end - i - 3);
        // One count per broken rule: ":X" at the text's end fails all three, giving 3.
        const int failed = int(!knownType(type, firebird)) + int(separator != QLatin1Char('_')) + int(label.isEmpty());
        scan.FailedChecks += failed;
        if (failed != 0)
            continue;
        const QString name = QString(type) + separator + label;
        const QString key = name.toUpper();
        bool known = false;
        for (const TScannedParam &p : scan.Params)
            known = known || p.Name.toUpper() == key;
        if (!known)
            scan.Params.push_back({type, name});
    }
    return scan;
}
