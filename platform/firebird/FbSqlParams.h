#pragma once

#include <QString>
#include <QStringList>

// A statement text with its ":NAME" parameters replaced by "?" markers.
struct FbParsedSql {
    QString Text;       // what the server receives
    QStringList Names;  // one per marker, in order, upper-cased; a name may repeat
};

// Finds ":NAME" outside quoted texts, quoted identifiers and comments.
FbParsedSql FbParseParams(const QString &sql);
