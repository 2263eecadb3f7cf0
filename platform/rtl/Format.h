#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <initializer_list>
#include <vector>

// Directive formatting with the classic rules: %[index:][-][width][.precision]type
// with type d u e f g n m p s x (either case), '*' taking width or precision from the
// arguments, "%%" for a percent sign. Arguments are typed as given: d u x p take
// integer variants, e f g n m take Single, Double, Currency, Date or FMTBcd
// variants, s takes texts; anything else raises EConvertError
// "Format '%s' invalid or incompatible with argument". Precision is the minimum
// digit count for d u x, the significant digits for e g (default 15), the
// decimals for f n m (default 2, for m the currency decimals), which keep every
// integer digit of numbers beyond 15 digits. A negative value that rounds to
// zero shows no minus sign.
QString Format(const QString &fmt, std::initializer_list<Variant> args);
QString Format(const QString &fmt, const std::vector<Variant> &args);
QString Format(const QString &fmt, const std::vector<Variant> &args, const TFormatSettings &fs);

// Picture formatting of numbers: 0 # . , E+ E- e+ e- 'text' "text", up to three
// sections "positive;negative;zero". Rounds half away from zero on the
// 15-digit decimal form (so 1.005 with "0.00" gives 1.01), keeping every
// integer digit of larger numbers. The value chooses its section before it is
// rounded: a negative value takes the negative section, which carries its own
// sign, even when it shows as zero ("0;(0)" with -0.4 gives "(0)"); zero takes
// the zero section; a missing or empty one means the first. The first section
// puts a minus before a negative value unless it shows as zero. A section
// without digit placeholders shows its text alone. An empty chosen section, or
// a value too large for a picture (beyond 1E18), gives FloatToStr.
QString FormatFloat(const QString &picture, double value);
QString FormatFloat(const QString &picture, double value, const TFormatSettings &fs);
// The same for a Currency amount (value x 10000).
QString FormatCurr(const QString &picture, qint64 currency);
QString FormatCurr(const QString &picture, qint64 currency, const TFormatSettings &fs);

// Date-time pictures with the classic letters (c d dd ddd dddd ddddd dddddd e ee
// g gg m mm mmm mmmm y yy yyyy h hh n nn s ss z zz zzz t tt am/pm a/p ampm / :
// 'text' "text"), and "aaaa" for the year as Spanish pictures write it; letters
// in either case. A run of a letter is read whole, a longer run than the
// letter knows taking its longest form; m after an h is minutes however many.
// Dates before 0001-01-01 have no month or day names. Values no time stamp
// holds (not a number, infinite) raise EConvertError.
QString FormatDateTime(const QString &fmt, TDateTime value);
QString FormatDateTime(const QString &fmt, TDateTime value, const TFormatSettings &fs);
// Short date and long time; the time is left out at exactly midnight.
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings &fs);
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings &fs);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings &fs);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General form with 15 significant digits: 0.1 "0.1", 1e20 "1E20", 1.5e-5 "1.5E-5",
// with the settings' decimal separator; "NAN", "INF", "-INF" for the specials.
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &fs);
// Classic FloatToStrF: precision significant digits, digits decimals (or exponent digits).
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &fs);
// The shortest text that reads back to the same double, with "." (for files).
QString FloatToStrShortest(double value);
// General 15-digit form with "." whatever the locale (for files).
QString FloatToStrDot(double value);
// Currency (value x 10000) as plain text, up to four decimals.
QString CurrToStr(qint64 currency);
QString CurrToStr(qint64 currency, const TFormatSettings &fs);

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);

// Integers: blanks around, an optional sign, decimal digits, or hexadecimal after
// "$", "0x" or "0X". EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int def);
qint64 StrToInt64Def(const QString &text, qint64 def);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);

// Floats with the settings' decimal separator, an optional exponent, blanks around.
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString &text);
double StrToFloat(const QString &text, const TFormatSettings &fs);
double StrToFloatDef(const QString &text, double def);
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &fs);
// The same with "." as the decimal separator whatever the locale (for files).
double StrToFloatDot(const QString &text);
bool TryStrToFloatDot(const QString &text, double &value);
// Currency text to value x 10000 (rounded half away from zero at the fourth decimal).
bool TryStrToCurr(const QString &text, qint64 &currency);

// Dates in the order of the short date format (d m y letters), the date separator
// or "/", "-", "." between parts; a missing year is this year; two-digit years by
// the century window. Times h[:n[:s[.z]]] with an optional AM/PM marker.
// EConvertError "'%s' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(const QString &text);
TDateTime StrToDate(const QString &text, const TFormatSettings &fs);
bool TryStrToDate(const QString &text, TDateTime &value);
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &fs);
TDateTime StrToTime(const QString &text);
bool TryStrToTime(const QString &text, TDateTime &value);
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &fs);
TDateTime StrToDateTime(const QString &text);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs);
bool TryStrToDateTime(const QString &text, TDateTime &value);
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &fs);
