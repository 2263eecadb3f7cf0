#pragma once

#include <QString>
#include <QStringList>

// What the custom cubes say when a query could change the database.
extern const QString kSoloConsultas;
// What their two test commands say.
extern const QString kConsultaCorrecta;
// What running, testing or saving a cube whose query is empty says.
extern const QString kConsultaVacia;

// A custom cube's query may only read: a text whose upper-cased form holds
// DELETE, INSERT or UPDATE anywhere (inside a longer word, a literal or a
// comment too) is refused.
bool ConsultaAlteraDatos(const QString &consulta);

// True when the text is one select, possibly led by WITH's common table
// expressions, as Firebird and as SQL Server read it: a single statement (a
// semicolon may only end it) that begins with SELECT, selects INTO nothing,
// locks no rows (WITH LOCK, lock hints) and steps no generator. Blocks,
// executable procedures and several statements are refused, also SQL
// Server's, which need no semicolon: a word that begins a statement (EXEC,
// DROP, COMMIT, SHUTDOWN...) may not stand outside literals, comments and
// quoted names. A text either server could read otherwise than this check
// does (a number glued to a word, an unusual character outside literals) is
// refused. A Firebird selectable procedure is read with a select, like a table.
bool ConsultaDeLectura(const QString &consulta);
// True when the text holds no statement for either server: nothing but
// blanks, comments and semicolons ("-- nada", "/* nada */", ";"). Such a
// query is told as empty, not as one that could change the database.
bool ConsultaVacia(const QString &consulta);
// What a custom cube, its lookups and its test runs accept: neither of the
// words above nor anything but one select.
bool ConsultaPermitida(const QString &consulta);
// Why such a text is refused, as the user is told: that one of its comments,
// literals or quoted names is never closed (a "/*" without its "*/", a quote
// without the one that closes it, which hides the rest of the text from the
// server), naming its line; or kSoloConsultas. Empty for a text
// ConsultaPermitida accepts.
QString ConsultaRechazada(const QString &consulta);

// "La consulta no se pudo ejecutar..." with the database's message, as both
// test commands of the designer report a failure.
QString ConsultaFallida(const QString &message);

// The text of a memo holding these lines: each line ends with a carriage
// return and a line feed, whatever break the text had.
QString MemoText(const QString &text);
QStringList MemoLines(const QString &text);
