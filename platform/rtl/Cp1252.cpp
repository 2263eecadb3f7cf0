/*
 * Converts between Windows-1252 bytes and UTF-16, one unit per byte. Bytes outside 0x80-0x9F keep
 * their value as the code point, and those inside it go through the kHigh table, which
 * CharToCp1252 searches in the other direction.
 */
#include "platform/rtl/Cp1252.h"

namespace {

// Code points of bytes 0x80-0x9F; the undefined ones keep their C1 value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

} // namespace

QChar Cp1252ToChar(uchar byte)
{
    return QChar(byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte));
}

uchar CharToCp1252(char16_t unit, bool *ok)
{
    if (ok)
        *ok = true;
    // Below 0x80 and in 0xA0-0xFF the code point is the byte itself, so only the remaining units
    // need the table search.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return uchar(unit);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == unit)
            return uchar(0x80 + i);
    }
    if (ok)
        *ok = false;
    return '?';
}

QString Cp1252ToUnicode(const char *data, qsizetype length)
{
    // Leaving the string uninitialized is enough, since the loop writes every one of the length
    // slots.
    QString result(length, Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = Cp1252ToChar(uchar(data[i]));
    return result;
}

QString Cp1252ToUnicode(const QByteArray &bytes)
{
    return Cp1252ToUnicode(bytes.constData(), bytes.size());
}

QByteArray UnicodeToCp1252(const QString &text)
{
    QByteArray result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        // A surrogate pair is one character outside the code page: one '?'.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            result.append('?');
            ++i;
            continue;
        }
        // A lone surrogate falls through to here and comes back as '?'.
        result.append(char(CharToCp1252(unit)));
    }
    return result;
}
