/*
 * Checks the clock helpers. DaysSinceEpoch turns a date plus milliseconds into a day count from
 * 1899-12-30. SetFixedNow pins Now, Date and Time to one value until it is reset with nullopt.
 * GetTickCount gives milliseconds that advance by about the time slept.
 */
#include "platform/rtl/Clock.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

TEST(Clock, DaysCountFrom18991230)
{
    // Worked example: 2024-02-29 at 18:00 is 45351 whole days plus 18/24 = 0.75. The day before
    // the epoch at 06:00 is -1 day and a further -0.25, so the fraction counts back with the day.
    const struct {
        int y, m, d, msec;
        double expected;
    } cases[] = {
        {1899, 12, 30, 0, 0.0},
        {1900, 1, 1, 0, 2.0},
        {2000, 1, 1, 0, 36526.0},
        {2024, 2, 29, 18 * 3600000, 45351.75},
        {1899, 12, 29, 6 * 3600000, -1.25},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DaysSinceEpoch(c.y, c.m, c.d, c.msec), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Clock, FixedNowReplacesTheSystemClock)
{
    SetFixedNow(45351.75);
    EXPECT_EQ(Now(), 45351.75);
    EXPECT_EQ(Date(), 45351.0);
    EXPECT_EQ(Time(), 0.75);
    // The pinned value is settable for the whole process, so clearing it here keeps later reads of
    // Now from seeing 45351.75.
    SetFixedNow(std::nullopt);
    EXPECT_FALSE(FixedNow().has_value());

    const QDateTime local = QDateTime::currentDateTime();
    const double expected = DaysSinceEpoch(local.date().year(), local.date().month(), local.date().day(),
                                           local.time().msecsSinceStartOfDay());
    // 5/86400 is five seconds expressed in days.
    EXPECT_NEAR(Now(), expected, 5.0 / 86400); // within seconds of the system clock
}

TEST(Clock, TickCountAdvancesInMilliseconds)
{
    const quint32 start = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const quint32 elapsed = GetTickCount() - start; // unsigned: fine across a wrap
    EXPECT_GE(elapsed, 30u);
    // The upper bound only catches a count in the wrong unit or one that runs far too fast.
    EXPECT_LT(elapsed, 5000u);
}
