#include "platform/sqlserver/MsSqlParams.h"

#include <QDate>
#include <QDateTime>

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Where a part that holds no parameters ends: a quoted text or identifier, a
// bracketed identifier or a comment starting at i; i itself when none starts there.
qsizetype skipInert(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
        const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) { // doubled: stays inside
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return i;
}

QString unicodeLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("N'") + quoted + QLatin1Char('\'');
}

// The declared type and the literal of one value.
std::pair<QString, QString> typedLiteral(const QVariant &v)
{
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
    case QMetaType::LongLong: return {QStringLiteral("bigint"), QString::number(v.toLongLong())};
    case QMetaType::Double: return {QStringLiteral("float"), QString::number(v.toDouble(), 'g', 17)};
    default: return {QStringLiteral("nvarchar(max)"), unicodeLiteral(v.toString())};
    }
}

} // namespace

MsParsedSql MsParseParams(const QString &sql)
{
    MsParsedSql out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype inertEnd = skipInert(sql, i);
        if (inertEnd > i) {
            out.Text += QStringView(sql).mid(i, inertEnd - i);
            i = inertEnd;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out.Text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            if (!out.Names.contains(name))
                out.Names << name;
            out.Text += QLatin1Char('@') + name;
            i = j;
        } else {
            out.Text += c;
            ++i;
        }
    }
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
    return QLatin1String("EXEC sp_executesql ") + unicodeLiteral(sql) + QLatin1String(", ") +
           unicodeLiteral(declarations.join(QLatin1String(", "))) + QLatin1String(", ") +
           assignments.join(QLatin1String(", "));
}

