#pragma once

// The one flag reader of the shell tools: each tool lists its own flags with
// what they do, and the reader walks the command line, so that every tool
// takes values and refuses unknown arguments the same way.

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A tool's flag: its name and what it does with its value. A switch takes no
// value; its action gets an empty one.
struct TToolFlag {
    const char *Name;
    std::function<void(const QString &)> Take;
    bool Switch = false;
};

// The actions of the common flags: keep the value, add it to a list.
inline std::function<void(const QString &)> FlagInto(QString &target)
{
    return [&target](const QString &value) { target = value; };
}
inline std::function<void(const QString &)> FlagAppend(QStringList &target)
{
    return [&target](const QString &value) { target << value; };
}

// --now YYYY-MM-DDThh:mm:ss: the program's clock stands at that moment, so
// that the timestamps written and the dialogs' "today" do not move.
inline std::function<void(const QString &)> FlagNow()
{
    return [](const QString &value) {
        const QDateTime at = QDateTime::fromString(value, Qt::ISODate);
        if (!at.isValid())
            throw Exception(QStringLiteral("bad --now \"%1\" (YYYY-MM-DDThh:mm:ss)").arg(value));
        const QDate d = at.date();
        SetFixedNow(DaysSinceEpoch(d.year(), d.month(), d.day(), at.time().msecsSinceStartOfDay()));
    };
}

// Reads args from first on. The function other may take the argument at i first (moving
// i past its value) and answers whether it did; an argument that neither takes
// goes to plain, or fails with "unknown argument X" when there is none. A flag
// without its value fails with "X needs a value".
inline void ReadToolFlags(const QStringList &args, int first, const std::vector<TToolFlag> &flags,
                          const std::function<bool(int &)> &other = {},
                          const std::function<void(const QString &)> &plain = {})
{
    for (int i = first; i < args.size(); ++i) {
        if (other && other(i))
            continue;
        const QString &a = args[i];
        const TToolFlag *flag = nullptr;
        for (const TToolFlag &f : flags)
            if (a == QLatin1String(f.Name))
                flag = &f;
        if (!flag) {
            if (!plain)
                throw Exception(QStringLiteral("unknown argument %1").arg(a));
            plain(a);
        } else if (flag->Switch) {
            flag->Take(QString());
        } else {
            if (i + 1 >= args.size())
                throw Exception(QStringLiteral("%1 needs a value").arg(a));
            flag->Take(args[++i]);
        }
    }
}
