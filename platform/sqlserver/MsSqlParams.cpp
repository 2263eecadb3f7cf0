/*
 * Turns ":NAME" parameters into "@NAME" markers for SQL Server and builds the sp_executesql batch
 * that passes their values. MsParseParams serves TMSQuery.SetSQL. MsExecuteSqlText wraps the
 * statement, a declaration list and an assignment list, typing each value with typedLiteral and
 * quoting it with unicodeLiteral.
 */
#include "platform/sqlserver/MsSqlParams.h"

#include "platform/sql/SqlParams.h"

#include <QDate>
#include <QDateTime>

namespace {

QString unicodeLiteral(const QString &text)
{
    QString quoted = text;
    // Doubling each quote keeps the text one literal: O'Neil becomes N'O''Neil'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("N'") + quoted + QLatin1Char('\'');
}

// The declared type and the literal of one value.
std::pair<QString, QString> typedLiteral(const QVariant &v)
{
    // A NULL still needs a declared type; nvarchar(1) is used whatever the column's type.
    if (!v.isValid() || v.isNull())
        return {QStringLiteral("nvarchar(1)"), QStringLiteral("NULL")};
    switch (v.typeId()) {
    case QMetaType::QDate: return {QStringLiteral("date"), unicodeLiteral(v.toDate().toString(Qt::ISODate))};
    case QMetaType::QTime:
        return {QStringLiteral("time"), unicodeLiteral(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")))};
    case QMetaType::QDateTime:
        return {QStringLiteral("datetime2"),
                unicodeLiteral(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))};
    case QMetaType::Bool: return {QStringLiteral("bit"), v.toBool() ? QStringLiteral("1") : QStringLiteral("0")};
    case QMetaType::Int:
    // Int and LongLong both go as bigint, so SetAsInteger's qint64 and a plain int declare alike.
    case QMetaType::LongLong: return {QStringLiteral("bigint"), QString::number(v.toLongLong())};
    // With 17 significant digits, a double reads back as the same value.
    case QMetaType::Double: return {QStringLiteral("float"), QString::number(v.toDouble(), 'g', 17)};
    default: return {QStringLiteral("nvarchar(max)"), unicodeLiteral(v.toString())};
    }
}

} // namespace

MsParsedSql MsParseParams(const QString &sql)
{
    const TSqlParsedParams parsed = SqlRewriteParams(sql, TSqlDialect::SqlServer);
    MsParsedSql out;
    out.Text = parsed.Text;
    // Repeats are dropped while keeping first-use order: ":A, :B, :A" gives A, B.
    for (const QString &name : parsed.Names)
        if (!out.Names.contains(name))
            out.Names << name;
    return out;
}

QString MsExecuteSqlText(const QString &sql, const std::vector<TMsParamValue> &params)
{
    if (params.empty())
        return sql;
    QStringList declarations, assignments;
    for (const TMsParamValue &p : params) {
        const auto [type, literal] = typedLiteral(p.Value);
        declarations << QLatin1Char('@') + p.Name + QLatin1Char(' ') + type;
        assignments << QLatin1Char('@') + p.Name + QLatin1String(" = ") + literal;
    }
    // For example, "SELECT @ID" with ID = 5 gives EXEC sp_executesql N'SELECT @ID', N'@ID bigint',
    // @ID = 5.
    return QLatin1String("EXEC sp_executesql ") + unicodeLiteral(sql) + QLatin1String(", ") +
           unicodeLiteral(declarations.join(QLatin1String(", "))) + QLatin1String(", ") +
           assignments.join(QLatin1String(", "));
}

