/*
 * Converts between TDateTime and civil dates and times. Every decode goes first through
 * DateTimeToTimeStamp, which rounds to the millisecond and splits the value into a day number
 * counted from 0001-01-01 and the milliseconds of the day. The day number then becomes a calendar
 * date through the proleptic Gregorian routines in the anonymous namespace, with dayOneFromEpoch
 * bridging their 1970 origin and the day-number origin. Encoding runs the other way and checks its
 * fields first: the Try forms return false, and the others throw EConvertError.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cmath>

// --- day numbers ---

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts years from March, so that February and its leap day end the year; the era is floored
    // so that negative years fall in the era before.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    // Uses the same floored division as daysFromCivil, whose steps this undoes in turn.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, which undoes the March start.
    year = int(y + (month <= 2));
}

// Day number n is n - 1 days after this one.
const qint64 dayOneFromEpoch = daysFromCivil(1, 1, 1);

// Day number (1 = 0001-01-01) to civil date.
void decodeDayNumber(qint64 dayNumber, int &year, int &month, int &day)
{
    civilFromDays(dayNumber - 1 + dayOneFromEpoch, year, month, day);
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

int DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

// --- encoding ---

bool TryEncodeDate(int year, int month, int day, TDateTime &date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    // Adding one makes 0001-01-01 day 1; subtracting DateDelta then counts from 1899-12-30.
    const qint64 dayNumber = daysFromCivil(year, unsigned(month), unsigned(day)) - dayOneFromEpoch + 1;
    date = double(dayNumber - DateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    // 12:00:00.000 is 43200000 ms, which gives 0.5; the sum stays below MSecsPerDay, so it fits in
    // an int.
    time = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return time;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // The time adds to a negative date's distance from zero: date -2 with 0.5 gives -2.5, which
    // decodes as two days back at noon.
    return date < 0 ? date - std::fabs(time) : date + std::fabs(time);
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &value)
{
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    value = ComposeDateTime(date, time);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

// --- time stamps ---

TTimeStamp DateTimeToTimeStamp(TDateTime value)
{
    // Beyond some two thousand million days the day number leaves its 32 bits.
    if (!(std::fabs(value) <= MaxTimeStampDays))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(FloatToStr(value)));
    // Round to the millisecond first; the whole days truncate towards zero and
    // the time of day is the absolute value of the rest.
    const qint64 ms = std::llround(value * MSecsPerDay);
    TTimeStamp stamp;
    // Integer division truncates towards zero: -2.5 gives ms -216000000, Date DateDelta - 2, and
    // Time 43200000, which is noon.
    stamp.Date = int(DateDelta + ms / MSecsPerDay);
    stamp.Time = int((ms < 0 ? -ms : ms) % MSecsPerDay);
    return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp &stamp)
{
    const double date = double(stamp.Date - DateDelta);
    const double time = double(stamp.Time) / MSecsPerDay;
    // Day 0 with a time stays positive, as it does in ComposeDateTime.
    return date < 0 ? date - time : date + time;
}

qint64 DateTimeToMSecs(TDateTime value)
{
    const TTimeStamp s = DateTimeToTimeStamp(value);
    return qint64(s.Date) * MSecsPerDay + s.Time;
}

TDateTime MSecsToDateTime(qint64 msecs)
{
    TTimeStamp s;
    s.Date = int(msecs / MSecsPerDay);
    s.Time = int(msecs % MSecsPerDay);
    return TimeStampToDateTime(s);
}

// --- decoding ---

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    const TTimeStamp s = DateTimeToTimeStamp(value);
    if (s.Date <= 0) {
        // Day numbers of zero or below lie before 0001-01-01, and they decode as all zeros.
        year = month = day = 0;
        return;
    }
    decodeDayNumber(s.Date, year, month, day);
}

void DecodeDate(TDateTime value, quint16 &year, quint16 &month, quint16 &day)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    year = quint16(y);
    month = quint16(m);
    day = quint16(d);
}

bool DecodeDateFully(TDateTime value, int &year, int &month, int &day, int &dow)
{
    DecodeDate(value, year, month, day);
    dow = DayOfWeek(value);
    return IsLeapYear(year);
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    int t = DateTimeToTimeStamp(value).Time;
    // Peels milliseconds, seconds and minutes off in turn; the remainder is hours, under 24
    // because Time is below MSecsPerDay.
    msec = t % 1000;
    t /= 1000;
    sec = t % 60;
    t /= 60;
    min = t % 60;
    hour = t / 60;
}

void DecodeTime(TDateTime value, quint16 &hour, quint16 &min, quint16 &sec, quint16 &msec)
{
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    hour = quint16(h);
    min = quint16(n);
    sec = quint16(s);
    msec = quint16(z);
}

void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// --- parts ---

int DayOfWeek(TDateTime value)
{
    // Day number 1 (0001-01-01) was a Monday.
    const int date = DateTimeToTimeStamp(value).Date;
    // Shifts the remainder into 0..6 even for negative numbers, then into 1..7: day 1, a Monday,
    // gives 2.
    return (((date % 7) + 7) % 7) + 1;
}

int DayOfTheWeek(TDateTime value)
{
    const int dow = DayOfWeek(value);
    // Sunday, which is 1, moves to 7, and the other days move down by one.
    return dow == 1 ? 7 : dow - 1;
}

int DayOfTheYear(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    TDateTime first;
    // This fails for the zeros that a date before 0001-01-01 decodes to, giving 0.
    if (!TryEncodeDate(y, 1, 1, first))
        return 0;
    return DateTimeToTimeStamp(value).Date - DateTimeToTimeStamp(first).Date + 1;
}

int WeekOfTheYear(TDateTime value, int &year)
{
    // The ISO week holds its Thursday; the week's year is the Thursday's year.
    const int date = DateTimeToTimeStamp(value).Date;
    const int isoDow = DayOfTheWeek(value);
    // A Monday gives the day three later, and a Sunday gives the day three earlier.
    const int thursday = date - isoDow + 4;
    int m, d;
    decodeDayNumber(thursday, year, m, d);
    const qint64 jan1 = daysFromCivil(year, 1, 1) - dayOneFromEpoch + 1;
    // A Thursday on January 1, or up to six days after it, falls in week 1.
    return int((thursday - jan1) / 7 + 1);
}

int WeekOfTheYear(TDateTime value)
{
    int year;
    return WeekOfTheYear(value, year);
}

int YearOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return y; }
int MonthOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return m; }
int DayOf(TDateTime value) { int y, m, d; DecodeDate(value, y, m, d); return d; }
int HourOf(TDateTime value) { return DateTimeToTimeStamp(value).Time / 3600000; }
int MinuteOf(TDateTime value) { return DateTimeToTimeStamp(value).Time / 60000 % 60; }
int SecondOf(TDateTime value) { return DateTimeToTimeStamp(value).Time / 1000 % 60; }
int MilliSecondOf(TDateTime value) { return DateTimeToTimeStamp(value).Time % 1000; }

TDateTime DateOf(TDateTime value)
{
    // The day truncates towards zero, so a negative value keeps its whole day: -2.5 gives -2.
    return double(DateTimeToTimeStamp(value).Date - DateDelta);
}

TDateTime TimeOf(TDateTime value)
{
    return double(DateTimeToTimeStamp(value).Time) / MSecsPerDay;
}

// --- month arithmetic ---

void IncAMonth(int &year, int &month, int &day, int months)
{
    // Counting months from year 0 keeps the carries simple: 2024-01-31 plus one month gives a
    // total of 24289, which is 2024-02, and the day is cut to 29.
    int total = year * 12 + (month - 1) + months;
    year = total / 12;
    month = total % 12 + 1;
    const int last = DaysInAMonth(year, month);
    if (day > last)
        day = last;
}

TDateTime IncMonth(TDateTime value, int months)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    IncAMonth(y, m, d, months);
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // The time of day is taken from the original value and joined by the negative-date rule.
    const TTimeStamp s = DateTimeToTimeStamp(value);
    return ComposeDateTime(date, double(s.Time) / MSecsPerDay);
}
