#pragma once

#include "platform/rtl/DateTime.h"

#include <QtGlobal>

// A date-time as SQL servers hand it over: separate fields, milliseconds in Fractions.
struct TSQLTimeStamp {
    quint16 Year = 0;
    quint16 Month = 0;
    quint16 Day = 0;
    quint16 Hour = 0;
    quint16 Minute = 0;
    quint16 Second = 0;
    quint32 Fractions = 0; // milliseconds
};
static_assert(sizeof(TSQLTimeStamp) == 16, "TSQLTimeStamp is stored byte for byte");

// Raises EConvertError for an invalid date or time.
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp &stamp);
bool TrySQLTimeStampToDateTime(const TSQLTimeStamp &stamp, TDateTime &value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
// -1, 0 or 1 by field order (year first); an all-zero stamp is the smallest.
int SQLTimeStampCompare(const TSQLTimeStamp &a, const TSQLTimeStamp &b);
bool operator==(const TSQLTimeStamp &a, const TSQLTimeStamp &b);
inline bool operator!=(const TSQLTimeStamp &a, const TSQLTimeStamp &b) { return !(a == b); }
