#pragma once

#include <QChar>
#include <QtGlobal>

// One scanner for decimal numbers, [sign] digits [. digits] [e [sign] digits],
// shared by the script lexer and the typed-CSV reader, so that a number both
// accept is read the same way and converted by the same function.

// What a reader accepts around the digits.
struct TNumberSyntax {
    bool Sign = false;          // a leading + or -
    bool BareSeparator = false; // "1." and ".5": digits on one side of the point only
    bool Exponent = true;       // e or E, an optional sign and digits
};

struct TNumberScan {
    qsizetype Length = 0; // of the longest number at the start; 0 when there is none
    bool IsFloat = false; // it has a point or an exponent
};

namespace NumberScanDetail {
inline char16_t code(char c) { return char16_t(static_cast<unsigned char>(c)); }
inline char16_t code(QChar c) { return c.unicode(); }
template <class TChar>
bool isDigitAt(const TChar *p, const TChar *end)
{
    return p < end && code(*p) >= u'0' && code(*p) <= u'9';
}
template <class TChar>
qsizetype skipDigits(const TChar *&p, const TChar *end)
{
    const TChar *start = p;
    while (isDigitAt(p, end))
        ++p;
    return p - start;
}
} // namespace NumberScanDetail

// The longest number of ASyntax at ABegin (ASCII digits only). An exponent
// without digits, or a point that may not stand bare, is left out of it.
template <class TChar>
TNumberScan ScanNumber(const TChar *ABegin, const TChar *AEnd, TNumberSyntax ASyntax)
{
    using namespace NumberScanDetail;
    const TChar *p = ABegin;
    if (ASyntax.Sign && p < AEnd && (code(*p) == u'+' || code(*p) == u'-'))
        ++p;
    TNumberScan scan;
    const qsizetype whole = skipDigits(p, AEnd);
    qsizetype fraction = 0;
    if (p < AEnd && code(*p) == u'.' && (isDigitAt(p + 1, AEnd) || (ASyntax.BareSeparator && whole > 0))) {
        ++p;
        fraction = skipDigits(p, AEnd);
        scan.IsFloat = true;
    }
    if (whole == 0 && fraction == 0)
        return {};
    if (ASyntax.Exponent && p < AEnd && (code(*p) == u'e' || code(*p) == u'E')) {
        const TChar *q = p + 1;
        if (q < AEnd && (code(*q) == u'+' || code(*q) == u'-'))
            ++q;
        if (skipDigits(q, AEnd) > 0) {
            p = q;
            scan.IsFloat = true;
        }
    }
    scan.Length = p - ABegin;
    return scan;
}

// The value of a number that ScanNumber found. False when a double cannot hold
// it; AValue is then the infinity or zero it comes closest to.
bool NumberToDouble(const char *ABegin, const char *AEnd, double &AValue);
bool NumberToDouble(const QChar *ABegin, const QChar *AEnd, double &AValue);
// The value of a number without point or exponent: false when a qint64 cannot hold it.
bool NumberToInt64(const QChar *ABegin, const QChar *AEnd, qint64 &AValue);
