#pragma once

#include <QString>
#include "platform/sqlserver/MsDriver.h"

#include <QStringList>

// A statement text with its ":NAME" parameters written "@NAME", as SQL Server
// names them.
struct MsParsedSql {
    QString Text;
    QStringList Names; // each name once, upper-cased, in order of first use
};

// Finds ":NAME" as SQL Server reads the text (platform/sql): outside literals,
// quoted and bracketed identifiers and comments, nested ones too; "::" (a
// static member call) is left as it stands.
MsParsedSql MsParseParams(const QString &sql);

// The batch that runs a statement with "@NAME" markers: the statement alone
// when there are no values, else sp_executesql with each value declared by
// its type and passed as an escaped Unicode literal, so that no value ever
// becomes part of the statement's own text.
QString MsExecuteSqlText(const QString &sql, const std::vector<TMsParamValue> &params);
