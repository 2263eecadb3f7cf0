#pragma once

#include "platform/rtl/DateTime.h"

#include <QtGlobal>
#include <optional>

// The current local date and time. A fixed value (SetFixedNow) replaces the
// system clock, for tests and tools run with --now.
TDateTime Now();
// Now() without the time of day.
TDateTime Date();
// Now()'s time of day alone.
TDateTime Time();
// Fixes Now()/Date()/Time() at `value`; std::nullopt returns to the system clock.
void SetFixedNow(std::optional<TDateTime> value);
std::optional<TDateTime> FixedNow();

// Milliseconds from an arbitrary start, wrapping at 2^32 like the classic
// tick count; only differences are meaningful.
quint32 GetTickCount();

// Days since 1899-12-30 for a date and a millisecond of the day, as the clock
// computes them (negative dates count the time forward, as TDateTime does).
TDateTime DaysSinceEpoch(int year, int month, int day, int msecOfDay);
