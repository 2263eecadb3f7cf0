#pragma once

#include "platform/mysql/MySqlConnection.h"

#include <QStringList>
#include <QVariant>

#include <vector>

// A statement on a MySQL connection. Open runs a select and keeps all its
// rows (texts, read in the connection's Windows-1252); ExecSQL runs a
// statement without rows. Errors raise EMySqlError with the server's message.
class TMySqlQuery {
public:
    explicit TMySqlQuery(TMySqlConnection *connection = nullptr) : Connection(connection) {}

    TMySqlConnection *Connection; // not owned
    QString SQL;

    void Open();
    void ExecSQL();
    void Close();
    bool Active() const { return FActive; }

    // Rows the last ExecSQL changed (a replaced row counts twice, as the server counts it).
    qint64 RowsAffected() const { return FRowsAffected; }
    int RecordCount() const { return int(FRows.size()); }
    // One name a column, also for columns the server names alike (UniqueFieldNames).
    QStringList FieldNames() const { return FFields; }
    // A value of the open result by row and column name; an invalid QVariant
    // for NULL. Raises EMySqlError for an unknown column.
    QVariant Value(int row, const QString &field) const;

private:
    void Run();

    QStringList FFields;
    std::vector<std::vector<QVariant>> FRows;
    qint64 FRowsAffected = 0;
    bool FActive = false;
};
