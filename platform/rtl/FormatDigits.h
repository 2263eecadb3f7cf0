#pragma once

// Decimal digits of a number, shared by the formatting routines of this folder.

#include <QByteArray>
#include <QString>

// value = 0.d1 d2 d3 ... x 10^Exponent; Digits holds no trailing zeros; zero has no digits.
struct DecimalDigits {
    bool Negative = false;
    QByteArray Digits;
    int Exponent = 0;
    bool IsZero() const { return Digits.isEmpty(); }
};

// The 15 significant digits a double shows (17 for precision above 15), rounded
// half away from zero on its exact value (100000000000000.5 gives ...001).
DecimalDigits DoubleDigits(double value, int precision = 15);
// The digits of fixed-point texts (pictures, %f %n %m): the same 15 digits, but
// never fewer than the integer part has (12345678901234567 keeps all 17).
DecimalDigits FixedPointDigits(double value);
// The fewest digits that read back to the same double.
DecimalDigits ShortestDigits(double value);
// The digits of an integer (exact).
DecimalDigits IntegerDigits(qint64 value);
// The digits of value x 10^-scale (exact; for Currency scale 4).
DecimalDigits ScaledDigits(qint64 value, int scale);
// Rounds half away from zero to `keep` significant digits (keep <= 0 may leave zero or one digit).
void RoundSignificant(DecimalDigits &d, int keep);
// Rounds half away from zero to `decimals` digits after the point.
void RoundDecimals(DecimalDigits &d, int decimals);
// Integer part digits ("" for a value below one) and fraction digits of rounded digits.
QByteArray IntegerPart(const DecimalDigits &d);
QByteArray FractionPart(const DecimalDigits &d, int decimals);
// Inserts the separator every three digits from the right.
QString GroupThousands(const QByteArray &digits, QChar separator);
// Reads an optional exponent ("e", sign, digits) of a number's text at i into
// plain; false when an "e" has no digits.
bool AppendExponent(const QString &s, qsizetype &i, QByteArray &plain);
