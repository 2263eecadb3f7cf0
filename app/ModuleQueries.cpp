#include "app/ModuleQueries.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// The data file is compiled into the program's static library; naming its
// initialiser keeps the linker from dropping it.
static void initQueriesResource()
{
    Q_INIT_RESOURCE(ModuleQueries);
}

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// One query a line: the key, a blank and the text between double quotes (the
// quotes keep the blanks at its end); lines starting with "#" are comments.
Entries readEntries()
{
    initQueriesResource();
    QFile file(QStringLiteral(":/modules/ModuleQueries.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The module queries are missing from the program."));
    Entries entries;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 1 || line.size() < blank + 3 || line[blank + 1] != QLatin1Char('"') || !line.endsWith(QLatin1Char('"')))
            throw Exception(QStringLiteral("A module query line is malformed: ") + line.left(40));
        entries.emplace_back(line.left(blank), line.mid(blank + 2, line.size() - blank - 3));
    }
    return entries;
}

const Entries &entries()
{
    static const Entries all = readEntries();
    return all;
}

} // namespace

QString ModuleQuery(const QString &key)
{
    for (const auto &[k, sql] : entries())
        if (k == key)
            return sql;
    throw Exception(QStringLiteral("No query for module ") + key);
}

QStringList ModuleQueryKeys()
{
    QStringList keys;
    for (const auto &entry : entries())
        keys << entry.first;
    return keys;
}

QString QualifyTaskColumns(const QString &sql)
{
    static const QRegularExpression unqualified(
        QStringLiteral("(?<![.\\w])(FECHA_CONCLUIDA|HORA_CONCLUIDA|FECHA_HORA_CREACION)\\b"));
    QString out = sql;
    return out.replace(unqualified, QStringLiteral("T.\\1"));
}
