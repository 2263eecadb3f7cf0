#pragma once

#include <QString>
#include <QVariant>

class TFbQuery;
struct TFbColumn;

// One value of a dynamic parameter's lookup list: the text the list shows
// for it, and the value the query receives when it is chosen.
struct TLookupValue {
    QString Shown;
    QVariant Sent;
};

// The current row's value of the lookup's column, shown as the program shows
// a value of that column: a NUMERIC or DECIMAL with the column's decimals
// and the program's decimal point ("9.69"), a double with its fifteen
// significant digits, a date dd/mm/yyyy and a time stamp with its time
// ("17/12/2026 06:47:20.321": the decimals of the second where it has any,
// the fourth where the server keeps one, "20.3215"); texts and the rest as
// they read. What is sent is the value shown, exactly as the column holds it,
// so that the query finds the row it came from: a NUMERIC as its plain text,
// a double as that double, a date as itself; a time, a time stamp and a text
// as the server gave them (TFbServerValue: to the 1/10,000 of a second, in
// the text's own bytes). A null is shown empty and sent as null, but for a
// text column, whose empty text goes as it shows.
TLookupValue LookupValue(const TFbQuery &AQuery, int AColumn);

// The type, written as a CAST writes it, in which the values of a lookup's
// column reach the server: "NUMERIC(18,2)" for a column of two decimals,
// "BIGINT", "DOUBLE PRECISION", "DATE", "TIME", "TIMESTAMP", "BOOLEAN". Empty
// for texts and the rest, which go as texts (LookupTextType).
QString LookupServerType(const TFbColumn &AColumn);

// The type in which a text of a lookup (what LookupValue sends, or the empty
// text of no choice) reaches a database of the character set: a VARCHAR that
// holds it, in that set; bytes that came in NONE go in NONE, byte for byte.
QString LookupTextType(const QVariant &ASent, const QString &ACharset);
