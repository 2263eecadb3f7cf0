/*
 * Converts values to and from the text of XML attributes: integers in decimal or hexadecimal,
 * doubles as the shortest text that reads back to the same value (with INF, -INF and NAN spelled
 * out), date-times as day.month.year with an optional time, and strings with markup characters
 * escaped as numeric references. A date-time is a count of days since 1899-12-30 whose fraction is
 * the time of day; SplitDateTime and tvxXMLToDate convert each way through the shared BaseDate.
 * The readers return false on text they do not accept, while XMLToStr raises EConvertError on a
 * numeric reference it cannot read. tvxEnumFromName maps a name to its position in a list,
 * ignoring case.
 */
#include "engine/tvxXml.h"

#include <QDate>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// --- numbers ---

qint64 tvxParseInt(const QString &S, bool &AComplete)
{
    int i = 0;
    const int n = S.size();
    // Leading blanks are skipped but trailing ones are not, so " 12" is complete and "12 " is not.
    while (i < n && S[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) {
        negative = S[i] == u'-';
        ++i;
    }
    int base = 10;
    // After the sign, "$", a lone "x" or "X", or "0x" or "0X" selects hexadecimal.
    if (i < n && S[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (S[i] == u'x' || S[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    const int digitsStart = i;
    // Every 64-bit integer is read whole (a large-integer value of a filter or
    // a group); a number beyond them stops there and keeps what was read.
    // Hexadecimal takes all 64 bits, as the bit pattern of the number.
    const quint64 limit = base == 16 ? ~quint64(0) : quint64(negative) + quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = S[i].unicode();
        quint64 d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        // This tests value * base + d <= limit without overflowing. With limit INT64_MAX and value
        // 922337203685477580, digit 8 gives (limit - 8) / 10 = 922337203685477579, which is
        // smaller, so reading stops; digit 7 gives 922337203685477580 and is taken.
        if (value > (limit - d) / quint64(base))
            break;
        value = value * quint64(base) + d;
    }
    // Complete only when every character was used and at least one digit was read: "", "-" and "$"
    // return 0 incomplete, and a number stopped at the limit also reads as incomplete.
    AComplete = i == n && i > digitsStart;
    // Negating in unsigned arithmetic avoids signed overflow for 2^63.
    return qint64(negative ? quint64(0) - value : value);
}

namespace {

// Days since 1899-12-30 and the time of day of a date-time, as the platform splits them.
struct DateParts {
    int Year, Month, Day, Hour, Minute, Second, MSec;
};

const QDate &BaseDate()
{
    static const QDate base(1899, 12, 30);
    return base;
}

DateParts SplitDateTime(TDateTime AValue)
{
    // The fraction's magnitude is the time of day on either side of the base date: -1.25 is the
    // day before the base date at 06:00.
    double days = std::trunc(AValue);
    qint64 ms = qint64(std::llround(std::fabs(AValue - days) * 86400000.0));
    // A fraction such as 0.9999999999 rounds to a full day of milliseconds; the day then moves one
    // step away from zero and the time becomes 00:00.
    if (ms >= 86400000) { // rounding reached the next day
        ms -= 86400000;
        days += AValue < 0 ? -1 : 1;
    }
    const QDate d = BaseDate().addDays(qint64(days));
    return {d.year(), d.month(), d.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
            int(ms % 1000)};
}

int TwoDigitYear(int AYear)
{
    // Century window 50: a two-digit year lies within 50 years before this year or after.
    const int pivot = QDate::currentDate().year() - 50;
    // The result lies in [pivot, pivot + 99]: with a pivot of 1974, 30 gives 1930, which is below
    // the pivot and becomes 2030, while 80 gives 1980.
    int year = pivot / 100 * 100 + AYear;
    if (year < pivot)
        year += 100;
    return year;
}

bool ParseNumbers(const QString &S, QChar ASep, int AMax, std::vector<int> &AOut)
{
    const QStringList parts = S.split(ASep);
    // At most AMax parts; AOut is appended to, not cleared.
    if (parts.size() > AMax)
        return false;
    for (const QString &p : parts) {
        // An empty part fails, so "1..2" or a trailing separator is rejected; more than four
        // digits fails too.
        if (p.isEmpty() || p.size() > 4)
            return false;
        for (QChar c : p)
            if (!c.isDigit() || c.unicode() > 127)
                return false;
        AOut.push_back(p.toInt());
    }
    return true;
}

} // namespace

// --- exception ---

TtvxInvalidXMLException::TtvxInvalidXMLException() : Exception(QStringLiteral("Invalid file format")) {}

// --- text helpers ---

QString StrToXML(const QString &S)
{
    QString result;
    result.reserve(S.size() + 16);
    for (int i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        switch (c.unicode()) {
        // Each escape is a numeric reference, which XMLToStr reads back; all other characters,
        // apostrophe and tab included, are copied unchanged.
        case u'\n': result += u"&#10;"; break;
        case u'\r': result += u"&#13;"; break;
        case u'"': result += u"&#34;"; break;
        case u'<': result += u"&#60;"; break;
        case u'>': result += u"&#62;"; break;
        // Every ampersand is escaped, one that starts "&quot;" too: the text
        // comes back as it went in, never with a quote in its place.
        case u'&': result += u"&#38;"; break;
        default: result += c;
        }
    }
    return result;
}

QString XMLToStr(const QString &S)
{
    // Without an ampersand no reference can occur, so the input is returned as it is.
    if (!S.contains(u'&'))
        return S;
    QString result;
    result.reserve(S.size());
    const int n = S.size();
    int i = 0;
    while (i < n) {
        const QChar c = S[i];
        // A lone '&' at the very end is copied as text.
        if (c != u'&' || i == n - 1) {
            result += c;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(S).mid(i + 1);
        if (rest.startsWith(u"quot;")) {
            result += u'"';
            // i moves past the '&' and the entity name: "&quot;" is 6 characters.
            i += 6;
        } else if (rest.startsWith(u"amp;")) {
            result += u'&';
            i += 5;
        } else if (rest.startsWith(u"lt;")) {
            result += u'<';
            i += 4;
        } else if (rest.startsWith(u"gt;")) {
            result += u'>';
            i += 4;
        } else if (rest.startsWith(u'#') && rest.indexOf(u';') > 0) {
            const int semi = int(rest.indexOf(u';'));
            const QString digits = rest.mid(1, semi - 1).toString();
            bool complete = false;
            const qint64 code = tvxParseInt(digits, complete);
            if (!complete)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
            if (code < 0 || code > 0x10FFFF) { // no such character: leave the reference
                // Only the '&' is copied here and scanning resumes at '#', so the whole reference
                // stays in the text unchanged.
                result += c;
                ++i;
                continue;
            }
            const char32_t cp = char32_t(code);
            // Code points above 0xFFFF become a surrogate pair.
            result += QString::fromUcs4(&cp, 1);
            // Skips '&', '#', the digits and ';': for "&#65;" semi is 3 and i moves by 5.
            i += semi + 2;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

QString tvxFloatToXML(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (AValue == 0)
        return QStringLiteral("0");
    // The shortest digits that read back to the same double, laid out as the
    // platform's general float text: fixed unless the exponent is far out.
    char buf[64];
    // Without a precision, to_chars gives the shortest round-trip digits, e.g. 1234.5 as
    // "1.2345e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char ch : mantissa)
        if (ch != '.')
            digits += ch;
    // 1234.5 has exponent 3, so pointPos 4 and digits "12345" give "1234.5"; 0.00012 has pointPos
    // -3 and gives "0.00012"; 1e-5 (pointPos -4) and 1e15 (pointPos 16) switch to exponent form.
    const int pointPos = exp10 + 1; // digits before the decimal point
    std::string out;
    if (pointPos > 15 || pointPos < -3) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        // The exponent has no '+' and no leading zeros, e.g. "1E20" or "1.5E-7".
        out += "E" + std::to_string(exp10);
    } else if (pointPos <= 0) {
        out = "0." + std::string(size_t(-pointPos), '0') + digits;
    } else if (size_t(pointPos) >= digits.size()) {
        // Whole numbers are padded with zeros: 1e14 has digits "1" and pointPos 15, so it gives 1
        // followed by 14 zeros.
        out = digits + std::string(size_t(pointPos) - digits.size(), '0');
    } else {
        out = digits.substr(0, size_t(pointPos)) + "." + digits.substr(size_t(pointPos));
    }
    if (negative)
        out.insert(0, 1, '-');
    return QString::fromLatin1(out.c_str());
}

// Only finite numbers: "INF", "-INF" and "NAN" are no numbers to compute with,
// so they read as invalid (and an attribute as 0), as does a number beyond the
// range of a double.
bool tvxXMLToFloat(const QString &AText, double &AValue)
{
    const QString t = AText.trimmed();
    if (t.isEmpty())
        return false;
    // Characters outside Latin-1 become '?' here and are then rejected by the filter below.
    const QByteArray bytes = t.toLatin1();
    for (char ch : bytes) // only plain digits, sign, point and exponent
        if (!(std::isdigit(uchar(ch)) || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    const char *first = bytes.constData();
    // from_chars does not accept a leading '+', so it is skipped first.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto res = std::from_chars(first, bytes.constData() + bytes.size(), v);
    // All of the text must be used; from_chars reports out of range for values such as 1e999.
    if (res.ec != std::errc() || res.ptr != bytes.constData() + bytes.size() || !std::isfinite(v))
        return false;
    AValue = v;
    return true;
}

bool tvxXMLToNonFinite(const QString &AText, double &AValue)
{
    const QString t = AText.trimmed();
    // These are the spellings that tvxFloatToXML writes, accepted in any case, with "+INF" as
    // well.
    if (t.compare(u"INF", Qt::CaseInsensitive) == 0 || t.compare(u"+INF", Qt::CaseInsensitive) == 0)
        AValue = HUGE_VAL;
    else if (t.compare(u"-INF", Qt::CaseInsensitive) == 0)
        AValue = -HUGE_VAL;
    else if (t.compare(u"NAN", Qt::CaseInsensitive) == 0)
        AValue = std::nan("");
    else
        return false;
    return true;
}

QString tvxDateToXML(TDateTime AValue)
{
    const DateParts p = SplitDateTime(AValue);
    QString s = QStringLiteral("%1.%2.%3")
                    .arg(p.Day, 2, 10, QLatin1Char('0'))
                    .arg(p.Month, 2, 10, QLatin1Char('0'))
                    .arg(p.Year, 4, 10, QLatin1Char('0'));
    // The time is added only when it is not midnight, with milliseconds after a fourth colon: a
    // fraction of .5 appends " 12:00:00:000".
    if (p.Hour || p.Minute || p.Second || p.MSec)
        s += QStringLiteral(" %1:%2:%3:%4")
                 .arg(p.Hour, 2, 10, QLatin1Char('0'))
                 .arg(p.Minute, 2, 10, QLatin1Char('0'))
                 .arg(p.Second, 2, 10, QLatin1Char('0'))
                 .arg(p.MSec, 3, 10, QLatin1Char('0'));
    return s;
}

bool tvxXMLToDate(const QString &AText, TDateTime &AValue)
{
    const QString t = AText.trimmed();
    // The first blank separates the date from the time; further blanks stay in the time part and
    // make it fail.
    const int blank = int(t.indexOf(u' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    std::vector<int> d, tm;
    // Exactly three numbers are required: day, month, year.
    if (!ParseNumbers(datePart, u'.', 3, d) || d.size() != 3)
        return false;
    int year = d[2];
    // A year written with one or two digits ("5" or "05") goes through the century window, while
    // "0005" is year 5.
    if (datePart.section(u'.', 2).size() <= 2)
        year = TwoDigitYear(year);
    const QDate date(year, d[1], d[0]);
    // An impossible day such as 31.02 is rejected here.
    if (!date.isValid() || year < 1)
        return false;
    if (!timePart.isEmpty()) {
        // Hours and minutes are required; missing seconds and milliseconds become 0.
        if (!ParseNumbers(timePart, u':', 4, tm) || tm.size() < 2)
            return false;
        tm.resize(4, 0);
        if (tm[0] > 23 || tm[1] > 59 || tm[2] > 59 || tm[3] > 999)
            return false;
    } else {
        tm.assign(4, 0);
    }
    const double days = double(BaseDate().daysTo(date));
    const double time = (tm[0] * 3600000.0 + tm[1] * 60000.0 + tm[2] * 1000.0 + tm[3]) / 86400000.0;
    // Before the base date the time is subtracted, matching SplitDateTime: the day before the base
    // date at 06:00 gives -1 - 0.25 = -1.25.
    AValue = days >= 0 ? days + time : days - time;
    return true;
}

// --- enumeration names ---

int tvxEnumFromName(const QString &AName, std::initializer_list<const char *> ANames)
{
    // Returns the position of the first name that matches, ignoring case, or -1 when none does.
    int i = 0;
    for (const char *name : ANames) {
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
        ++i;
    }
    return -1;
}
