#pragma once

#include <QString>
#include <QStringList>

// A statement text with its ":NAME" parameters replaced by "?" markers.
struct FbParsedSql {
    QString Text;       // what the server receives
    QStringList Names;  // one per marker, in order, upper-cased; a name may repeat
};

// Finds ":NAME" as Firebird reads the text (platform/sql): outside literals of
// every form (q'{...}' too), quoted identifiers and comments.
FbParsedSql FbParseParams(const QString &sql);
