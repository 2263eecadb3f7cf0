/*
 * Reads the common forms of typed-CSV cell values straight from byte ranges into integers,
 * doubles, Booleans and date-time values, answering false instead of throwing on any other form.
 * Small helpers read fixed-width digit runs and clock text. The date, time and date-time parsers
 * build on them and on TryEncodeDate and TryEncodeTime, which turn down impossible calendar or
 * clock values.
 */
#include "platform/data/CsvFastValues.h"

#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ADigits digits at AAt as a number; false when one is not a digit.
bool digits(const char *AAt, int ADigits, int &AValue)
{
    // When a non-digit stops the loop, AValue keeps a partial number, so callers look at the
    // result first.
    AValue = 0;
    for (int i = 0; i < ADigits; ++i) {
        if (!isDigit(AAt[i]))
            return false;
        AValue = AValue * 10 + (AAt[i] - '0');
    }
    return true;
}

// Skips digits; answers how many.
int skipDigits(const char *&p, const char *end)
{
    const char *start = p;
    while (p < end && isDigit(*p))
        ++p;
    return int(p - start);
}

bool parseClock(const char *b, const char *e, int &h, int &mi, int &se, int &ms)
{
    const char *p = b;
    const int hourDigits = skipDigits(p, e);
    // Hours take one or two digits and ":mm" must follow, so "9:05" passes with hourDigits 1 and
    // exactly three bytes from the colon on.
    if (hourDigits < 1 || hourDigits > 2 || p >= e || *p != ':' || e - p < 3)
        return false;
    // The result is ignored because skipDigits has already checked these bytes.
    digits(b, hourDigits, h);
    if (!digits(p + 1, 2, mi))
        return false;
    p += 3;
    // Seconds and milliseconds are zero when the text leaves them out.
    se = ms = 0;
    if (p < e) {
        if (*p != ':' || e - p < 3 || !digits(p + 1, 2, se))
            return false;
        p += 3;
        if (p < e) {
            if (*p != '.')
                return false;
            ++p;
            const char *f = p;
            const int n = skipDigits(p, e);
            if (n < 1 || n > 3 || p != e)
                return false;
            digits(f, n, ms);
            // Scales the fraction to milliseconds: ".5" reads 5 and becomes 500, and ".05" becomes
            // 50.
            for (int i = n; i < 3; ++i)
                ms *= 10;
        }
    }
    // The digit counts bound the ranges only loosely, so "24:00" and "12:60" are turned down here.
    return h < 24 && mi < 60 && se < 60;
}

} // namespace

namespace CsvFast {

void TrimBlanks(const char *&ABegin, const char *&AEnd)
{
    // Tab through carriage return (9 to 13) are blanks, as is space.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (ABegin < AEnd && blank(*ABegin))
        ++ABegin;
    while (AEnd > ABegin && blank(AEnd[-1]))
        --AEnd;
}

bool ParseInteger(const char *ABegin, const char *AEnd, qint64 &AValue)
{
    const char *p = ABegin;
    const bool negative = p < AEnd && *p == '-';
    if (p < AEnd && (*p == '-' || *p == '+'))
        ++p;
    const int n = int(AEnd - p);
    // Eighteen digits keep v * 10 + digit within qint64, and a lone sign leaves n at 0 and fails.
    if (n < 1 || n > 18)
        return false;
    qint64 v = 0;
    for (; p < AEnd; ++p) {
        if (!isDigit(*p))
            return false;
        v = v * 10 + (*p - '0');
    }
    AValue = negative ? -v : v;
    return true;
}

bool ParseFloat(const char *ABegin, const char *AEnd, double &AValue)
{
    return IsCsvNumber(ABegin, AEnd, CsvNumber) && NumberToDouble(ABegin, AEnd, AValue);
}

bool IsDecimal(const char *ABegin, const char *AEnd)
{
    return IsCsvNumber(ABegin, AEnd, CsvDecimal);
}

bool ParseDate(const char *ABegin, const char *AEnd, TDateTime &AValue)
{
    int y, m, d;
    // The length test comes first, so indexes 4 to 9 are inside the range.
    return AEnd - ABegin == 10 && ABegin[4] == '-' && ABegin[7] == '-' && digits(ABegin, 4, y) &&
           digits(ABegin + 5, 2, m) && digits(ABegin + 8, 2, d) && TryEncodeDate(y, m, d, AValue);
}

bool ParseTime(const char *ABegin, const char *AEnd, TDateTime &AValue)
{
    int h, mi, se, ms;
    return parseClock(ABegin, AEnd, h, mi, se, ms) && TryEncodeTime(h, mi, se, ms, AValue);
}

bool ParseDateTime(const char *ABegin, const char *AEnd, TDateTime &AValue, TSQLTimeStamp *AStamp)
{
    const char *sep = ABegin;
    // With no space or 'T', sep reaches AEnd and the whole text must be a date.
    while (sep < AEnd && *sep != ' ' && *sep != 'T')
        ++sep;
    TDateTime date;
    if (!ParseDate(ABegin, sep, date))
        return false;
    // The time after the separator, without blanks around it.
    const char *tb = sep < AEnd ? sep + 1 : AEnd;
    const char *te = AEnd;
    TrimBlanks(tb, te);
    int h = 0, mi = 0, se = 0, ms = 0;
    // An empty or all-blank time part keeps midnight, with every clock part at zero.
    if (tb < te && !parseClock(tb, te, h, mi, se, ms))
        return false;
    TDateTime time;
    if (!TryEncodeTime(h, mi, se, ms, time))
        return false;
    AValue = ComposeDateTime(date, time);
    if (AStamp) {
        // ParseDate has already checked these digits, so their results are not looked at again.
        int y, m, d;
        digits(ABegin, 4, y);
        digits(ABegin + 5, 2, m);
        digits(ABegin + 8, 2, d);
        AStamp->Year = quint16(y);
        AStamp->Month = quint16(m);
        AStamp->Day = quint16(d);
        AStamp->Hour = quint16(h);
        AStamp->Minute = quint16(mi);
        AStamp->Second = quint16(se);
        // Fractions gets milliseconds, so ".25" stores 250.
        AStamp->Fractions = quint32(ms);
    }
    return true;
}

bool ParseBoolean(const char *ABegin, const char *AEnd, bool &AValue)
{
    const size_t n = size_t(AEnd - ABegin);
    auto is = [&](const char *AWord) {
        if (std::strlen(AWord) != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if ((ABegin[i] | 0x20) != AWord[i])
                return false;
        return true;
    };
    // "1" and "0" match only as a single byte, so "01" fails.
    if (is("true") || (n == 1 && *ABegin == '1')) {
        AValue = true;
        return true;
    }
    if (is("false") || (n == 1 && *ABegin == '0')) {
        AValue = false;
        return true;
    }
    return false;
}

} // namespace CsvFast
