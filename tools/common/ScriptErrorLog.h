#pragma once

// The script errors of a slice's computations as the shell tools tell them: each message once,
// on stderr, when the tool has done its work; any of them makes the exit status 1.

#include "slice/tvxSlice.h"

#include <QStringList>

#include <cstdio>

class TScriptErrorLog {
public:
    // Listens to the slice's script errors from now on: attach before the first computation,
    // so that a layout's own computation is heard too. The log must outlive the slice.
    void Attach(TtvxSlice &slice)
    {
        slice.SetOnScriptError([this](TtvxCalcScriptType kind, const QString &message) { Note(kind, message); });
    }
    // The slice's script was replaced: what the computations with the old one told is no longer
    // true of the cells.
    void Restart() { lines_.clear(); }
    bool Failed() const { return !lines_.isEmpty(); }
    const QStringList &Lines() const { return lines_; }
    // Writes the messages on stderr; the exit status is 1 after one, else status.
    int Report(int status) const
    {
        for (const QString &line : lines_)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        return Failed() ? 1 : status;
    }

private:
    void Note(TtvxCalcScriptType kind, const QString &message)
    {
        static const char *const kKinds[] = {"formula", "per-record formula", "measure filter"};
        // The slice tells a failure once per failing scope (each level pair of each measure) and
        // computation: the same message is kept once.
        const QString line = QStringLiteral("script error (%1): %2").arg(QLatin1String(kKinds[kind]), message);
        if (!lines_.contains(line))
            lines_ << line;
    }

    QStringList lines_;
};
