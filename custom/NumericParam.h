#pragma once

#include <QString>

#include <optional>

// The number line of a custom cube's parameter dialog takes every key; on
// "Aceptar" its whole text must be a number written with the program's
// separators (FormatSettings): an optional minus sign or enclosing
// parentheses, digits (in groups of three after the thousands separator when
// grouped), decimals after the decimal separator, and an exponent of one to
// three digits. Nothing else: no blank, tab or line break before or after.

// The number typed, as plain text both servers convert to any numeric type:
// the thousands separators gone, "." for decimals, a leading minus for the
// parentheses and the exponent worked into the digits ("(1,000.5E1)" gives
// "-10005"). None for a text that is no such number, or for a number beyond
// the range of a double.
std::optional<QString> PlainNumber(const QString &typed);

// The most digits, decimals counted, of a number Firebird compares exactly:
// its widest exact type is NUMERIC(18, decimals).
constexpr int kExactDigits = 18;

// The exact type that holds a plain number (PlainNumber) as it is:
// "NUMERIC(18,2)" for "-1000.50". None for one of more than kExactDigits
// digits, leading zeros left out.
std::optional<QString> ExactNumericType(const QString &plain);
