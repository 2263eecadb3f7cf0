#include "platform/rtl/NumberScan.h"

#include <QByteArray>
#include <QString>
#include <charconv>

bool NumberToDouble(const char *ABegin, const char *AEnd, double &AValue)
{
    const char *from = ABegin < AEnd && *ABegin == '+' ? ABegin + 1 : ABegin; // from_chars takes no plus sign
    const auto r = std::from_chars(from, AEnd, AValue);
    if (r.ec == std::errc())
        return r.ptr == AEnd;
    if (r.ec == std::errc::result_out_of_range) {
        bool ok = false;
        // QString's conversion gives the infinity or zero that QLatin1String's does not.
        AValue = QString::fromLatin1(ABegin, qsizetype(AEnd - ABegin)).toDouble(&ok);
    }
    return false;
}

namespace {
// A scanned number is ASCII, so its characters convert one to one.
QByteArray asciiOf(const QChar *ABegin, const QChar *AEnd)
{
    QByteArray ascii;
    ascii.reserve(AEnd - ABegin);
    for (const QChar *p = ABegin; p < AEnd; ++p)
        ascii += char(p->unicode() < 0x80 ? p->unicode() : '?');
    return ascii;
}
} // namespace

bool NumberToDouble(const QChar *ABegin, const QChar *AEnd, double &AValue)
{
    const QByteArray ascii = asciiOf(ABegin, AEnd);
    return NumberToDouble(ascii.constData(), ascii.constData() + ascii.size(), AValue);
}

bool NumberToInt64(const QChar *ABegin, const QChar *AEnd, qint64 &AValue)
{
    const QByteArray ascii = asciiOf(ABegin, AEnd);
    const char *end = ascii.constData() + ascii.size();
    const auto r = std::from_chars(ascii.constData(), end, AValue);
    return r.ec == std::errc() && r.ptr == end;
}
