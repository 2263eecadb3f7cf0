#pragma once

#include "platform/data/FieldType.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QTime>
#include <QVariant>

// Database drivers hand dates and times over as Qt values; the data layer
// keeps them as the day count of TDateTime (day 0 = 1899-12-30).

// A date and a time of day as a TDateTime; an invalid time counts as midnight.
TDateTime DriverDateTime(const QDate &ADate, const QTime &ATime);
// A driver's value for a field of type ftDate, ftTime or ftDateTime.
TDateTime DriverDateTime(const QVariant &AValue, TFieldType AType);
