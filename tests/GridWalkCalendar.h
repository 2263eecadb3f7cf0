#pragma once
// The date and time parts of a record's own date as a calendar gives them, and their names, for
// the grid walk's cells and captions (tests/GridWalkOracle.h): the walk never takes a part or
// its caption from the cube, which computed them.

#include "engine/tvxRes.h"

#include "platform/rtl/Variant.h"

#include <QString>

class TtvxDatePathFormat;

// How the cube numbers weekdays and weeks: ISO 8601 (Monday first, week 1 holds the year's
// first Thursday) or Sunday first with the weeks of the calendar year.
struct TCalendarRules {
    bool DayOfWeekIso = true;
    bool WeekNumberIso = true;
};

// Date part PART of VALUE (a date, a date-time or a time stamp): the year, the month 1..12, the
// day, the weekday 1..7, the quarter 1..4, the week number and the day of the year; 0 for a
// null value. A week number is 100 + the week in the date's own year, the week alone when the
// date lies in the last week of the year before, and 200 in week 1 of the year after; a day
// before 1 January of year 1 has every part 0 (its week number 100).
int DatePartOf(const Variant &value, TtvxDateType part, TCalendarRules rules);
// Time part PART of VALUE (a time, a date-time or a time stamp): hour, minute, second,
// millisecond of its time of day; -1 for a null value.
int TimePartOf(const Variant &value, TtvxTimeType part);
// The caption of VALUE (not 0) of date part PART as FORMAT names the part's values: a month or a
// weekday by the locale's long or short name, a quarter by its text, a week number with the year
// it lies in, any other part as its number. RULES: how VALUE counts weekdays.
QString DatePartCaption(int value, TtvxDateType part, const TtvxDatePathFormat &format, TCalendarRules rules);
