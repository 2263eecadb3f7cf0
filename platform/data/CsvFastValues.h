#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberScan.h"
#include "platform/rtl/SqlTimeStamp.h"

#include <QtGlobal>

// Parsers of the common forms of typed-CSV values, on ASCII bytes without
// surrounding blanks. Each answers false for anything else, and the caller
// then takes the general path, which knows every form and every error: what
// these accept, they read to the same value.
namespace CsvFast {

// Numbers in a typed CSV: a sign, and a point with digits on one side only, are fine.
inline constexpr TNumberSyntax CsvNumber{.Sign = true, .BareSeparator = true};
inline constexpr TNumberSyntax CsvDecimal{.Sign = true, .BareSeparator = true, .Exponent = false};
// Whether all of [ABegin, AEnd) is one number of ASyntax.
template <class TChar>
bool IsCsvNumber(const TChar *ABegin, const TChar *AEnd, TNumberSyntax ASyntax)
{
    return ABegin < AEnd && ScanNumber(ABegin, AEnd, ASyntax).Length == AEnd - ABegin;
}

// Narrows [ABegin, AEnd) to leave out ASCII blanks (space, tab, line breaks) at both ends.
void TrimBlanks(const char *&ABegin, const char *&AEnd);

// [+-]digits, at most 18 digits.
bool ParseInteger(const char *ABegin, const char *AEnd, qint64 &AValue);
// [+-](digits[.digits]|.digits)[(e|E)[+-]digits], a finite double.
bool ParseFloat(const char *ABegin, const char *AEnd, double &AValue);
// [+-](digits[.digits]|.digits).
bool IsDecimal(const char *ABegin, const char *AEnd);
// YYYY-MM-DD.
bool ParseDate(const char *ABegin, const char *AEnd, TDateTime &AValue);
// h[h]:mm[:ss[.z[z[z]]]], valid on the clock.
bool ParseTime(const char *ABegin, const char *AEnd, TDateTime &AValue);
// A date, then optionally a blank or "T" and a time; AStamp gets the parts.
bool ParseDateTime(const char *ABegin, const char *AEnd, TDateTime &AValue, TSQLTimeStamp *AStamp);
// true, false, 1 or 0 in any case.
bool ParseBoolean(const char *ABegin, const char *AEnd, bool &AValue);

} // namespace CsvFast
