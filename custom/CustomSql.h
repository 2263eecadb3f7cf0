#pragma once

#include <QString>
#include <QStringList>

// What the custom cubes say when a query could change the database.
extern const QString kSoloConsultas;
// What their two test commands say.
extern const QString kConsultaCorrecta;

// A custom cube's query may only read: a text whose upper-cased form holds
// DELETE, INSERT or UPDATE anywhere (inside a longer word, a literal or a
// comment too) is refused.
bool ConsultaAlteraDatos(const QString &consulta);

// "La consulta no se pudo ejecutar..." with the database's message, as both
// test commands of the designer report a failure.
QString ConsultaFallida(const QString &message);

// The text of a memo holding these lines: each line ends with a carriage
// return and a line feed, whatever break the text had.
QString MemoText(const QString &text);
QStringList MemoLines(const QString &text);
