#pragma once

#include "platform/sql/SqlReading.h"

#include <QString>
#include <QStringList>

#include <functional>

// A statement text with its ":NAME" parameters written as the server takes
// them: "?" for Firebird, "@NAME" for SQL Server.
struct TSqlParsedParams {
    QString Text;      // what the server receives
    QStringList Names; // one per marker, in order, upper-cased; a name may repeat
};

// Finds ":NAME" as the server reads the text (ReadSql): a colon and, right
// after it, a word that stands outside every literal, quoted name and comment
// of that server's reading. Everything else goes over as it stands, so the
// server reads the same tokens with a marker for each parameter. SQL Server's
// "::" (a static member call) is no parameter.
TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect);

// The text with each ":NAME" found as SqlRewriteParams finds it written as
// `written` gives it for the name, upper-cased, and the mark as it stands
// (":n_Monto"); everything else goes over as it stands.
QString SqlReplaceParams(const QString &sql, TSqlDialect dialect,
                         const std::function<QString(const QString &name, QStringView mark)> &written);

// Whether token i of a reading opens a parameter: a colon with a word right
// after it (and, for SQL Server, no colon right before it).
bool SqlParamAt(const std::vector<TSqlToken> &tokens, size_t i, TSqlDialect dialect);
