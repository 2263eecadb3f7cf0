/*
 * Implements the packed decimal operations by unpacking each TBcd into a Decimal, which holds a
 * sign, one digit per element and a scale. Arithmetic works on those digit vectors by hand, and
 * the result is packed back. Every value that leaves through pack first passes through fit. fit
 * rounds away decimals, half up on the magnitude, until at most 64 digits and 63 places remain,
 * and pack raises EConvertError when the integer part alone is too long. Text, integer and double
 * conversions all build a Decimal and share that rule. After each trim, zero is an empty digit
 * vector, positive, with scale 0.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatDigits.h"
#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <vector>

// --- unpacked form ---

namespace {

// A decimal as plain digits: value = digits x 10^-scale. No leading zeros (zero is empty).
struct Decimal {
    bool negative = false;
    std::vector<quint8> digits;   // most significant first
    int scale = 0;
};

// Drops leading zero digits without touching the scale, so the value is unchanged. A value that
// becomes empty loses its sign, so zero is never negative.
void trimLeading(Decimal &d)
{
    size_t z = 0;
    while (z < d.digits.size() && d.digits[z] == 0)
        ++z;
    d.digits.erase(d.digits.begin(), d.digits.begin() + qsizetype(z));
    if (d.digits.empty())
        d.negative = false;
}

// Drops zeros only while decimals remain, so integer zeros such as those of 500 stay. For example,
// 1,5,0,0 with scale 3 (1.500) becomes 1,5 with scale 1.
void trimTrailing(Decimal &d)
{
    while (d.scale > 0 && !d.digits.empty() && d.digits.back() == 0) {
        d.digits.pop_back();
        --d.scale;
    }
    trimLeading(d);
    if (d.digits.empty())
        d.scale = 0;
}

Decimal unpack(const TBcd &bcd)
{
    Decimal d;
    // Precisions over 64 are clamped, so no more than the 32 bytes of Fraction are read.
    const int precision = qMin<int>(bcd.Precision, MaxFMTBcdFractionSize);
    d.negative = (bcd.SignSpecialPlaces & 0x80) != 0;
    // Bits 0..5 give the places, so the scale ranges over 0..63.
    d.scale = bcd.SignSpecialPlaces & 0x3F;
    d.digits.reserve(size_t(precision));
    for (int i = 0; i < precision; ++i) {
        const quint8 byte = bcd.Fraction[i / 2];
        // Even positions take the high nibble, so Fraction {0x12, 0x30} with Precision 3 yields
        // 1,2,3.
        quint8 digit = (i % 2 == 0) ? quint8(byte >> 4) : quint8(byte & 0x0F);
        // Nibbles above 9 are read as 0 rather than rejected.
        d.digits.push_back(digit > 9 ? 0 : digit);
    }
    if (d.scale > precision) {
        // More places than digits: the missing digits are leading zeros.
        d.digits.insert(d.digits.begin(), size_t(d.scale - precision), 0);
    }
    trimLeading(d);
    // An all-zero value takes the zero form with scale 0.
    if (d.digits.empty())
        d.scale = 0;
    return d;
}

// Rounds away decimals until the value fits 64 digits; false when the integer part alone does not.
bool fit(Decimal &d)
{
    trimTrailing(d);
    // Each pass drops the last decimal and, when it was 5..9, adds one to what remains. Trailing
    // 9s become 0s, and a 1 is prepended when all were 9. For example, 9.99 loses one place to
    // give 1,0,0 with scale 1, and trimTrailing leaves 10.
    while (int(d.digits.size()) > MaxFMTBcdFractionSize || d.scale > 63) {
        // With no decimals left nothing can be rounded away, so more than 64 integer digits cannot
        // fit.
        if (d.scale == 0)
            return false;
        const bool up = d.digits.back() >= 5;
        d.digits.pop_back();
        --d.scale;
        if (up) {
            int i = int(d.digits.size()) - 1;
            while (i >= 0 && d.digits[size_t(i)] == 9) {
                d.digits[size_t(i)] = 0;
                --i;
            }
            if (i < 0)
                d.digits.insert(d.digits.begin(), 1);
            else
                ++d.digits[size_t(i)];
        }
        trimTrailing(d);
    }
    return true;
}

TBcd pack(Decimal d)
{
    if (!fit(d))
        throw EConvertError(QStringLiteral("BCD overflow"));
    TBcd bcd;
    // Zero packs as Precision 1 with an all-zero Fraction, no places and no sign.
    if (d.digits.empty()) {
        bcd.Precision = 1;
        return bcd;
    }
    // At least one digit before the point, as drivers expect.
    if (int(d.digits.size()) <= d.scale && int(d.digits.size()) < MaxFMTBcdFractionSize)
        d.digits.insert(d.digits.begin(), 1, 0);
    bcd.Precision = quint8(d.digits.size());
    // fit keeps the scale at or below 63, so it fits bits 0..5 beside the sign bit.
    bcd.SignSpecialPlaces = quint8(d.scale) | (d.negative ? 0x80 : 0);
    // Even indexes assign the whole byte and odd ones or in the low nibble. Bytes past the last
    // digit keep the zeros of TBcd's initializer.
    for (size_t i = 0; i < d.digits.size(); ++i) {
        if (i % 2 == 0)
            bcd.Fraction[i / 2] = quint8(d.digits[i] << 4);
        else
            bcd.Fraction[i / 2] |= d.digits[i];
    }
    return bcd;
}

// Digits with the scale raised to `scale` (appending zeros).
std::vector<quint8> scaledTo(const Decimal &d, int scale)
{
    // Needs scale >= d.scale. Appending the difference in zeros multiplies the digit integer to
    // match, so 1.5 at scale 3 gives 1,5,0,0.
    std::vector<quint8> out = d.digits;
    out.insert(out.end(), size_t(scale - d.scale), 0);
    return out;
}

// Compares the vectors as unsigned integers. Leading zeros are skipped, so the rest in the
// division loop, which keeps them, compares correctly.
int compareMagnitude(const std::vector<quint8> &a, const std::vector<quint8> &b)
{
    // Both without leading zeros after trimming; compare lengths first.
    size_t ia = 0, ib = 0;
    while (ia < a.size() && a[ia] == 0)
        ++ia;
    while (ib < b.size() && b[ib] == 0)
        ++ib;
    const size_t la = a.size() - ia, lb = b.size() - ib;
    if (la != lb)
        return la < lb ? -1 : 1;
    for (size_t k = 0; k < la; ++k) {
        if (a[ia + k] != b[ib + k])
            return a[ia + k] < b[ib + k] ? -1 : 1;
    }
    return 0;
}

std::vector<quint8> addMagnitude(const std::vector<quint8> &a, const std::vector<quint8> &b)
{
    // The extra slot takes the final carry, which leaves a leading zero when there is none; later
    // trimming removes it.
    std::vector<quint8> out(qMax(a.size(), b.size()) + 1, 0);
    int carry = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        int s = carry;
        if (k < a.size())
            s += a[a.size() - 1 - k];
        if (k < b.size())
            s += b[b.size() - 1 - k];
        out[out.size() - 1 - k] = quint8(s % 10);
        carry = s / 10;
    }
    return out;
}

// a - b with |a| >= |b|.
std::vector<quint8> subMagnitude(const std::vector<quint8> &a, const std::vector<quint8> &b)
{
    // The result keeps a's length. The precondition means no borrow is left after the top digit,
    // so 100 - 1 gives 0,9,9.
    std::vector<quint8> out(a.size(), 0);
    int borrow = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        int s = a[a.size() - 1 - k] - borrow;
        if (k < b.size())
            s -= b[b.size() - 1 - k];
        borrow = s < 0 ? 1 : 0;
        out[out.size() - 1 - k] = quint8(s + borrow * 10);
    }
    return out;
}

// Aligns both values to the larger scale, then adds magnitudes for equal signs. Otherwise it
// subtracts the smaller magnitude from the larger and takes the larger one's sign. For example,
// 1.5 + -2.25 compares 150 with 225, and 225 - 150 = 075 gives -0.75. Equal magnitudes of opposite
// sign trim to a positive zero.
Decimal addSigned(const Decimal &a, const Decimal &b)
{
    const int scale = qMax(a.scale, b.scale);
    const std::vector<quint8> ma = scaledTo(a, scale), mb = scaledTo(b, scale);
    Decimal r;
    r.scale = scale;
    if (a.negative == b.negative) {
        r.digits = addMagnitude(ma, mb);
        r.negative = a.negative;
    } else if (compareMagnitude(ma, mb) >= 0) {
        r.digits = subMagnitude(ma, mb);
        r.negative = a.negative;
    } else {
        r.digits = subMagnitude(mb, ma);
        r.negative = b.negative;
    }
    trimTrailing(r);
    return r;
}

// Accepts an optional sign, then digits with at most one '.' or settings separator. Anything else
// fails, including inner blanks or an exponent, and so does text with no digit.
bool parse(const QString &text, Decimal &d)
{
    const QString s = text.trimmed();
    const QChar dec = FormatSettings().DecimalSeparator;
    qsizetype i = 0;
    d = Decimal();
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        d.negative = s.at(i++) == QLatin1Char('-');
    bool point = false;
    int count = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            d.digits.push_back(quint8(c.unicode() - '0'));
            if (point)
                ++d.scale;
            ++count;
        } else if (!point && (c == QLatin1Char('.') || c == dec)) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    const bool negative = d.negative;
    trimTrailing(d);
    // Text such as "-0.00" ends up as a positive zero.
    d.negative = negative && !d.digits.empty();
    // Extra decimals are rounded, but more than 64 integer digits make parsing fail rather than
    // raise.
    return fit(d);
}

// Inserts the separator scale places from the right, first padding with zeros so a digit precedes
// it: digits 5 with scale 3 become 0005, then 0.005.
QString toText(const TBcd &bcd, QChar dec)
{
    const Decimal d = unpack(bcd);
    if (d.digits.empty())
        return QStringLiteral("0");
    QString digits;
    for (quint8 v : d.digits)
        digits += QLatin1Char(char('0' + v));
    if (d.scale > 0) {
        if (digits.size() <= d.scale)
            digits = QString(d.scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - d.scale, dec);
    }
    return d.negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

// --- queries ---

bool BcdIsNegative(const TBcd &bcd)
{
    // A zero with the sign bit set does not count as negative.
    return (bcd.SignSpecialPlaces & 0x80) != 0 && !BcdIsZero(bcd);
}

int BcdScale(const TBcd &bcd)
{
    // Reads the stored places as they are, so trailing decimal zeros count.
    return bcd.SignSpecialPlaces & 0x3F;
}

int BcdPrecision(const TBcd &bcd)
{
    const Decimal d = unpack(bcd);
    // Leading zeros are not counted, and zero reports 1.
    return qMax(1, int(d.digits.size()));
}

bool BcdIsZero(const TBcd &bcd)
{
    return unpack(bcd).digits.empty();
}

TBcd NormalizeBcd(const TBcd &bcd)
{
    Decimal d = unpack(bcd);
    trimTrailing(d);
    return pack(d);
}

bool NormalizeBcd(const TBcd &in, TBcd &out, int precision, int places)
{
    // On bad arguments out is left untouched.
    if (precision < 1 || precision > MaxFMTBcdFractionSize || places < 0 || places > precision)
        return false;
    Decimal d = unpack(in);
    // Round to `places` decimals, half away from zero.
    if (d.scale > places) {
        const int drop = d.scale - places;
        if (drop <= int(d.digits.size())) {
            // The first dropped digit decides the rounding: 1.2345 to two places drops 4,5, sees 4
            // and keeps 1.23.
            const bool up = d.digits[d.digits.size() - size_t(drop)] >= 5;
            d.digits.resize(d.digits.size() - size_t(drop));
            d.scale = places;
            // Adds one unit of the last kept place with the value's own sign, which raises the
            // magnitude: -1.235 becomes -1.23 + -0.01 = -1.24. addSigned trims trailing zeros, so
            // 1.295 comes back as 1.3, and scaledTo pads it to 1,3,0 again.
            if (up) {
                Decimal one;
                one.digits = {1};
                one.scale = places;
                one.negative = d.negative;
                const bool negative = d.negative;
                d = addSigned(d, one);
                d.negative = negative && !d.digits.empty();
                d.digits = scaledTo(d, places);
                d.scale = places;
            }
        } else {
            // Every digit lies beyond the kept places and the first dropped one is an implicit
            // zero, so the value rounds to zero.
            d.digits.clear();
            d.scale = places;
        }
    }
    trimLeading(d);
    // Pad to the requested places.
    d.digits = scaledTo(d, places);
    d.scale = places;
    trimLeading(d);
    // Fails when the padded digits outnumber precision. For example, 123.4 at precision 4 and
    // places 2 needs 1,2,3,4,0, which is five digits.
    if (int(d.digits.size()) - places > precision - places)
        return false;
    TBcd bcd;
    bcd.Precision = quint8(precision);
    bcd.SignSpecialPlaces = quint8(places) | (d.negative && !d.digits.empty() ? 0x80 : 0);
    // Right-align the digits in the requested precision.
    std::vector<quint8> all(size_t(precision), 0);
    // Right-aligning fills the integer part with leading zeros up to precision.
    std::copy(d.digits.begin(), d.digits.end(), all.end() - qsizetype(d.digits.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 2 == 0)
            bcd.Fraction[i / 2] = quint8(all[i] << 4);
        else
            bcd.Fraction[i / 2] |= all[i];
    }
    out = bcd;
    return true;
}

// --- conversions ---

TBcd BcdFromInt64(qint64 value)
{
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic covers the lowest qint64, whose magnitude 2^63 no qint64
    // holds.
    quint64 magnitude = d.negative ? quint64(0) - quint64(value) : quint64(value);
    const QByteArray text = QByteArray::number(magnitude);
    for (char c : text)
        d.digits.push_back(quint8(c - '0'));
    trimLeading(d);
    return pack(d);
}

bool BcdToInt64(const TBcd &bcd, qint64 &value)
{
    const Decimal d = unpack(bcd);
    quint64 magnitude = 0;
    // Only integer digits are read, so decimals are truncated toward zero. Below one, intDigits is
    // zero or less and the result is 0.
    const int intDigits = int(d.digits.size()) - d.scale;
    // A negative value may reach 2^63, so the lowest qint64 converts. Each check rejects a step
    // that would pass the limit.
    const quint64 limit = d.negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (int i = 0; i < intDigits; ++i) {
        const quint64 digit = d.digits[size_t(i)];
        // Equivalent to magnitude * 10 + digit > limit, without the overflow that computing it
        // could cause.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = d.negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
    return true;
}

double BcdToDouble(const TBcd &bcd)
{
    // from_chars: strtod would follow the C library's locale, which Qt sets from the machine.
    const QByteArray text = toText(bcd, QLatin1Char('.')).toLatin1();
    double value = 0;
    // The text is plain digits with an optional sign and a '.', so the parse succeeds. On error
    // from_chars would leave value at 0.
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

bool TryDoubleToBcd(double value, TBcd &bcd)
{
    if (!std::isfinite(value))
        return false;
    const DecimalDigits digits = DoubleDigits(value, 15);
    Decimal d;
    d.negative = digits.Negative;
    for (char c : digits.Digits)
        d.digits.push_back(quint8(c - '0'));
    // Counts the digits after the point. Digits 125 with Exponent 1 give scale 2 (1.25); with
    // Exponent 5 the scale is -2, and two appended zeros make 12500.
    d.scale = int(digits.Digits.size()) - digits.Exponent;
    if (d.scale < 0) {
        d.digits.insert(d.digits.end(), size_t(-d.scale), 0);
        d.scale = 0;
    }
    trimTrailing(d);
    // Values needing more than 64 integer digits report false here instead of raising.
    if (!fit(d))
        return false;
    bcd = pack(d);
    return true;
}

TBcd DoubleToBcd(double value)
{
    TBcd bcd;
    if (!TryDoubleToBcd(value, bcd))
        throw EConvertError(QStringLiteral("'%1' is not a valid BCD value").arg(value));
    return bcd;
}

bool TryStrToBcd(const QString &text, TBcd &bcd)
{
    Decimal d;
    if (!parse(text, d))
        return false;
    bcd = pack(d);
    return true;
}

TBcd StrToBcd(const QString &text)
{
    TBcd bcd;
    if (!TryStrToBcd(text, bcd))
        throw EConvertError(QStringLiteral("'%1' is not a valid BCD value").arg(text));
    return bcd;
}

QString BcdToStr(const TBcd &bcd)
{
    return toText(bcd, FormatSettings().DecimalSeparator);
}

QString BcdToStrDot(const TBcd &bcd)
{
    return toText(bcd, QLatin1Char('.'));
}

// --- comparison and arithmetic ---

int BcdCompare(const TBcd &a, const TBcd &b)
{
    // Signs decide first, with zero between -1 and 1, so a zero with the sign bit equals zero.
    // Only two non-zero values of the same sign compare digits, aligned to the larger scale, and
    // the result is flipped for negatives.
    const Decimal da = unpack(a), db = unpack(b);
    const bool za = da.digits.empty(), zb = db.digits.empty();
    if (za && zb)
        return 0;
    if (da.negative != db.negative || za || zb) {
        const int sa = za ? 0 : (da.negative ? -1 : 1);
        const int sb = zb ? 0 : (db.negative ? -1 : 1);
        return sa < sb ? -1 : (sa > sb ? 1 : 0);
    }
    const int scale = qMax(da.scale, db.scale);
    const int magnitude = compareMagnitude(scaledTo(da, scale), scaledTo(db, scale));
    return da.negative ? -magnitude : magnitude;
}

TBcd BcdAdd(const TBcd &a, const TBcd &b)
{
    // Overflow past 64 integer digits raises in pack.
    return pack(addSigned(unpack(a), unpack(b)));
}

TBcd BcdNegate(const TBcd &a)
{
    Decimal d = unpack(a);
    if (!d.digits.empty())
        d.negative = !d.negative;
    return pack(d);
}

TBcd BcdSubtract(const TBcd &a, const TBcd &b)
{
    Decimal nb = unpack(b);
    // Zero keeps its positive sign, so subtracting zero never yields a negative zero.
    if (!nb.digits.empty())
        nb.negative = !nb.negative;
    return pack(addSigned(unpack(a), nb));
}

TBcd BcdMultiply(const TBcd &a, const TBcd &b)
{
    const Decimal da = unpack(a), db = unpack(b);
    Decimal r;
    if (da.digits.empty() || db.digits.empty())
        return pack(r);
    // Each digit pair adds into acc[i+j+1], leaving slot 0 for the top carry, and carries then
    // move right to left. For example, 12 × 34 gives 0,3,10,8, which carries to 0,4,0,8, that is
    // 408.
    std::vector<int> acc(da.digits.size() + db.digits.size(), 0);
    for (size_t i = 0; i < da.digits.size(); ++i) {
        for (size_t j = 0; j < db.digits.size(); ++j)
            acc[i + j + 1] += da.digits[i] * db.digits[j];
    }
    for (size_t k = acc.size() - 1; k > 0; --k) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    for (int v : acc)
        r.digits.push_back(quint8(v));
    // Scales add, so 1.2 × 0.34 yields 408 with scale 3, that is 0.408.
    r.scale = da.scale + db.scale;
    r.negative = da.negative != db.negative;
    trimTrailing(r);
    return pack(r);
}

TBcd BcdDivide(const TBcd &a, const TBcd &b)
{
    const Decimal da = unpack(a), db = unpack(b);
    if (db.digits.empty())
        throw EConvertError(QStringLiteral("BCD division by zero"));
    Decimal r;
    if (da.digits.empty())
        return pack(r);
    // Integer division of a x 10^k by b, with k giving 21 decimals (the last one for rounding).
    const int decimals = 21;
    std::vector<quint8> dividend = da.digits;
    // The digit integers divide to a/b times 10^(db.scale - da.scale). Appending shift zeros
    // leaves exactly 21 decimals in the quotient, and a negative shift drops dividend digits,
    // which truncates.
    const int shift = decimals + db.scale - da.scale;
    if (shift >= 0)
        dividend.insert(dividend.end(), size_t(shift), 0);
    else
        dividend.resize(size_t(qMax<qsizetype>(0, qsizetype(dividend.size()) + shift)));
    std::vector<quint8> quotient;
    std::vector<quint8> rest;
    // Each dividend digit is brought down and b subtracted while it fits. The rest stays below 10
    // × b, so q is at most 9. For example, 1/3 gives 0 followed by twenty-one 3s.
    for (quint8 digit : dividend) {
        rest.push_back(digit);
        int q = 0;
        while (compareMagnitude(rest, db.digits) >= 0) {
            rest = subMagnitude(rest, db.digits);
            ++q;
        }
        quotient.push_back(quint8(q));
    }
    r.digits = quotient;
    r.scale = decimals;
    r.negative = da.negative != db.negative;
    trimLeading(r);
    r.negative = da.negative != db.negative && !r.digits.empty();
    // Round the 21st decimal away.
    TBcd rounded;
    // The 21st decimal decides the rounding to 20 places, so twenty-one 3s keep twenty. More than
    // 44 integer digits beside the 20 places raise overflow.
    if (!NormalizeBcd(pack(r), rounded, MaxFMTBcdFractionSize, decimals - 1))
        throw EConvertError(QStringLiteral("BCD overflow"));
    // Trailing zeros go, so 1/4 comes back as 0.25.
    return NormalizeBcd(rounded);
}
