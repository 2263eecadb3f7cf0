#pragma once

#include <QtGlobal>

// Days since 1899-12-30; the fraction is the time of day.
// A negative value counts whole days backwards, and the absolute value of
// its fraction is still the time of day (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;
// Day number (1 = 0001-01-01) of 1899-12-30, the day TDateTime 0 stands for.
inline constexpr int DateDelta = 693594;

// A date-time split into the day number (1 = 0001-01-01) and the milliseconds of the day.
struct TTimeStamp {
    int Time = 0; // milliseconds since midnight
    int Date = 0; // days since 0000-12-31 (1 = 0001-01-01)
};

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime value);
int DaysInYear(int year);

bool TryEncodeDate(int year, int month, int day, TDateTime &date);
TDateTime EncodeDate(int year, int month, int day);              // EConvertError on a bad date
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);      // EConvertError on a bad time
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Joins a whole-day date and a time of day by the negative-date rule.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeDate(TDateTime value, quint16 &year, quint16 &month, quint16 &day);
// Answers whether the year is a leap year; dow is 1 = Sunday .. 7 = Saturday.
bool DecodeDateFully(TDateTime value, int &year, int &month, int &day, int &dow);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
void DecodeTime(TDateTime value, quint16 &hour, quint16 &min, quint16 &sec, quint16 &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min,
                    int &sec, int &msec);

int DayOfWeek(TDateTime value);      // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(TDateTime value);   // ISO: 1 = Monday .. 7 = Sunday
int DayOfTheYear(TDateTime value);   // 1 .. 366
// ISO 8601 week (1 .. 53); year receives the year the week belongs to.
int WeekOfTheYear(TDateTime value, int &year);
int WeekOfTheYear(TDateTime value);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);

TDateTime DateOf(TDateTime value);   // midnight of the value's day
TDateTime TimeOf(TDateTime value);   // the time of day alone (0 <= t < 1)
// Adds months, keeping the day where the target month has it, else its last day.
TDateTime IncMonth(TDateTime value, int months = 1);
void IncAMonth(int &year, int &month, int &day, int months = 1);

// The largest distance from 1899-12-30, in days, a time stamp holds.
inline constexpr double MaxTimeStampDays = 2.0e9;

// Rounds to the millisecond first, as every decoding does. A value that is no
// number, infinite or beyond MaxTimeStampDays raises EConvertError, and with
// it every routine that decodes a date.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp &stamp);
// Milliseconds since 0001-01-01 00:00 (for exact sorting and storing).
qint64 DateTimeToMSecs(TDateTime value);
TDateTime MSecsToDateTime(qint64 msecs);
