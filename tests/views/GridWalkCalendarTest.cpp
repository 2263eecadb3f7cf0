// The date and time parts the grid walk reads off a record's own date (tests/GridWalkCalendar.h),
// against the calendar: days whose weekday, week, quarter and day of the year are known.
#include "GridWalkCalendar.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// The two rule sets every case is read under. The Thursday of 1 June 2023 shows how they number
// weekdays differently: it is 4 under kIso, where Monday counts as 1, and 5 under kSundayFirst,
// where Sunday counts as 1.
constexpr TCalendarRules kIso{true, true};
constexpr TCalendarRules kSundayFirst{false, false};

// Each case is one day, the part read from it, the rules to read it under, and the number that
// part must come out as.
struct TPartCase {
    const char *Day; // what the day is
    // Hour and Minute matter only at the edge of a period, as at 23:59 on the last day of a
    // quarter, which must still be quarter 1.
    int Year, Month, DayOfMonth, Hour, Minute;
    TtvxDateType Part;
    TCalendarRules Rules;
    int Expected;
};

// Lets gtest print a case by its description and part number, instead of dumping the struct's
// bytes.
void PrintTo(const TPartCase &c, std::ostream *out)
{
    *out << c.Day << ", part " << int(c.Part);
}

// Cases on 1 January 2021 and 31 December 2024 sit at the turn of a year, where the week a day
// belongs to depends on the rules. The leap-year cases count days: 1 March 2024 is day 31 + 29 + 1
// = 61, and 31 December 2024 is day 366.
const TPartCase kDateCases[] = {
    {"a Friday in week 53 of the year before", 2021, 1, 1, 0, 0, odt_WeekNumber, kIso, 53},
    {"the same Friday, ISO", 2021, 1, 1, 0, 0, odt_DayOfWeek, kIso, 5},
    {"the same Friday in week 1 of its own year", 2021, 1, 1, 0, 0, odt_WeekNumber, kSundayFirst, 101},
    {"a Tuesday in week 1 of the year after", 2024, 12, 31, 0, 0, odt_WeekNumber, kIso, 200},
    {"the same Tuesday in week 53 of its own year", 2024, 12, 31, 0, 0, odt_WeekNumber, kSundayFirst, 153},
    {"the same Tuesday, Sunday first", 2024, 12, 31, 0, 0, odt_DayOfWeek, kSundayFirst, 3},
    {"the last day of a leap year", 2024, 12, 31, 0, 0, odt_DayOfYear, kIso, 366},
    {"a day of June in week 24", 2021, 6, 15, 0, 0, odt_WeekNumber, kIso, 124},
    {"a Thursday, ISO", 2023, 6, 1, 0, 0, odt_DayOfWeek, kIso, 4},
    {"a Thursday, Sunday first", 2023, 6, 1, 0, 0, odt_DayOfWeek, kSundayFirst, 5},
    {"the last day of the first quarter", 2023, 3, 31, 23, 59, odt_Quarter, kIso, 1},
    {"the first day of April", 2023, 4, 1, 0, 0, odt_Quarter, kIso, 2},
    {"the first day of October", 2023, 10, 1, 0, 0, odt_Quarter, kIso, 4},
    {"a day of March after the 29th of February", 2024, 3, 1, 0, 0, odt_DayOfYear, kIso, 61},
    {"its month", 2024, 3, 1, 0, 0, odt_Month, kIso, 3},
    {"its day", 2024, 3, 1, 0, 0, odt_Day, kIso, 1},
    {"its year", 2024, 3, 1, 0, 0, odt_Year, kIso, 2024},
};

class GridWalkCalendarDate : public ::testing::TestWithParam<TPartCase> {};

} // namespace

TEST_P(GridWalkCalendarDate, GivesTheCalendarsPart)
{
    const TPartCase &c = GetParam();
    // The day goes through the platform's encoder and is wrapped as a date-time Variant, so
    // DatePartOf is tested on the same kind of value it gets from a record.
    const Variant day = Variant::FromDateTime(EncodeDateTime(c.Year, c.Month, c.DayOfMonth, c.Hour, c.Minute, 0, 0));
    EXPECT_EQ(DatePartOf(day, c.Part, c.Rules), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Days, GridWalkCalendarDate, ::testing::ValuesIn(kDateCases));

// Each time part of 13:25:07.250 comes back unchanged, down to the millisecond.
TEST(GridWalkCalendar, ReadsTheTimeOfDayAndGivesANullDateNoParts)
{
    const Variant afternoon = Variant::FromDateTime(EncodeDateTime(2023, 5, 4, 13, 25, 7, 250));
    EXPECT_EQ(TimePartOf(afternoon, ott_Hour), 13);
    EXPECT_EQ(TimePartOf(afternoon, ott_Minute), 25);
    EXPECT_EQ(TimePartOf(afternoon, ott_Second), 7);
    EXPECT_EQ(TimePartOf(afternoon, ott_Millisecond), 250);
    // A null value gives 0 for every date part but -1 for a time part, so the two kinds of part
    // answer null with different numbers.
    EXPECT_EQ(DatePartOf(Variant::Null(), odt_Quarter, kIso), 0);
    EXPECT_EQ(DatePartOf(Variant::Null(), odt_WeekNumber, kIso), 0);
    EXPECT_EQ(TimePartOf(Variant::Null(), ott_Hour), -1);
}
