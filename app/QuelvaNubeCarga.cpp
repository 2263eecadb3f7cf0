#include "app/QuelvaNubeCarga.h"

#include "app/CloudFile.h"

#include "platform/mysql/MySqlQuery.h"

#include <QSet>

#include <map>

const QString kRenglon = QStringLiteral("RENGLON");

namespace {

// The session table an upload is read into first, and its line number.
const QString kCarga = QStringLiteral("QVX_CARGA");
const QString kLinea = QStringLiteral("QVX_LINEA");
// The names of a statement over the table and the upload's keys.
const QString kHeld = QStringLiteral("QVX_T");
const QString kLoaded = QStringLiteral("QVX_C");
const QString kLineas = QStringLiteral("QVX_LINEAS");

void exec(TMySqlConnection &connection, const QString &sql)
{
    TMySqlQuery query(&connection);
    query.SQL = sql;
    query.ExecSQL();
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << CloudQuotedName(name);
    return quoted.join(QLatin1Char(','));
}

// Column names compare without regard to case, as the server compares them.
QSet<QString> upper(const QStringList &names)
{
    QSet<QString> set;
    for (const QString &name : names)
        set.insert(name.toUpper());
    return set;
}

bool hasColumn(TMySqlConnection &connection, const QString &table, const QString &column)
{
    TMySqlQuery query(&connection);
    query.SQL = QStringLiteral("SHOW COLUMNS FROM ") + CloudQuotedName(table);
    query.Open();
    for (int row = 0; row < query.RecordCount(); ++row)
        if (query.Value(row, QStringLiteral("Field")).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The table's unique keys by name, each with its columns upper-cased.
std::map<QString, QSet<QString>> uniqueKeys(TMySqlConnection &connection, const QString &table)
{
    TMySqlQuery query(&connection);
    query.SQL = QStringLiteral("SHOW INDEX FROM ") + CloudQuotedName(table);
    query.Open();
    std::map<QString, QSet<QString>> keys;
    for (int row = 0; row < query.RecordCount(); ++row)
        if (query.Value(row, QStringLiteral("Non_unique")).toInt() == 0)
            keys[query.Value(row, QStringLiteral("Key_name")).toString()].insert(
                query.Value(row, QStringLiteral("Column_name")).toString().toUpper());
    return keys;
}

// A unique key on part of the wide key's columns merges lines the wide key keeps apart.
bool narrower(const QSet<QString> &columns, const QSet<QString> &wide)
{
    return columns != wide && wide.contains(columns);
}

// The rows of a FROM clause.
qint64 count(TMySqlConnection &connection, const QString &from)
{
    TMySqlQuery query(&connection);
    query.SQL = QStringLiteral("SELECT COUNT(*) AS N FROM ") + from;
    query.Open();
    return query.Value(0, QStringLiteral("N")).toLongLong();
}

// Raises when the last statement gave warnings, naming the first of them.
// Notes do not count: a number rounded to the column's decimals is one.
void refuseWarnings(TMySqlConnection &connection, const QString &what)
{
    if (connection.WarningCount() == 0)
        return;
    TMySqlQuery query(&connection);
    query.SQL = QStringLiteral("SHOW WARNINGS");
    query.Open();
    QStringList said;
    for (int row = 0; row < query.RecordCount(); ++row)
        if (query.Value(row, QStringLiteral("Level")).toString() != QLatin1String("Note"))
            said << query.Value(row, QStringLiteral("Message")).toString();
    if (said.isEmpty())
        return;
    throw EMySqlError(QStringLiteral("El servidor cambió o no pudo leer valores %1 (%2); no se guardó ningún renglón.")
                          .arg(what, said.mid(0, 3).join(QStringLiteral("; "))));
}

QString qualified(const QString &alias, const QString &column)
{
    return alias + QLatin1Char('.') + CloudQuotedName(column);
}

// The table's rows of the upload's keys (`held`), each beside the number
// of lines of its key in the upload (`loaded`.QVX_LINEAS).
QString uploadedKeys(const QString &table, const QStringList &partition, const QStringList &absent)
{
    QString counted = QStringLiteral("SELECT ") + (partition.isEmpty() ? QString() : quotedList(partition) + QLatin1Char(',')) +
                      QStringLiteral(" COUNT(*) AS ") + CloudQuotedName(kLineas) + QStringLiteral(" FROM ") +
                      CloudQuotedName(kCarga);
    if (!partition.isEmpty())
        counted += QStringLiteral(" GROUP BY ") + quotedList(partition);
    QStringList match{QStringLiteral("TRUE")};
    for (const QString &column : partition)
        match << qualified(kHeld, column) + QStringLiteral(" = ") + qualified(kLoaded, column);
    for (const QString &column : absent)
        match << qualified(kHeld, column) + QStringLiteral(" <=> DEFAULT(") + qualified(kHeld, column) + QLatin1Char(')');
    return CloudQuotedName(table) + QStringLiteral(" AS ") + kHeld + QStringLiteral(" JOIN (") + counted + QStringLiteral(") AS ") + kLoaded + QStringLiteral(" ON ") +
           match.join(QStringLiteral(" AND "));
}

// Moves the upload's lines into the table, each numbered among the lines of
// its key in the order of the file.
void replaceNumbered(TMySqlConnection &connection, const QString &table, const QStringList &columns,
                     const QStringList &partition)
{
    const QString numbered = QStringLiteral("ROW_NUMBER() OVER (") +
                             (partition.isEmpty() ? QString() : QStringLiteral("PARTITION BY ") + quotedList(partition)) +
                             QStringLiteral(" ORDER BY ") + CloudQuotedName(kLinea) + QStringLiteral(")");
    exec(connection, QStringLiteral("REPLACE INTO ") + CloudQuotedName(table) + QStringLiteral(" (") +
                         quotedList(columns + QStringList{kRenglon}) + QStringLiteral(") SELECT ") +
                         quotedList(columns) + QStringLiteral(", ") + numbered + QStringLiteral(" FROM ") +
                         CloudQuotedName(kCarga));
}

} // namespace

QStringList CloudKeyColumns(const QString &keyList)
{
    QStringList columns;
    for (const QString &column : keyList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!column.trimmed().isEmpty())
            columns << column.trimmed();
    return columns;
}

// --- the table's key ---

bool CloudTableKeepsEveryLine(TMySqlConnection &connection, const QString &table, const QStringList &key)
{
    if (!hasColumn(connection, table, kRenglon))
        return false;
    const QSet<QString> wide = upper(key + QStringList{kRenglon});
    bool widened = false;
    for (const auto &[name, columns] : uniqueKeys(connection, table)) {
        if (narrower(columns, wide))
            return false;
        widened = widened || columns == wide;
    }
    return widened;
}

void WidenCloudTableKey(TMySqlConnection &connection, const QString &table, const QStringList &key)
{
    if (!hasColumn(connection, table, kRenglon))
        exec(connection, QStringLiteral("ALTER TABLE ") + CloudQuotedName(table) + QStringLiteral(" ADD COLUMN ") +
                             CloudQuotedName(kRenglon) + QStringLiteral(" INT NOT NULL DEFAULT 1"));
    const QSet<QString> wide = upper(key + QStringList{kRenglon});
    QStringList changes;
    bool widened = false;
    for (const auto &[name, columns] : uniqueKeys(connection, table)) {
        if (narrower(columns, wide))
            changes << (name == QLatin1String("PRIMARY") ? QStringLiteral("DROP PRIMARY KEY")
                                                         : QStringLiteral("DROP INDEX ") + CloudQuotedName(name));
        widened = widened || columns == wide;
    }
    if (!widened)
        changes << QStringLiteral("ADD UNIQUE KEY ") + CloudQuotedName(QStringLiteral("UK_RENGLONES")) +
                       QStringLiteral(" (") + quotedList(key + QStringList{kRenglon}) + QStringLiteral(")");
    // One statement: the table never stands without a unique key.
    if (!changes.isEmpty())
        exec(connection, QStringLiteral("ALTER TABLE ") + CloudQuotedName(table) + QLatin1Char(' ') +
                             changes.join(QStringLiteral(", ")));
}

// --- the load ---

QString CloudTableWithoutTransactions(TMySqlConnection &connection, const QString &table)
{
    TMySqlQuery query(&connection);
    query.SQL = QStringLiteral("SELECT T.ENGINE AS MOTOR, E.TRANSACTIONS AS TRANSACCIONES FROM "
                               "information_schema.TABLES T LEFT JOIN information_schema.ENGINES E ON "
                               "E.ENGINE = T.ENGINE WHERE T.TABLE_SCHEMA = DATABASE() AND T.TABLE_NAME = '") +
                connection.EscapeString(table) + QLatin1Char('\'');
    query.Open();
    if (query.RecordCount() == 0)
        return QStringLiteral("No existe la tabla %1 de Quelva en la Nube.").arg(table);
    if (query.Value(0, QStringLiteral("TRANSACCIONES")).toString() == QLatin1String("YES"))
        return QString();
    return QStringLiteral("La tabla %1 de Quelva en la Nube usa el motor %2, que no tiene transacciones: una "
                          "sincronización interrumpida la dejaría a medias. Conviértala a InnoDB (ALTER TABLE %1 "
                          "ENGINE=InnoDB) antes de sincronizar.")
        .arg(table, query.Value(0, QStringLiteral("MOTOR")).toString());
}

qint64 LoadCloudFile(TMySqlConnection &connection, const QString &fileName, const QString &table,
                     const QStringList &columns, const QStringList &key, qint64 lines)
{
    if (lines == 0)
        return 0;
    const QString refusal = CloudTableWithoutTransactions(connection, table);
    if (!refusal.isEmpty())
        throw EMySqlError(refusal);
    // A server not in strict mode would cut a long text or clip a number
    // into the table and call it done.
    exec(connection, QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'STRICT_ALL_TABLES')"));
    const QString carga = CloudQuotedName(kCarga);
    exec(connection, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + carga);
    // The table's own columns, with the line's place in the file before them.
    exec(connection, QStringLiteral("CREATE TEMPORARY TABLE ") + carga + QStringLiteral(" (") +
                         CloudQuotedName(kLinea) + QStringLiteral(" INT NOT NULL AUTO_INCREMENT PRIMARY KEY) SELECT ") +
                         quotedList(columns) + QStringLiteral(" FROM ") + CloudQuotedName(table) +
                         QStringLiteral(" LIMIT 0"));
    {
        // The server may read this file and no other, and only during this load.
        connection.SetLocalInfile(fileName);
        struct Forget {
            TMySqlConnection &c;
            ~Forget() { c.SetLocalInfile(QString()); }
        } forget{connection};
        exec(connection, CloudLoadStatement(connection.EscapeString(fileName), kCarga, columns));
        // A local load goes on past a bad value whatever the mode, with a warning.
        refuseWarnings(connection, QStringLiteral("del archivo"));
    }
    const qint64 read = count(connection, CloudQuotedName(kCarga));
    if (read != lines)
        throw EMySqlError(QStringLiteral("El servidor leyó %1 de los %2 renglones del archivo; no se guardó ninguno.")
                              .arg(read)
                              .arg(lines));
    // A key column the file lacks holds its default on every line.
    QStringList partition, absent;
    for (const QString &column : key)
        (columns.contains(column, Qt::CaseInsensitive) ? partition : absent) << column;
    exec(connection, QStringLiteral("START TRANSACTION"));
    try {
        replaceNumbered(connection, table, columns, partition);
        refuseWarnings(connection, QStringLiteral("al pasarlos a la tabla"));
        const QString keys = uploadedKeys(table, partition, absent);
        // A key with fewer lines than before keeps no line of the earlier upload.
        exec(connection, QStringLiteral("DELETE ") + kHeld + QStringLiteral(" FROM ") + keys + QStringLiteral(" WHERE ") +
                             qualified(kHeld, kRenglon) + QStringLiteral(" > ") + qualified(kLoaded, kLineas));
        const qint64 held = count(connection, keys);
        exec(connection, QStringLiteral("COMMIT"));
        exec(connection, QStringLiteral("DROP TEMPORARY TABLE ") + carga);
        return held;
    } catch (...) {
        try {
            exec(connection, QStringLiteral("ROLLBACK"));
        } catch (const EMySqlError &) {
        }
        throw;
    }
}
