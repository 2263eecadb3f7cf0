#include "platform/data/FieldNames.h"

#include <QSet>

QStringList UniqueFieldNames(const QStringList &names)
{
    const auto key = [](const QString &name) { return name.toCaseFolded(); };
    // The names given so far, and with them every name the database gives:
    // a suffixed name never takes the name of a later column.
    QSet<QString> given;
    QSet<QString> taken;
    for (const QString &name : names)
        if (!name.isEmpty())
            taken.insert(key(name));
    QStringList result;
    result.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString unique = names[i];
        if (unique.isEmpty() || given.contains(key(unique))) {
            const QString base = unique.isEmpty() ? QStringLiteral("COLUMN%1").arg(i + 1) : unique;
            unique = base;
            for (int suffix = 1; taken.contains(key(unique)); ++suffix)
                unique = QStringLiteral("%1_%2").arg(base).arg(suffix);
        }
        given.insert(key(unique));
        taken.insert(key(unique));
        result << unique;
    }
    return result;
}
