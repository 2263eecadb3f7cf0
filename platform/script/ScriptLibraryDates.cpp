// The date and time functions of the script library.
#include "platform/script/ScriptLibraryParts.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/script/ScriptError.h"

using namespace ScriptLib;

namespace {

// A year or month given to IsLeapYear or DaysInMonth.
int CalendarArg(std::span<TScriptValue> a, size_t i, const char *function, int low, int high)
{
    // WholeArg first rejects fractions, texts and Null, then the bounds are checked, so
    // DaysInMonth(2024, 13) raises "DaysInMonth: 13 is out of range (1..12)"; after the check the
    // value fits an int.
    const qint64 v = WholeArg(a, i, function);
    if (v < low || v > high)
        throw EScriptError(QStringLiteral("%1: %2 is out of range (%3..%4)")
                               .arg(QLatin1String(function)).arg(v).arg(low).arg(high));
    return int(v);
}

// The clock functions take no arguments; their table entries allow none.
void fNow(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(Now())); }
void fDate(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(Date())); }
void fTime(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(Time())); }
void fEncodeDate(std::span<TScriptValue> a, TScriptValue &r)
{
    // Each part is converted with AsInteger and handed to EncodeDate as it is; unlike IsLeapYear,
    // no range is checked here.
    r.SetVariant(Variant::FromDateTime(EncodeDate(Arg(a, 0).AsInteger(), Arg(a, 1).AsInteger(), Arg(a, 2).AsInteger())));
}
void fDecodeDate(std::span<TScriptValue> a, TScriptValue &r)
{
    int y, m, d;
    // The results go into arguments 1 to 3, the ones the table's mask 0b1110 marks as written
    // back, and the call itself yields an empty value, as a procedure.
    DecodeDate(VarToDateTime(Arg(a, 0)), y, m, d);
    a[1].SetVariant(Variant(y));
    a[2].SetVariant(Variant(m));
    a[3].SetVariant(Variant(d));
    r = TScriptValue();
}
void fEncodeTime(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant::FromDateTime(
        EncodeTime(Arg(a, 0).AsInteger(), Arg(a, 1).AsInteger(), Arg(a, 2).AsInteger(), Arg(a, 3).AsInteger())));
}
void fDecodeTime(std::span<TScriptValue> a, TScriptValue &r)
{
    int h, n, s, z;
    // Hours, minutes, seconds and milliseconds are written into arguments 1 to 4, matching the
    // mask 0b11110, and the call's own result is empty.
    DecodeTime(VarToDateTime(Arg(a, 0)), h, n, s, z);
    a[1].SetVariant(Variant(h));
    a[2].SetVariant(Variant(n));
    a[3].SetVariant(Variant(s));
    a[4].SetVariant(Variant(z));
    r = TScriptValue();
}
// Each of these four reads the argument as a date-time and returns one part of it as an integer.
void fYearOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(YearOf(VarToDateTime(Arg(a, 0))))); }
void fMonthOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(MonthOf(VarToDateTime(Arg(a, 0))))); }
void fDayOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(DayOf(VarToDateTime(Arg(a, 0))))); }
void fDayOfWeek(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(DayOfWeek(VarToDateTime(Arg(a, 0))))); }
void fIsLeapYear(std::span<TScriptValue> a, TScriptValue &r)
{
    // IsLeapYear accepts only years 1 to 9999; a fraction or a text raises through WholeArg.
    r.SetVariant(Variant(IsLeapYear(CalendarArg(a, 0, "IsLeapYear", 1, 9999))));
}
void fDaysInMonth(std::span<TScriptValue> a, TScriptValue &r)
{
    // The year is checked before the month, so DaysInMonth(0, 13) reports the year.
    const int year = CalendarArg(a, 0, "DaysInMonth", 1, 9999);
    r.SetVariant(Variant(DaysInAMonth(year, CalendarArg(a, 1, "DaysInMonth", 1, 12))));
}

// The last field marks, bit by bit, the arguments a handler overwrites; only DecodeDate and
// DecodeTime set it here.
const TScriptFunctionInfo gFunctions[] = {
    {"EncodeDate", "ctDate", "function EncodeDate(Year, Month, Day: Word): TDateTime",
     "Fecha a partir de año, mes y día.", 3, 3, fEncodeDate, 0},
    {"DecodeDate", "ctDate", "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
     "Separa una fecha en año, mes y día.", 4, 4, fDecodeDate, 0b1110},
    {"EncodeTime", "ctDate", "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
     "Hora a partir de horas, minutos, segundos y milisegundos.", 4, 4, fEncodeTime, 0},
    {"DecodeTime", "ctDate", "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)",
     "Separa una hora en horas, minutos, segundos y milisegundos.", 5, 5, fDecodeTime, 0b11110},
    {"Date", "ctDate", "function Date: TDateTime", "Fecha actual.", 0, 0, fDate, 0},
    {"Time", "ctDate", "function Time: TDateTime", "Hora actual.", 0, 0, fTime, 0},
    {"Now", "ctDate", "function Now: TDateTime", "Fecha y hora actuales.", 0, 0, fNow, 0},
    {"DayOfWeek", "ctDate", "function DayOfWeek(Date: TDateTime): Integer", "Día de la semana (1 = domingo).", 1, 1,
     fDayOfWeek, 0},
    {"IsLeapYear", "ctDate", "function IsLeapYear(Year: Word): Boolean", "Indica si el año es bisiesto.", 1, 1,
     fIsLeapYear, 0},
    {"DaysInMonth", "ctDate", "function DaysInMonth(nYear, nMonth: Integer): Integer",
     "Número de días de un mes de un año.", 2, 2, fDaysInMonth, 0},
    {"DayOf", "ctDate", "function DayOf(Date: TDateTime): Integer", "Día del mes de una fecha.", 1, 1, fDayOf, 0},
    {"MonthOf", "ctDate", "function MonthOf(Date: TDateTime): Integer", "Mes de una fecha.", 1, 1, fMonthOf, 0},
    {"YearOf", "ctDate", "function YearOf(Date: TDateTime): Integer", "Año de una fecha.", 1, 1, fYearOf, 0},
};

} // namespace

// Returns a view of the static table above, valid for the whole run.
std::span<const TScriptFunctionInfo> ScriptLib::DateFunctions()
{
    return gFunctions;
}
