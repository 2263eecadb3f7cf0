/*
 * Sends SQL to a TMySqlConnection's handle as Cp1252 text. Run first closes the query, so a failed
 * run leaves it empty and inactive. Open then reads the whole result into FFields and FRows, while
 * ExecSQL discards any rows and keeps only the affected count. Value serves the stored rows by
 * column name.
 */
#include "platform/mysql/MySqlQuery.h"

#include "platform/data/FieldNames.h"
#include "platform/rtl/Cp1252.h"

#include <mysql.h>

#include <memory>

void TMySqlQuery::Run()
{
    Close();
    if (!Connection)
        throw EMySqlError(QStringLiteral("The query has no connection"));
    MYSQL *mysql = Connection->Handle();
    const QByteArray text = UnicodeToCp1252(SQL);
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        Connection->RaiseLastError();
}

void TMySqlQuery::Open()
{
    Run();
    MYSQL *mysql = Connection->Handle();
    // Frees the result on every exit, thrown errors included.
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES *)> result(mysql_store_result(mysql), mysql_free_result);
    if (!result) {
        // A null result when columns were expected is a read error; with none, the statement
        // simply had no result set, which Open refuses.
        if (mysql_field_count(mysql) != 0)
            Connection->RaiseLastError();
        throw EMySqlError(QStringLiteral("The statement returned no rows"));
    }
    const unsigned int columns = mysql_num_fields(result.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(result.get());
    QStringList names;
    for (unsigned int i = 0; i < columns; ++i)
        names << Cp1252ToUnicode(QByteArray(fields[i].name));
    FFields = UniqueFieldNames(names);
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        // The lengths let values that contain NUL bytes decode in full; a null row[i] is SQL NULL
        // and stays an invalid QVariant.
        const unsigned long *lengths = mysql_fetch_lengths(result.get());
        std::vector<QVariant> values(columns);
        for (unsigned int i = 0; i < columns; ++i)
            if (row[i])
                values[i] = Cp1252ToUnicode(row[i], qsizetype(lengths[i]));
        FRows.push_back(std::move(values));
    }
    FActive = true;
}

void TMySqlQuery::ExecSQL()
{
    Run();
    MYSQL *mysql = Connection->Handle();
    // A statement that returned rows after all: they are read and dropped.
    if (MYSQL_RES *result = mysql_store_result(mysql))
        mysql_free_result(result);
    else if (mysql_field_count(mysql) != 0)
        Connection->RaiseLastError();
    FRowsAffected = qint64(mysql_affected_rows(mysql));
}

void TMySqlQuery::Close()
{
    FFields.clear();
    FRows.clear();
    FRowsAffected = 0;
    FActive = false;
}

QVariant TMySqlQuery::Value(int row, const QString &field) const
{
    // Column names compare without regard to case, as the server's do.
    qsizetype column = -1;
    // The first matching column wins.
    for (qsizetype i = 0; i < FFields.size() && column < 0; ++i)
        if (FFields[i].compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    if (column < 0 || row < 0 || row >= RecordCount())
        throw EMySqlError(QStringLiteral("No value '%1' in row %2").arg(field).arg(row));
    return FRows[size_t(row)][size_t(column)];
}
