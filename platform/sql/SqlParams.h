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

// The same, with the parameters for which `typeOf` gives a type (written as
// a CAST writes it: "DATE", "NUMERIC(18,2)") sent as that type:
// "(CAST(? AS NUMERIC(18,2)))". A bare marker takes its type from what it
// meets, and where it meets nothing that has one (SELECT :X, :X * 2,
// 'a' || :X, DATE + :X) the server cannot prepare the text; a typed one
// stands anywhere an expression may. Where the grammar takes no expression
// but a bare marker only (OFFSET :N ROWS, FETCH FIRST :N ROWS), it stays
// bare: the server types it there as a row count.
TSqlParsedParams SqlRewriteParams(const QString &sql, TSqlDialect dialect,
                                  const std::function<QString(const QString &name)> &typeOf);

// The text with each ":NAME" found as SqlRewriteParams finds it written as
// `written` gives it for the name, upper-cased, and the mark as it stands
// (":n_Monto"); everything else goes over as it stands.
QString SqlReplaceParams(const QString &sql, TSqlDialect dialect,
                         const std::function<QString(const QString &name, QStringView mark)> &written);

// Whether token i of a reading opens a parameter: a colon with a word right
// after it (and, for SQL Server, no colon right before it).
bool SqlParamAt(const std::vector<TSqlToken> &tokens, size_t i, TSqlDialect dialect);

// Whether the parameter whose colon is token i stands where the grammar
// takes a bare parameter and no expression: after OFFSET, or after FIRST or
// NEXT of a FETCH.
bool SqlParamBareOnly(const std::vector<TSqlToken> &tokens, size_t i);
