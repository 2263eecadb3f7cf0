#pragma once
// The C library's number format in the program's process.

// Puts the C library's number format (LC_NUMERIC) back to C's, "." for the
// decimals, after QCoreApplication took every category from the machine's
// locale. The Firebird engine that runs inside the process writes a double
// turned into text in that format: under es_ES "1,5" where a server writes
// "1.5", and texts compared or stored from such values would differ from
// one desktop to the next. Numbers shown to users never come from it: the
// program formats them by its own settings (FormatSettings, QLocale).
void KeepCNumberFormat();
