#pragma once

#include <QString>

class TFbParams;

// The type in which a custom cube's parameter reaches Firebird, by the letter
// of its name: F a DATE; N the exact NUMERIC of the number typed (its plain
// text, PlainNumber), NUMERIC(18,0) before one is; C, S and D a VARCHAR that
// holds the whole text (its characters; its bytes in NONE, a database's set
// when none was named, and OCTETS), in the database's default character set,
// in which the ERP's texts are written (a text of the connection's own would
// not find a Windows-1252 quote or dash that an ERP column keeps). Typed so,
// a parameter means what its letter says wherever it stands, as the value
// written into the query would (see SqlRewriteParams). Empty for a name of no
// such letter.
QString ParameterServerType(const QString &name, const QString &value, const QString &charset);

// A VARCHAR of the character set that holds the whole text, as a text line's
// parameter has it (see ParameterServerType).
QString TextServerType(const QString &value, const QString &charset);
// A VARCHAR of character set NONE that holds so many bytes.
QString BytesServerType(qsizetype bytes);

// Types each parameter of a custom cube's query by its letter, before any
// value is known: what the check of the text before the dialog prepares.
void TypeParametersByLetter(TFbParams &params, const QString &charset);
