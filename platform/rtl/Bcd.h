#pragma once

#include <QString>
#include <QtGlobal>

// A packed decimal number as database drivers exchange it: up to 64 digits,
// two a byte, high nibble first; the last SignSpecialPlaces & 0x3F of the
// Precision digits are decimals.
struct TBcd {
    quint8 Precision = 0;          // number of digits held in Fraction
    quint8 SignSpecialPlaces = 0;  // bit 7 sign (set = negative), bits 0..5 decimal places
    quint8 Fraction[32] = {};      // digits, two a byte, high nibble first
};
static_assert(sizeof(TBcd) == 34, "TBcd is stored byte for byte");

inline constexpr int MaxFMTBcdFractionSize = 64;

bool BcdIsNegative(const TBcd &bcd);
int BcdScale(const TBcd &bcd);       // decimal places
int BcdPrecision(const TBcd &bcd);   // digits, leading zeros of the integer part not counted
bool BcdIsZero(const TBcd &bcd);

// The same value with no leading integer zeros and no trailing decimal zeros
// (zero becomes Precision 1, no places, positive).
TBcd NormalizeBcd(const TBcd &bcd);
// Rounds (half away from zero) or pads to the given precision and places; false when it does not fit.
bool NormalizeBcd(const TBcd &in, TBcd &out, int precision, int places);

TBcd BcdFromInt64(qint64 value);
bool BcdToInt64(const TBcd &bcd, qint64 &value); // truncates decimals; false when out of range
double BcdToDouble(const TBcd &bcd);
// 15 significant digits, like the shortest general text of the double.
TBcd DoubleToBcd(double value);
bool TryDoubleToBcd(double value, TBcd &bcd);

// Text with optional sign and blanks, digits and one decimal separator ("."
// or the format settings' decimal separator); no exponent. EConvertError
// "'%s' is not a valid BCD value" on failure.
TBcd StrToBcd(const QString &text);
bool TryStrToBcd(const QString &text, TBcd &bcd);
// Plain text of the value with the format settings' decimal separator, no thousands separators.
QString BcdToStr(const TBcd &bcd);
// The same with "." as separator (for files).
QString BcdToStrDot(const TBcd &bcd);

// -1, 0 or 1 by value; precision and trailing zeros do not matter.
int BcdCompare(const TBcd &a, const TBcd &b);

// Exact decimal arithmetic; EConvertError "BCD overflow" when the result needs more than 64 digits.
TBcd BcdAdd(const TBcd &a, const TBcd &b);
TBcd BcdSubtract(const TBcd &a, const TBcd &b);
TBcd BcdMultiply(const TBcd &a, const TBcd &b);
// Quotient with up to 20 decimals (fewer when the digits run out), rounded half away from zero.
TBcd BcdDivide(const TBcd &a, const TBcd &b);
TBcd BcdNegate(const TBcd &a);
