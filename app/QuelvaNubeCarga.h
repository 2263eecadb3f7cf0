#pragma once
// How an upload reaches a cloud table without losing a line. A document may
// hold several lines of equal upload key (two cost centres of one article),
// so a table's unique key is the upload key plus RENGLON, the line's number
// among the upload's lines of equal key. The server numbers them itself,
// with the collation the key compares by, and says how many lines it read.

#include "platform/mysql/MySqlConnection.h"

#include <QString>
#include <QStringList>

// The column that numbers the lines of equal upload key.
extern const QString kRenglon;

// The columns of a key list as the modules write it ("FOLIO, CONCEPTO_CC").
QStringList CloudKeyColumns(const QString &keyList);

// True when the table has RENGLON, a unique key on the upload key and
// RENGLON, and no unique key on fewer of those columns (which would merge lines).
bool CloudTableKeepsEveryLine(TMySqlConnection &connection, const QString &table, const QStringList &key);

// Adds RENGLON to a table made before it and replaces its unique key on the
// upload key by the wider one; nothing when the table has them already.
void WidenCloudTableKey(TMySqlConnection &connection, const QString &table, const QStringList &key);

// The refusal to tell for a table whose engine keeps no transactions
// (MyISAM, Aria...): an upload broken off there would leave it half
// written. Empty when the table's engine has them.
QString CloudTableWithoutTransactions(TMySqlConnection &connection, const QString &table);

// Loads the upload file, whose `lines` lines hold `columns`, into the table:
// first into a table of this session, then, numbered, into the table by
// REPLACE, in one transaction that also removes the earlier lines of a key
// that now has fewer. Returns the rows the table holds of the upload's keys.
// The session runs in strict mode, and a value the server cut, clipped or
// could not read (its warnings) stops the load as an error does.
// Raises EMySqlError, with the table unchanged, when the table has no
// transactions, the server read another number of lines or changed a
// value, or a statement failed.
qint64 LoadCloudFile(TMySqlConnection &connection, const QString &fileName, const QString &table,
                     const QStringList &columns, const QStringList &key, qint64 lines);
