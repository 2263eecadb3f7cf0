/*
 * Gives the local time as days since 1899-12-30, with the time of day as a fraction, unless a
 * fixed value replaces the system clock. Now is the one source: Date and Time split its value. The
 * mutex is held only while reading or setting the fixed value. GetTickCount reads a separate
 * monotonic clock.
 */
#include "platform/rtl/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <chrono>
#include <cmath>
#include <mutex>

namespace {

std::mutex gClockMutex;
std::optional<TDateTime> gFixedNow; // guarded by gClockMutex

} // namespace

TDateTime DaysSinceEpoch(int year, int month, int day, int msecOfDay)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(QDate(year, month, day)));
    const double fraction = double(msecOfDay) / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

TDateTime Now()
{
    {
        std::lock_guard lock(gClockMutex);
        if (gFixedNow)
            return *gFixedNow;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    return DaysSinceEpoch(d.year(), d.month(), d.day(), now.time().msecsSinceStartOfDay());
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    const TDateTime now = Now();
    // fabs keeps negative dates positive: -1.5 - trunc(-1.5) = -0.5 gives 0.5.
    return std::fabs(now - std::trunc(now));
}

void SetFixedNow(std::optional<TDateTime> value)
{
    std::lock_guard lock(gClockMutex);
    gFixedNow = value;
}

std::optional<TDateTime> FixedNow()
{
    std::lock_guard lock(gClockMutex);
    return gFixedNow;
}

quint32 GetTickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeping the low 32 bits wraps every 2^32 ms.
    return quint32(quint64(ms));
}
