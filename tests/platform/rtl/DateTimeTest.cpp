/*
 * Tests the date-time helpers. A TDateTime is a double counting days from 1899-12-30, with the
 * time of day as the fraction. The tests cover encoding and decoding both ways, rejection of
 * invalid parts, negative values, rounding to the millisecond, parts of a date, ISO 8601 weeks,
 * month stepping, time stamps counted from year one, and the SQL time-stamp record.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts as UTF-8.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(DateTime, EncodesDaysSince18991230)
{
    // Worked example: 1899-12-31 is 1, so 1900-01-01 is 2. The range shown runs from 0001-01-01 at
    // -693593 to 9999-12-31 at 2958465.
    const struct { int y, m, d; double value; } cases[] = {
        {1899, 12, 30, 0},
        {1899, 12, 31, 1},
        {1900, 1, 1, 2},
        {1899, 12, 29, -1},
        {2000, 1, 1, 36526},
        {2024, 3, 5, 45356},
        {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.value, y, m, d);
        // Packing the date as yyyymmdd, for example 20240305, gives one readable mismatch per
        // case.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(DateTime, RejectsInvalidDatesAndTimes)
{
    TDateTime v;
    // 1900 is divisible by 100 but not by 400, so it has no Feb 29, while 2000 does. Year 0 and
    // month 13 are out of range.
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, v));
    try {
        // April has 30 days, so the 31st raises with the message checked below.
        EncodeDate(2024, 4, 31);
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Invalid argument to date encode"));
    }
    EXPECT_THROW(EncodeTime(25, 0, 0, 0), EConvertError);
}

TEST(DateTime, NegativeValuesKeepTheFractionAsTheTime)
{
    // -1.25 is 1899-12-29 06:00: the whole days count back, the fraction's absolute value is the time.
    int y, m, d, h, n, s, z;
    DecodeDateTime(-1.25, y, m, d, h, n, s, z);
    EXPECT_EQ(QString::asprintf("%04d-%02d-%02d %02d:%02d", y, m, d, h, n), QStringLiteral("1899-12-29 06:00"));
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // DateOf keeps the whole days, -1, and TimeOf gives the fraction's absolute value, 0.25.
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    // -0.5 has no whole days back, so the date stays 1899-12-30 and the time is 12:00.
    DecodeDateTime(-0.5, y, m, d, h, n, s, z);
    EXPECT_EQ(d * 100 + h, 30 * 100 + 12);
}

TEST(DateTime, TimesRoundToTheMillisecond)
{
    const TDateTime t = EncodeTime(13, 45, 30, 250);
    int h, n, s, z;
    DecodeTime(EncodeDate(2024, 1, 1) + t, h, n, s, z);
    EXPECT_EQ(QString::asprintf("%d:%d:%d.%d", h, n, s, z), QStringLiteral("13:45:30.250"));
    // A hair before midnight rounds into the next day, date and time together.
    const TDateTime almost = EncodeDate(2024, 1, 1) + 0.9999999999;
    // 1e-10 days is about 0.00864 ms short of midnight, so rounding to the millisecond reaches
    // 1.0: the day becomes 2 and the hour 0.
    EXPECT_EQ(DayOf(almost), 2);
    EXPECT_EQ(HourOf(almost), 0);
}

TEST(DateTime, PartsOfADate)
{
    const TDateTime tuesday = EncodeDate(2024, 3, 5);
    EXPECT_EQ(DayOfWeek(tuesday), 3);       // 1 = Sunday
    EXPECT_EQ(DayOfTheWeek(tuesday), 2);    // 1 = Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);
    // 31 days of January, 29 of February in 2024, and 5 of March make 65.
    EXPECT_EQ(DayOfTheYear(tuesday), 65);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(EncodeDate(2023, 2, 10)), 28);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
    int y, m, d, dow;
    EXPECT_TRUE(DecodeDateFully(tuesday, y, m, d, dow));
    EXPECT_EQ(dow, 3);
}

TEST(DateTime, IsoWeeks)
{
    // 2021-01-01 is a Friday, so it falls in week 53 of 2020. 2024-12-30 is the Monday of the week
    // holding the first Thursday of 2025, so it is week 1 of 2025.
    const struct { int y, m, d, week, weekYear; } cases[] = {
        {2021, 1, 1, 53, 2020},
        {2021, 1, 4, 1, 2021},
        {2024, 12, 30, 1, 2025},
        {2024, 3, 5, 10, 2024},
        {2026, 12, 31, 53, 2026},
    };
    for (const auto &c : cases) {
        int year;
        // The year argument receives the week's own year, which can differ from the calendar year.
        EXPECT_EQ(WeekOfTheYear(EncodeDate(c.y, c.m, c.d), year), c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(year, c.weekYear);
    }
}

TEST(DateTime, IncMonthKeepsTheDayWhereItCan)
{
    // Day 31 clamps to the target month's last day: Jan 31 plus one month is Feb 29 in 2024. Minus
    // 13 months from January 2024 gives December 2022.
    const struct { int y, m, d, months, ey, em, ed; } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},
        {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 12, 15, 1, 2025, 1, 15},
        {2024, 1, 15, -13, 2022, 12, 15},
        {2023, 5, 31, 12, 2024, 5, 31},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IncMonth(EncodeDate(c.y, c.m, c.d), c.months), EncodeDate(c.ey, c.em, c.ed));
    // The time of day is kept across the month step.
    EXPECT_EQ(TimeOf(IncMonth(EncodeDate(2024, 1, 1) + 0.5, 1)), 0.5);
}

TEST(DateTime, TimeStampsCountFromYearOne)
{
    // Date 1 is 0001-01-01, and Time is milliseconds since midnight, so half a day is MSecsPerDay
    // / 2. DateDelta is where day 0 of TDateTime falls on that scale.
    const TTimeStamp s = DateTimeToTimeStamp(ComposeDateTime(EncodeDate(1, 1, 1), 0.5));
    EXPECT_EQ(s.Date, 1);
    EXPECT_EQ(s.Time, MSecsPerDay / 2);
    EXPECT_EQ(DateTimeToTimeStamp(0).Date, DateDelta);
    // The round trip keeps a negative value's sign and fraction.
    EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(-1.25)), -1.25);
    EXPECT_EQ(MSecsToDateTime(DateTimeToMSecs(45356.75)), 45356.75);
}

TEST(SqlTimeStamp, RoundTripsAndCompares)
{
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // Fractions holds the 45 milliseconds given.
    const TSQLTimeStamp stamp = DateTimeToSQLTimeStamp(value);
    EXPECT_EQ(stamp.Year, 2024);
    EXPECT_EQ(stamp.Month, 3);
    EXPECT_EQ(stamp.Fractions, 45u);
    EXPECT_EQ(SQLTimeStampToDateTime(stamp), value);
    TSQLTimeStamp later = stamp;
    // One second later: the compare gives -1 for the earlier stamp first and 1 the other way.
    later.Second = 10;
    EXPECT_EQ(SQLTimeStampCompare(stamp, later), -1);
    EXPECT_EQ(SQLTimeStampCompare(later, stamp), 1);
    EXPECT_TRUE(stamp == DateTimeToSQLTimeStamp(value));
    TSQLTimeStamp bad = stamp;
    // An invalid month makes the conversion raise instead of rolling into the next year.
    bad.Month = 13;
    EXPECT_THROW(SQLTimeStampToDateTime(bad), EConvertError);
}
