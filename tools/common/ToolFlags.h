#pragma once

// The one flag reader of the shell tools: each tool lists its own flags with
// what they do, and the reader walks the command line, so that every tool
// takes values and refuses unknown arguments the same way.

#include "platform/rtl/Exception.h"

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
inline std::function<void(const QString &)> FlagInto(QString &ATarget)
{
    return [&ATarget](const QString &AValue) { ATarget = AValue; };
}
inline std::function<void(const QString &)> FlagAppend(QStringList &ATarget)
{
    return [&ATarget](const QString &AValue) { ATarget << AValue; };
}

// Reads AArgs from AFirst on. AOther may take the argument at i first (moving
// i past its value) and answers whether it did; an argument that neither takes
// goes to APlain, or fails with "unknown argument X" when there is none. A flag
// without its value fails with "X needs a value".
inline void ReadToolFlags(const QStringList &AArgs, int AFirst, const std::vector<TToolFlag> &AFlags,
                          const std::function<bool(int &)> &AOther = {},
                          const std::function<void(const QString &)> &APlain = {})
{
    for (int i = AFirst; i < AArgs.size(); ++i) {
        if (AOther && AOther(i))
            continue;
        const QString &a = AArgs[i];
        const TToolFlag *flag = nullptr;
        for (const TToolFlag &f : AFlags)
            if (a == QLatin1String(f.Name))
                flag = &f;
        if (!flag) {
            if (!APlain)
                throw Exception(QStringLiteral("unknown argument %1").arg(a));
            APlain(a);
        } else if (flag->Switch) {
            flag->Take(QString());
        } else {
            if (i + 1 >= AArgs.size())
                throw Exception(QStringLiteral("%1 needs a value").arg(a));
            flag->Take(AArgs[++i]);
        }
    }
}
