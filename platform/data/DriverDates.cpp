/*
 * Turns the Qt dates and times handed over by database drivers into TDateTime, with the field type
 * choosing which part of the driver's value counts.
 */
#include "platform/data/DriverDates.h"

#include "platform/rtl/Clock.h"

#include <QDateTime>

TDateTime DriverDateTime(const QDate &ADate, const QTime &ATime)
{
    return DaysSinceEpoch(ADate.year(), ADate.month(), ADate.day(), ATime.isValid() ? ATime.msecsSinceStartOfDay() : 0);
}

TDateTime DriverDateTime(const QVariant &AValue, TFieldType AType)
{
    switch (AType) {
    // ftDate passes an invalid QTime, which counts as midnight.
    case ftDate: return DriverDateTime(AValue.toDate(), QTime());
    // A time alone is placed on 1899-12-30, day 0.
    case ftTime: return DriverDateTime(QDate(1899, 12, 30), AValue.toTime());
    // ftDateTime and every other type read the full date and time.
    default: {
        const QDateTime dt = AValue.toDateTime();
        return DriverDateTime(dt.date(), dt.time());
    }
    }
}
