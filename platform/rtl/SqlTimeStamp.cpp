/*
 * Converts between the field-by-field SQL time stamp and TDateTime, and orders stamps field by
 * field.
 */
#include "platform/rtl/SqlTimeStamp.h"

#include "platform/rtl/Exception.h"

bool TrySQLTimeStampToDateTime(const TSQLTimeStamp &stamp, TDateTime &value)
{
    if (stamp.Year == 0 && stamp.Month == 0 && stamp.Day == 0) {
        // An all-zero date is the "no date" of the servers: the time alone.
        return TryEncodeTime(stamp.Hour, stamp.Minute, stamp.Second, int(stamp.Fractions), value);
    }
    // A Fractions of 1000 or more fails the conversion before it is cast to int; TryEncodeDateTime
    // judges the other fields.
    return stamp.Fractions < 1000
        && TryEncodeDateTime(stamp.Year, stamp.Month, stamp.Day, stamp.Hour, stamp.Minute, stamp.Second,
                             int(stamp.Fractions), value);
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp &stamp)
{
    TDateTime value;
    if (!TrySQLTimeStampToDateTime(stamp, value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return value;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value)
{
    int y, m, d, h, n, s, z;
    // Each decoded part is narrowed to its field's width; z, the milliseconds, goes into
    // Fractions.
    DecodeDateTime(value, y, m, d, h, n, s, z);
    TSQLTimeStamp stamp;
    stamp.Year = quint16(y);
    stamp.Month = quint16(m);
    stamp.Day = quint16(d);
    stamp.Hour = quint16(h);
    stamp.Minute = quint16(n);
    stamp.Second = quint16(s);
    stamp.Fractions = quint32(z);
    return stamp;
}

int SQLTimeStampCompare(const TSQLTimeStamp &a, const TSQLTimeStamp &b)
{
    // Fields are compared as unsigned numbers from year down to fractions, so a stamp with year 5
    // sorts before one with year 6 whatever their months and days.
    const quint32 fa[7] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second, a.Fractions};
    const quint32 fb[7] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second, b.Fractions};
    for (int i = 0; i < 7; ++i) {
        if (fa[i] != fb[i])
            return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

bool operator==(const TSQLTimeStamp &a, const TSQLTimeStamp &b)
{
    return SQLTimeStampCompare(a, b) == 0;
}
