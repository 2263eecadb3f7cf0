#include "custom/ParameterScan.h"

#include "platform/sql/SqlReading.h"

namespace {

bool knownType(QChar c, bool firebird)
{
    return QStringLiteral("FSCN").contains(c) || (firebird && c == QLatin1Char('D'));
}

} // namespace

TParameterScan ScanParameters(const QString &text, bool firebird)
{
    TParameterScan scan;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*'))
            break;
        if (text[i] != QLatin1Char(':'))
            continue;
        const QChar type = i + 1 < n ? text[i + 1] : QChar();
        const QChar separator = i + 2 < n ? text[i + 2] : QChar();
        // The name ends where the server's reading ends it, so that the line
        // sets the parameter the query has (":N_MAXIMO)" is N_MAXIMO).
        const qsizetype end = SqlWordEnd(text, i + 3);
        const QString label = text.mid(i + 3, end - i - 3);
        const int failed = int(!knownType(type, firebird)) + int(separator != QLatin1Char('_')) + int(label.isEmpty());
        scan.FailedChecks += failed;
        if (failed == 0) {
            const QString name = QString(type) + separator + label;
            bool known = false;
            for (const TScannedParam &p : scan.Params)
                known = known || p.Name == name;
            if (!known)
                scan.Params.push_back({type, name});
        }
    }
    return scan;
}
