/*
 * Turns numbers into text and text into numbers. Each number to be printed first becomes a
 * DecimalDigits: a sign, a string of significant digits with no trailing zeros, and a decimal
 * Exponent that counts the digits before the point (123.4 is "1234" with Exponent 3; zero is the
 * empty string). RoundSignificant and RoundDecimals round that form, and generalText, digitsToText
 * and currencyText lay it out with the separators of a TFormatSettings. Parsing goes the other
 * way: the text is checked by hand, then passed to from_chars or built into an integer. Format
 * reads a directive string and takes its Variant arguments in order. Failed conversions raise
 * EConvertError.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

// --- decimal digits ---

namespace {

// Reads to_chars' scientific text "d.ddde+XX" into digits and exponent.
DecimalDigits fromScientific(const char *begin, const char *end)
{
    DecimalDigits d;
    const char *p = begin;
    // A leading minus only sets Negative; the digits are always kept as a magnitude.
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    QByteArray digits;
    // Takes every digit up to the 'e' and skips the point, so "1.250" gives "1250".
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += *p;
    }
    int exp = 0;
    if (p < end && *p == 'e')
        exp = std::atoi(std::string(p + 1, end).c_str());
    // Dropping trailing zeros keeps Digits to significant digits only, which RoundSignificant and
    // the size checks in roundedDoubleDigits rely on.
    while (!digits.isEmpty() && digits.endsWith('0'))
        digits.chop(1);
    d.Digits = digits;
    // The d.ddd text has one digit before the point, so Exponent is exp + 1: "-2.5e-03" gives "25"
    // with Exponent -2, which is 0.0025. No digits left means zero, and zero always has Exponent
    // 0.
    d.Exponent = digits.isEmpty() ? 0 : exp + 1;
    return d;
}

} // namespace

namespace {

// Digits of a double rounded half away from zero on its exact binary value, to
// `keep` significant digits, or to all its integer digits (up to 20) when it
// has more and wholeIntegers is set.
DecimalDigits roundedDoubleDigits(double value, int keep, bool wholeIntegers)
{
    if (value == 0.0 || !std::isfinite(value))
        return {};
    // 25 correctly rounded digits decide the rounding of 20 or fewer, except
    // where the rest reads as an exact half: that may be a hair below one, and
    // then the whole expansion (at most 767 digits) decides.
    char buf[800];
    // A precision of 24 after the point gives 25 significant digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 24);
    DecimalDigits d = fromScientific(buf, r.ptr);
    // With Keep 15: an Exponent of 18 raises keep to 18, and an Exponent of 25 stops at 20. Values
    // below 10^15 keep 15.
    if (wholeIntegers)
        keep = qBound(keep, d.Exponent, 20);
    // Because trailing zeros were dropped, exactly keep + 1 digits ending in '5' means the
    // 25-digit text looks like an exact half. Only then is the full expansion read again, so that
    // a value just below the half rounds down.
    if (d.Digits.size() == keep + 1 && d.Digits.at(keep) == '5') {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 767);
        d = fromScientific(buf, r.ptr);
    }
    RoundSignificant(d, keep);
    return d;
}

} // namespace

DecimalDigits DoubleDigits(double value, int precision)
{
    // 17 digits are enough for any double to read back as itself. Asking for 15 or fewer rounds at
    // 15 first, which hides the binary noise in values such as 0.1 + 0.2.
    const int significant = precision > 15 ? 17 : 15;
    DecimalDigits d = roundedDoubleDigits(value, significant, false);
    // A second rounding to the caller's precision: precision 7 rounds the value to 15 digits, then
    // those digits to 7.
    if (precision < significant)
        RoundSignificant(d, precision);
    return d;
}

DecimalDigits FixedPointDigits(double value)
{
    // For fixed-point output, every integer digit counts, up to 20.
    return roundedDoubleDigits(value, 15, true);
}

DecimalDigits ShortestDigits(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return {};
    char buf[64];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return fromScientific(buf, r.ptr);
}

DecimalDigits IntegerDigits(qint64 value)
{
    return ScaledDigits(value, 0);
}

// Gives value × 10^-scale, so 12345 with scale 4 is 1.2345 (Digits "12345", Exponent 1).
DecimalDigits ScaledDigits(qint64 value, int scale)
{
    DecimalDigits d;
    if (value == 0)
        return d;
    d.Negative = value < 0;
    // Through unsigned so that the smallest int64 has a magnitude too.
    quint64 magnitude = d.Negative ? quint64(0) - quint64(value) : quint64(value);
    QByteArray digits = QByteArray::number(magnitude);
    // The Exponent is taken before the zeros are chopped: 1200 with scale 0 gives "1200", so
    // Exponent 4, and then Digits "12".
    d.Exponent = int(digits.size()) - scale;
    while (digits.endsWith('0'))
        digits.chop(1);
    d.Digits = digits;
    return d;
}

// Rounds half away from zero on the magnitude. Keeping 3 of 9.996 ("9996", Exponent 1): the fourth
// digit '6' rounds up, the run of nines is chopped, and the result becomes "1" with Exponent 2,
// which is 10.
void RoundSignificant(DecimalDigits &d, int keep)
{
    if (d.IsZero() || d.Digits.size() <= keep)
        return;
    // A negative keep means every digit falls below the rounding position, so the value becomes
    // zero.
    if (keep < 0) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    // With keep 0, a first digit of 5 or more still rounds up to "1" one place higher: 0.6 becomes
    // 1.
    const bool up = d.Digits.at(keep) >= '5';
    d.Digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits.at(i) == '9') {
            d.Digits.chop(1);
            --i;
        }
        if (i < 0) {
            d.Digits = "1";
            ++d.Exponent;
        } else {
            d.Digits[i] = char(d.Digits.at(i) + 1);
        }
    }
    // Truncation can leave trailing zeros ("1204" kept to 3 is "120"); these are chopped to keep
    // the no-trailing-zero rule.
    while (d.Digits.endsWith('0'))
        d.Digits.chop(1);
    if (d.Digits.isEmpty())
        d.Exponent = 0;
}

void RoundDecimals(DecimalDigits &d, int decimals)
{
    // Keeps the digits before the point plus `decimals`. For 3.14159 with 2 decimals, 1 + 2 = 3
    // digits give 3.14. For 0.006 with 2 decimals, keep is 0, which rounds up to 0.01; a keep
    // below 0 gives zero.
    RoundSignificant(d, d.Exponent + decimals);
}

QByteArray IntegerPart(const DecimalDigits &d)
{
    if (d.IsZero() || d.Exponent <= 0)
        return QByteArray();
    // Digits shorter than Exponent stand for trailing zeros: "12" with Exponent 4 gives "1200".
    // Values below 1 give an empty string.
    QByteArray out = d.Digits.left(d.Exponent);
    if (out.size() < d.Exponent)
        out.append(QByteArray(d.Exponent - out.size(), '0'));
    return out;
}

QByteArray FractionPart(const DecimalDigits &d, int decimals)
{
    QByteArray out(decimals, '0');
    for (int i = 0; i < decimals; ++i) {
        // Indexes below 0 are the zeros just after the point, and indexes past the end are
        // trailing zeros. "25" with Exponent -2 and 4 decimals gives "0025". No rounding happens
        // here: callers round first.
        const int index = d.Exponent + i;   // digit index of the i-th decimal
        if (index >= 0 && index < d.Digits.size())
            out[i] = d.Digits.at(index);
    }
    return out;
}

QString GroupThousands(const QByteArray &digits, QChar separator)
{
    QString out;
    const qsizetype n = digits.size();
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        out += QLatin1Char(digits.at(i));
        const qsizetype left = n - i - 1;
        // A separator follows a digit when the digits still to come are a multiple of three:
        // "1234567" becomes "1,234,567". A null separator turns grouping off.
        if (left > 0 && left % 3 == 0 && !separator.isNull())
            out += separator;
    }
    return out;
}

// --- float to text ---

namespace {

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString exponentText(int exponent, int minDigits, bool plusSign)
{
    QString out = QStringLiteral("E");
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (plusSign)
        out += QLatin1Char('+');
    // The absolute exponent is padded to minDigits: exponent 3 with 3 digits and a plus sign gives
    // "E+003".
    out += QString::number(std::abs(exponent)).rightJustified(minDigits, QLatin1Char('0'));
    return out;
}

// d.ddd mantissa of rounded digits, padded with zeros to `mantissaDigits` when asked.
QString mantissaText(const DecimalDigits &d, QChar dec, int mantissaDigits)
{
    // Zero shows as a single "0". Padding fills ffExponent's mantissa to precision digits, so 1.5
    // at precision 4 reads "1.500".
    QByteArray digits = d.Digits.isEmpty() ? QByteArray("0") : d.Digits;
    if (digits.size() < mantissaDigits)
        digits.append(QByteArray(mantissaDigits - digits.size(), '0'));
    QString out(QLatin1Char(digits.at(0)));
    if (digits.size() > 1)
        out += dec + QString::fromLatin1(digits.mid(1));
    return out;
}

QString generalText(DecimalDigits d, int precision, int expDigits, QChar dec)
{
    if (d.IsZero())
        return QStringLiteral("0");
    QString out = d.Negative ? QStringLiteral("-") : QString();
    // Uses scientific form when there are more integer digits than the precision, or when the
    // value is below 0.0001. For 0.0001 ("1", Exponent -3) the text is "0.0001"; for 0.00001
    // (Exponent -4) it is "1E-5".
    if (d.Exponent > precision || d.Exponent < -3) {
        out += mantissaText(d, dec, 0) + exponentText(d.Exponent - 1, expDigits, false);
        return out;
    }
    QByteArray intPart = IntegerPart(d);
    out += intPart.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(intPart);
    // The digits after the point are those beyond Exponent: "25" with Exponent -2 gives 4
    // decimals, so "0.0025".
    const int decimals = int(d.Digits.size()) - d.Exponent;
    if (decimals > 0)
        out += dec + QString::fromLatin1(FractionPart(d, decimals));
    return out;
}

QString currencyText(const QString &number, bool negative, const TFormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    if (!negative) {
        // CurrencyFormat places the symbol before or after the number, with or without a space.
        // Values other than 1 to 3 put it right before the number.
        switch (fs.CurrencyFormat) {
        case 1: return number + c;
        case 2: return c + QLatin1Char(' ') + number;
        case 3: return number + QLatin1Char(' ') + c;
        default: return c + number;
        }
    }
    const QString n = number;
    // NegCurrFormat chooses among sixteen layouts of sign, parentheses, symbol and space. Value 1,
    // and any value outside 0 to 15, gives the minus, then the symbol, then the number.
    switch (fs.NegCurrFormat) {
    case 0: return QLatin1Char('(') + c + n + QLatin1Char(')');
    case 2: return c + QLatin1Char('-') + n;
    case 3: return c + n + QLatin1Char('-');
    case 4: return QLatin1Char('(') + n + c + QLatin1Char(')');
    case 5: return QLatin1Char('-') + n + c;
    case 6: return n + QLatin1Char('-') + c;
    case 7: return n + c + QLatin1Char('-');
    case 8: return QLatin1Char('-') + n + QLatin1Char(' ') + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + n;
    case 10: return n + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11: return c + QLatin1Char(' ') + n + QLatin1Char('-');
    case 12: return c + QLatin1Char(' ') + QLatin1Char('-') + n;
    case 13: return n + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14: return QLatin1Char('(') + c + QLatin1Char(' ') + n + QLatin1Char(')');
    case 15: return QLatin1Char('(') + n + QLatin1Char(' ') + c + QLatin1Char(')');
    default: return QLatin1Char('-') + c + n;
    }
}

// Text of rounded digits by the classic float formats.
QString digitsToText(DecimalDigits d, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    const QChar dec = fs.DecimalSeparator;
    // Precision is held to 1..18 for every float format, and the exponent width to 0..4 digits.
    precision = qBound(1, precision, 18);
    switch (format) {
    case ffGeneral:
        RoundSignificant(d, precision);
        return generalText(d, precision, qBound(0, digits, 4), dec);
    case ffExponent: {
        RoundSignificant(d, precision);
        // A value rounded to zero shows no minus sign.
        QString out = d.Negative && !d.IsZero() ? QStringLiteral("-") : QString();
        out += mantissaText(d, dec, precision);
        // The mantissa has one digit before the point, so the printed exponent is Exponent - 1:
        // 1234 gives E+003.
        out += exponentText(d.IsZero() ? 0 : d.Exponent - 1, qBound(0, digits, 4), true);
        return out;
    }
    case ffFixed: case ffNumber: case ffCurrency: {
        digits = qBound(0, digits, 18);
        // Currency never falls back to the general form. It always prints fixed with its decimals.
        if (d.Exponent > precision && format != ffCurrency) {
            // Too large for the precision: classic falls back to the general form.
            RoundSignificant(d, precision);
            return generalText(d, precision, 0, dec);
        }
        RoundSignificant(d, precision);
        // The digits are rounded twice: first to the precision, then to `digits` decimals. With
        // precision 18 and 2 decimals, 1234.5678 becomes "123457" with Exponent 4, printed as
        // 1234.57.
        RoundDecimals(d, digits);
        const QByteArray intPart = IntegerPart(d);
        QString number = format == ffFixed ? QString::fromLatin1(intPart.isEmpty() ? QByteArray("0") : intPart)
                                           : GroupThousands(intPart.isEmpty() ? QByteArray("0") : intPart,
                                                            fs.ThousandSeparator);
        if (digits > 0)
            number += dec + QString::fromLatin1(FractionPart(d, digits));
        // Taken after rounding, so -0.001 with 2 decimals prints "0.00", not "-0.00".
        const bool negative = d.Negative && !d.IsZero();
        if (format == ffCurrency)
            return currencyText(number, negative, fs);
        return negative ? QLatin1Char('-') + number : number;
    }
    }
    return QString();
}

// Whether rounded digits read back as a finite double. Rounded to 15 digits, the
// largest doubles pass the largest double (1.7976931348623157E308 becomes
// 1.79769313486232E308) and a reader takes them as infinite.
bool readsBackFinite(const DecimalDigits &d)
{
    // An Exponent below 309 means the value is below 10^308, which is always finite.
    if (d.Exponent < 309)
        return true;
    // Digits and a power of ten, no point: the text does not depend on the C locale.
    const QByteArray text = d.Digits + 'e' + QByteArray::number(d.Exponent - int(d.Digits.size()));
    return std::isfinite(std::strtod(text.constData(), nullptr));
}

// The digits of a finite value rounded to `precision`, or, where those would read
// back as infinite, the fewest digits that read back as the value itself; `precision`
// grows to hold them.
DecimalDigits finiteDigits(double value, int &precision)
{
    DecimalDigits d = DoubleDigits(value, precision);
    // The precision is held to 1..18 as digitsToText does, so the check sees the same digits that
    // will be printed.
    RoundSignificant(d, qBound(1, precision, 18));
    if (readsBackFinite(d))
        return d;
    d = ShortestDigits(value);
    // Raising the precision stops the later rounding in digitsToText or generalText from cutting
    // the shortest digits back to an infinite value.
    precision = qMax(precision, int(d.Digits.size()));
    return d;
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    // NaN and infinities give NAN, INF or -INF, whatever the format.
    if (!std::isfinite(value))
        return specialText(value);
    const DecimalDigits d = finiteDigits(value, precision);
    return digitsToText(d, format, precision, digits, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &fs)
{
    // General form with 15 significant digits and an exponent of as few digits as it needs.
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

QString FloatToStrDot(double value)
{
    // Always uses '.' as the decimal point, whatever the settings say.
    if (!std::isfinite(value))
        return specialText(value);
    int precision = 15;
    const DecimalDigits d = finiteDigits(value, precision);
    return generalText(d, precision, 0, QLatin1Char('.'));
}

QString FloatToStrShortest(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    const DecimalDigits d = ShortestDigits(value);
    // With a precision of at least the digit count, the shortest digits are never rounded. 1e20
    // ("1", Exponent 21) still exceeds 15, so it prints "1E20".
    return generalText(d, qMax<int>(15, int(d.Digits.size())), 0, QLatin1Char('.'));
}

QString CurrToStr(qint64 currency, const TFormatSettings &fs)
{
    // The int64 holds ten-thousandths. Its Exponent runs from -3 (a raw value of 1 is 0.0001) up
    // to 15, so with precision 19 the text is never scientific.
    return generalText(ScaledDigits(currency, 4), 19, 0, fs.DecimalSeparator);
}

QString CurrToStr(qint64 currency)
{
    return CurrToStr(currency, FormatSettings());
}

// --- integers ---

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    // Negative values show their 64-bit two's complement: -1 gives "FFFFFFFFFFFFFFFF". `digits` is
    // a minimum width with leading zeros.
    return QString::number(quint64(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

bool TryStrToInt64(const QString &text, qint64 &value)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        negative = s.at(i++) == QLatin1Char('-');
    int base = 10;
    // '$' or "0x"/"0X" may follow the sign and switches to hexadecimal.
    if (i < s.size() && s.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s.at(i) == QLatin1Char('0')
               && (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A text with no digits, such as "", "-" or "$", fails.
    if (i >= s.size())
        return false;
    quint64 magnitude = 0;
    // A negative text may reach 2^63, so the smallest int64 parses. A positive text stops at 2^63
    // - 1.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (base == 16) {
            // Hexadecimal may fill all 64 bits (as the classic reading does): $FFFFFFFFFFFFFFFF is -1.
            if (magnitude > (~quint64(0)) >> 4)
                return false;
            magnitude = magnitude * 16 + quint64(digit);
        } else {
            // This is magnitude*10 + digit <= limit without overflow. For "9223372036854775808",
            // (limit - 8) / 10 is ...579, which is below ...580, so the text fails; with a minus
            // sign the limit is one larger and it passes.
            if (magnitude > (limit - quint64(digit)) / 10)
                return false;
            magnitude = magnitude * 10 + quint64(digit);
        }
    }
    // Negation goes through unsigned, so a magnitude of 2^63 becomes the smallest int64.
    value = negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v;
    if (!TryStrToInt64(text, v))
        return false;
    const QString s = text.trimmed();
    // The 64-bit parse has already succeeded, so '$', 'x' or 'X' can only be the hex prefix.
    const bool hex = s.contains(QLatin1Char('$')) || s.contains(QLatin1Char('x')) || s.contains(QLatin1Char('X'));
    // Positive hex up to 0xFFFFFFFF wraps into int: "$FFFFFFFF" is -1. Negative hex such as "-$1"
    // goes to the range check below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = int(quint32(v));   // $FFFFFFFF is -1, as 32-bit hexadecimal reads
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

namespace {
[[noreturn]] void notInteger(const QString &text)
{
    // Raises EConvertError quoting the text as given, blanks included.
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
} // namespace

int StrToInt(const QString &text)
{
    int v;
    if (!TryStrToInt(text, v))
        notInteger(text);
    return v;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v;
    if (!TryStrToInt64(text, v))
        notInteger(text);
    return v;
}

int StrToIntDef(const QString &text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    qint64 v;
    return TryStrToInt64(text, v) ? v : def;
}

// --- text to float ---

bool AppendExponent(const QString &s, qsizetype &i, QByteArray &plain)
{
    // When no 'e' or 'E' comes next, nothing is consumed and the number stays valid.
    if (i >= s.size() || (s.at(i) != QLatin1Char('e') && s.at(i) != QLatin1Char('E')))
        return true;
    plain += 'e';
    ++i;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        plain += char(s.at(i++).unicode());
    int expDigits = 0;
    for (; i < s.size() && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9'; ++i, ++expDigits)
        plain += char(s.at(i).unicode());
    // The exponent needs at least one digit, so "1e" and "1e+" fail.
    return expDigits > 0;
}

namespace {

// [blanks][sign]digits[sep digits][e[sign]digits][blanks] with one decimal separator.
bool parseFloat(const QString &text, QChar dec, double &value)
{
    const QString s = text.trimmed();
    QByteArray plain;
    plain.reserve(s.size());
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        plain += char(s.at(i++).unicode());
    int digits = 0;
    // Only ASCII digits count; other Unicode digits end the integer part.
    for (; i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 0x80; ++i, ++digits)
        plain += char(s.at(i).unicode());
    // Only the given separator is taken as the point. It is written as '.' for from_chars.
    if (i < s.size() && s.at(i) == dec) {
        plain += '.';
        for (++i; i < s.size() && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9'; ++i, ++digits)
            plain += char(s.at(i).unicode());
    }
    // Digits on either side of the point count, so ".5" and "5." parse but "." does not.
    if (digits == 0)
        return false;
    if (!AppendExponent(s, i, plain))
        return false;
    // Anything after the number, such as a second separator or stray letters, fails.
    if (i != s.size())
        return false;
    double v = 0;
    // from_chars takes no leading '+', so it is skipped.
    const auto r = std::from_chars(plain.constData() + (plain.startsWith('+') ? 1 : 0),
                                   plain.constData() + plain.size(), v);
    // An error, a partial read or an infinite result all fail; value stays untouched.
    if (r.ec != std::errc() || r.ptr != plain.constData() + plain.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

[[noreturn]] void notFloat(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &fs)
{
    // The decimal point is the settings' DecimalSeparator.
    return parseFloat(text, fs.DecimalSeparator, value);
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, FormatSettings());
}

double StrToFloat(const QString &text, const TFormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(text, v, fs))
        notFloat(text);
    return v;
}

double StrToFloat(const QString &text)
{
    return StrToFloat(text, FormatSettings());
}

double StrToFloatDef(const QString &text, double def)
{
    double v;
    return TryStrToFloat(text, v) ? v : def;
}

bool TryStrToFloatDot(const QString &text, double &value)
{
    return parseFloat(text, QLatin1Char('.'), value);
}

double StrToFloatDot(const QString &text)
{
    double v;
    if (!TryStrToFloatDot(text, v))
        notFloat(text);
    return v;
}

bool TryStrToCurr(const QString &text, qint64 &currency)
{
    // Exact for plain decimal texts; exponents go through the double.
    const TFormatSettings &fs = FormatSettings();
    QString s = text.trimmed();
    bool negative = false;
    // The sign is taken off here. It is put back only at the end, since the digits below are read
    // as a magnitude.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    QChar dec = fs.DecimalSeparator;
    // With a comma as separator, "1.5" still reads as 1.5, because the separator is missing and a
    // dot is there.
    if (!s.contains(dec) && s.contains(QLatin1Char('.')))
        dec = QLatin1Char('.');
    const qsizetype point = s.indexOf(dec);
    const QString intText = point < 0 ? s : s.left(point);
    QString fracText = point < 0 ? QString() : s.mid(point + 1);
    // "", "+" and a lone separator fail.
    if (intText.isEmpty() && fracText.isEmpty())
        return false;
    // Any other character (a second separator, an exponent, a sign after the first) sends the
    // original text, sign included, through the float readers: first with the settings' separator,
    // then with '.'.
    for (QChar c : intText + fracText) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            double d;
            if (!TryStrToFloat(text, d) && !TryStrToFloatDot(text, d))
                return false;
            // Rounds to whole ten-thousandths in the current rounding mode.
            const double scaled = std::nearbyint(d * 10000.0);
            // 2^63 is exact in a double; the lower bound is included and the upper one is not. NaN
            // fails both comparisons.
            if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
                return false;
            currency = qint64(scaled);
            return true;
        }
    }
    bool roundUp = false;
    // Only the fifth decimal decides, half up on the magnitude: "1.23456" keeps "2345", and '6'
    // rounds up to 12346, which is 1.2346.
    if (fracText.size() > 4) {
        roundUp = fracText.at(4).unicode() >= '5';
        fracText.truncate(4);
    }
    // Fewer decimals are padded: "1.5" becomes "15000".
    fracText = fracText.leftJustified(4, QLatin1Char('0'));
    const QString all = (intText.isEmpty() ? QStringLiteral("0") : intText) + fracText;
    bool ok = false;
    // toLongLong fails on a number too large for int64.
    qint64 v = all.toLongLong(&ok);
    if (!ok)
        return false;
    if (roundUp) {
        if (v == std::numeric_limits<qint64>::max())
            return false;
        ++v;
    }
    // v is at most the int64 maximum, so negating it cannot overflow.
    currency = negative ? -v : v;
    return true;
}

// --- directive formatting ---

namespace {

[[noreturn]] void badFormat(const QString &fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

bool isIntegerArg(const Variant &v)
{
    switch (v.VarType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool isFloatArg(const Variant &v)
{
    switch (v.VarType()) {
    case varSingle: case varDouble: case varCurrency: case varDate: case varFMTBcd:
        return true;
    default:
        return false;
    }
}

// The digits of a float argument; fixed-point directives keep every integer digit.
DecimalDigits floatArgDigits(const Variant &v, bool fixedPoint)
{
    if (v.VarType() == varCurrency)
        return ScaledDigits(v.RawInt64(), 4);
    if (v.VarType() == varSingle)
        return DoubleDigits(double(v.RawSingle()), 7);
    return fixedPoint ? FixedPointDigits(v.AsDouble()) : DoubleDigits(v.AsDouble(), 15);
}

} // namespace

QString Format(const QString &fmt, const std::vector<Variant> &args, const TFormatSettings &fs)
{
    QString out;
    out.reserve(fmt.size() + 16);
    size_t next = 0;
    const qsizetype n = fmt.size();
    // Arguments are taken in order from `next`. Asking for one past the end raises EConvertError.
    auto takeArg = [&]() -> const Variant & {
        if (next >= args.size())
            badFormat(fmt);
        return args[next++];
    };
    // Reads a number, or '*' taking an integer argument; -1 when neither is there.
    // Widths and precisions beyond a million characters are refused.
    constexpr qint64 maxNumber = 1000000;
    auto readNumber = [&](qsizetype &i) -> int {
        if (i < n && fmt.at(i) == QLatin1Char('*')) {
            ++i;
            const Variant &a = takeArg();
            // A '*' takes the next argument, which must be an integer no larger than a million.
            // Negative values become -1, which reads as "not given".
            if (!isIntegerArg(a) || a.RawInt64() > maxNumber)
                badFormat(fmt);
            return int(qMax<qint64>(a.RawInt64(), -1));
        }
        if (i >= n || !fmt.at(i).isDigit())
            return -1;
        qint64 v = 0;
        while (i < n && fmt.at(i).unicode() >= '0' && fmt.at(i).unicode() <= '9') {
            v = v * 10 + (fmt.at(i).unicode() - '0');
            if (v > maxNumber)
                badFormat(fmt);
            ++i;
        }
        return int(v);
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            badFormat(fmt);
        if (fmt.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index:][-][width][.precision]type
        int number = readNumber(i);
        // A number before ':' is an argument index. It moves `next`, so later directives go on
        // from there; "%:" means index 0.
        if (i < n && fmt.at(i) == QLatin1Char(':')) {
            if (number < 0)
                number = 0;
            next = size_t(number);
            ++i;
            number = -1;
        }
        bool left = false;
        // '-' is read only where no number came before it: "%-5d" aligns left, "%1:-5d" too.
        if (number < 0 && i < n && fmt.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = number >= 0 ? number : readNumber(i);
        int precision = -1;
        if (i < n && fmt.at(i) == QLatin1Char('.')) {
            ++i;
            precision = readNumber(i);
            // A point with no number after it means precision 0.
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            badFormat(fmt);
        const char16_t type = fmt.at(i).toLower().unicode();
        ++i;
        // The directive's own argument comes after any taken by '*'.
        const Variant &arg = takeArg();
        QString text;
        switch (type) {
        case 'd': case 'u': {
            if (!isIntegerArg(arg))
                badFormat(fmt);
            qint64 v = arg.RawInt64();
            QString digits;
            bool negative = false;
            // For 'u', a negative argument is read at its own width: an int64 as 64 bits, anything
            // else as 32 bits, so -1 prints 4294967295.
            if (type == 'u' && v < 0) {
                // Unsigned reading of the argument's own width.
                const quint64 u = arg.VarType() == varInt64 ? quint64(v) : quint64(quint32(qint32(v)));
                digits = QString::number(u);
            } else {
                negative = v < 0;
                digits = QString::number(negative ? quint64(0) - quint64(v) : quint64(v));
            }
            // Precision is a minimum digit count, padded after the sign: "%.4d" of -5 gives
            // "-0005".
            if (precision > digits.size())
                digits = digits.rightJustified(precision, QLatin1Char('0'));
            text = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            if (!isIntegerArg(arg))
                badFormat(fmt);
            const qint64 v = arg.RawInt64();
            // Negative arguments print 8 hex digits, or 16 for an int64.
            const quint64 u = arg.VarType() == varInt64 ? quint64(v) : quint64(quint32(qint32(v)));
            text = QString::number(u, 16).toUpper();
            if (precision > text.size())
                text = text.rightJustified(precision, QLatin1Char('0'));
            break;
        }
        case 'p': {
            if (!isIntegerArg(arg))
                badFormat(fmt);
            // Prints the low 32 bits as 8 hex digits.
            text = QString::number(quint32(arg.RawInt64()), 16).toUpper().rightJustified(8, QLatin1Char('0'));
            break;
        }
        case 's': {
            if (!arg.IsText())
                badFormat(fmt);
            text = arg.AsString();
            // For strings, the precision is the most characters kept.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        case 'e': case 'f': case 'g': case 'n': case 'm': {
            if (!isFloatArg(arg))
                badFormat(fmt);
            // This double serves only for the finiteness check. The digits come from
            // floatArgDigits, which reads currency exactly.
            const double value = arg.VarType() == varCurrency ? double(arg.RawInt64()) / 10000.0 : arg.AsDouble();
            if (!std::isfinite(value)) {
                text = specialText(value);
                break;
            }
            // 'f', 'n' and 'm' keep every integer digit, up to 20. 'e' and 'g' round to 15.
            const DecimalDigits digits = floatArgDigits(arg, type != 'e' && type != 'g');
            switch (type) {
            case 'e':
                // Default precision is 15, with at least 3 exponent digits: 1234.5 prints
                // "1.23450000000000E+003".
                text = digitsToText(digits, ffExponent, precision < 0 ? 15 : qBound(1, precision, 18), 3, fs);
                break;
            case 'f':
                // Precision 18 leaves the decimals to decide; 2 decimals by default.
                text = digitsToText(digits, ffFixed, 18, precision < 0 ? 2 : precision, fs);
                break;
            case 'g':
                text = digitsToText(digits, ffGeneral, precision < 0 ? 15 : qBound(1, precision, 18), 3, fs);
                break;
            case 'n':
                text = digitsToText(digits, ffNumber, 18, precision < 0 ? 2 : precision, fs);
                break;
            default:
                // Without a precision, the settings' CurrencyDecimals sets the decimals.
                text = digitsToText(digits, ffCurrency, 18, precision < 0 ? fs.CurrencyDecimals : precision, fs);
                break;
            }
            break;
        }
        default:
            badFormat(fmt);
        }
        // Width only pads with spaces on the left, or on the right with '-'. Longer text is never
        // cut.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString Format(const QString &fmt, const std::vector<Variant> &args)
{
    // Uses the settings from FormatSettings().
    return Format(fmt, args, FormatSettings());
}

QString Format(const QString &fmt, std::initializer_list<Variant> args)
{
    return Format(fmt, std::vector<Variant>(args), FormatSettings());
}
