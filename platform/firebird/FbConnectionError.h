#pragma once

#include <QString>

// The message the user sees when a Firebird connection fails, chosen by the
// first known text found in the driver's message. mainConnection gives the
// main connection's wording for a refused login. A missing or unreadable
// database file is recognised by "I/O error", which covers both the older
// "I/O error for file" and the current "I/O error during "open" operation
// for file". The two-line messages break with a carriage return, as the
// program's message texts always have; the message box shows it as a break.
QString FbConnectionErrorText(const QString &driverMessage, bool mainConnection = false);
