#include "GridWalkCalendar.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

// The day and the milliseconds of the day that VALUE stands for; false for a null value.
bool DayAndTime(const Variant &value, QDate &day, qint64 &msecs)
{
    if (value.IsNullOrEmpty())
        return false;
    if (value.VarType() == varSQLTimeStamp) {
        const TSQLTimeStamp s = value.AsSQLTimeStamp();
        day = QDate(s.Year, s.Month, s.Day);
        msecs = ((qint64(s.Hour) * 60 + s.Minute) * 60 + s.Second) * 1000 + s.Fractions;
        return true;
    }
    // Days since 1899-12-30; the fraction, whatever the sign of the day, is the time of day.
    const double t = value.AsDateTime();
    const double days = std::trunc(t);
    day = QDate(1899, 12, 30).addDays(qint64(days));
    msecs = std::llround(std::fabs(t - days) * 86400000.0);
    return true;
}

// The day before 1 January of YEAR: the calendar has no year 0.
QDate LastDayBefore(int year)
{
    return QDate(year == 1 ? -1 : year - 1, 12, 31);
}

// The week of DAY counted Sunday first within its own calendar year: days before the year's
// first full week belong to week 1 when that week holds four of them or more.
int CalendarWeek(const QDate &day)
{
    const int d = LastDayBefore(day.year()).dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    const int m = d <= 4 ? day.dayOfYear() + (d - 1) : day.dayOfYear() - (8 - d);
    return m > 0 ? (m + 6) / 7 : 1;
}

int WeekNumberOf(const QDate &day, bool iso)
{
    if (!iso)
        return 100 + CalendarWeek(day);
    int weekYear = 0;
    const int week = day.weekNumber(&weekYear);
    return weekYear == day.year() ? 100 + week : weekYear < day.year() ? week : 200;
}

} // namespace

int DatePartOf(const Variant &value, TtvxDateType part, TCalendarRules rules)
{
    QDate day;
    qint64 msecs = 0;
    if (!DayAndTime(value, day, msecs))
        return 0;
    // A day before the calendar's first is week 0 of its own year.
    if (!day.isValid() || day < QDate(1, 1, 1))
        return part == odt_WeekNumber ? 100 : 0;
    switch (part) {
    case odt_Year:
        return day.year();
    case odt_Month:
        return day.month();
    case odt_Day:
        return day.day();
    case odt_DayOfWeek:
        return rules.DayOfWeekIso ? day.dayOfWeek() : day.dayOfWeek() % 7 + 1;
    case odt_Quarter:
        return (day.month() - 1) / 3 + 1;
    case odt_WeekNumber:
        return WeekNumberOf(day, rules.WeekNumberIso);
    case odt_DayOfYear:
        return day.dayOfYear();
    case odt_None:
        break;
    }
    return 0;
}

int TimePartOf(const Variant &value, TtvxTimeType part)
{
    QDate day;
    qint64 msecs = 0;
    if (!DayAndTime(value, day, msecs))
        return -1;
    switch (part) {
    case ott_Hour:
        return int(msecs / 3600000);
    case ott_Minute:
        return int(msecs / 60000 % 60);
    case ott_Second:
        return int(msecs % 60000 / 1000);
    case ott_Millisecond:
        return int(msecs % 1000);
    case ott_None:
        break;
    }
    return -1;
}

namespace {

// What a date-path format shows when it asks for names of its own, which no field gives it.
const char *const kNoCustomNames = "Custom format not assigned";

// A name among a part's long and short names, or the text for names of its own.
QString NameOf(bool asked, bool custom, const QString &longName, const QString &shortName)
{
    if (custom)
        return QString::fromLatin1(kNoCustomNames);
    return asked ? longName : shortName;
}

} // namespace

QString DatePartCaption(int value, TtvxDateType part, const TtvxDatePathFormat &format, TCalendarRules rules)
{
    const TFormatSettings &names = FormatSettings();
    switch (part) {
    case odt_Month: {
        const TtvxMonthDisplayFormat f = format.MonthDisplayFormat();
        if (value < 1 || value > 12 || (f != mdf_Long && f != mdf_Short && f != mdf_Custom))
            return {};
        return NameOf(f == mdf_Long, f == mdf_Custom, names.LongMonthNames[value - 1],
                      names.ShortMonthNames[value - 1]);
    }
    case odt_DayOfWeek: {
        // The locale's names run from Sunday; an ISO weekday counts Sunday as 7.
        const TtvxWeekDayDisplayFormat f = format.WeekDayDisplayFormat();
        if (value < 1 || value > 7 || (f != wddf_Long && f != wddf_Short && f != wddf_Custom))
            return {};
        const int sundayFirst = rules.DayOfWeekIso ? value % 7 : value - 1;
        return NameOf(f == wddf_Long, f == wddf_Custom, names.LongDayNames[sundayFirst],
                      names.ShortDayNames[sundayFirst]);
    }
    case odt_Quarter:
        switch (format.QuarterDisplayFormat()) {
        case qdf_System:
            return GetResources()->Get(QStringLiteral("sQuarter_%1").arg(value));
        case qdf_Custom:
            return QString::fromLatin1(kNoCustomNames);
        default:
            return {};
        }
    case odt_WeekNumber:
        switch (format.WeekNumberDisplayFormat()) {
        case wndf_System:
            return value < 100    ? QStringLiteral("%1 (Prev Year)").arg(value)
                   : value == 200 ? QStringLiteral("1 (Next Year)")
                                  : QString::number(value - 100);
        case wndf_Custom:
            return QString::fromLatin1(kNoCustomNames);
        default:
            return {};
        }
    default:
        return QString::number(value);
    }
}
