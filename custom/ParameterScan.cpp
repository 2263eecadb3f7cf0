#include "custom/ParameterScan.h"

namespace {

bool endsName(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char(',');
}

bool knownType(QChar c, bool firebird)
{
    return QStringLiteral("FSCN").contains(c) || (firebird && c == QLatin1Char('D'));
}

} // namespace

TParameterScan ScanParameters(const QString &text, bool firebird)
{
    TParameterScan scan;
    const qsizetype n = text.size();
    // Every character is looked at, those of a name too: a colon inside a
    // name starts another parameter.
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*'))
            break;
        if (text[i] != QLatin1Char(':'))
            continue;
        const QChar type = i + 1 < n ? text[i + 1] : QChar();
        const QChar separator = i + 2 < n ? text[i + 2] : QChar();
        qsizetype end = i + 3;
        while (end < n && !endsName(text[end]))
            ++end;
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
