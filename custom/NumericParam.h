#pragma once

#include <QString>

#include <optional>

// The number line of a custom cube's parameter dialog takes every key; on
// "Aceptar" its text must be a number written with the program's separators
// (FormatSettings): an optional minus sign or enclosing parentheses, digits
// (in groups of three after the thousands separator when grouped), decimals
// after the decimal separator, and an exponent of one to three digits.

// The number typed, as plain text both servers convert to any numeric type:
// the thousands separators gone, "." for decimals, a leading minus for the
// parentheses and the exponent worked into the digits ("(1,000.5E1)" gives
// "-10005"). None for a text that is no such number, or for a number beyond
// the range of a double.
std::optional<QString> PlainNumber(const QString &typed);
