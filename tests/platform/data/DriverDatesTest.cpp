/*
 * Checks that DriverDateTime turns Qt dates, times and date-times into day counts from 30 December
 * 1899, with the time of day added as a fraction of a day.
 */
#include "platform/data/DriverDates.h"

#include <QDateTime>

#include <gtest/gtest.h>

TEST(DriverDates, DatesAndTimesBecomeTheDayCount)
{
    struct Case {
        QVariant Value;
        TFieldType Type;
        TDateTime Expected;
    };
    const Case cases[] = {
        {QDate(1899, 12, 30), ftDate, 0.0},
        {QDate(2000, 1, 1), ftDate, 36526.0},
        {QTime(12, 0), ftTime, 0.5},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0)), ftDateTime, 2.25},
        // Before day 0 the time still counts forward from midnight.
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), ftDateTime, -1.25},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(DriverDateTime(c.Value, c.Type), c.Expected) << qPrintable(c.Value.toString());
}

TEST(DriverDates, AnInvalidTimeIsMidnight)
{
    // An invalid QTime adds no fraction, so 1 January 1900 stays exactly day 2.
    EXPECT_DOUBLE_EQ(DriverDateTime(QDate(1900, 1, 1), QTime()), 2.0);
}
