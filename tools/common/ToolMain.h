#pragma once

// How the shell tools start and end: --help (or -h) prints the tool's usage on
// stdout and exits 0 before anything is opened or written; an error is written
// on stderr after the tool's name and gives exit status 1.

#include "platform/rtl/Exception.h"

#include <QString>

#include <cstdio>
#include <cstring>

// True when an argument is --help or -h; the usage is then on stdout. Ask it
// first in main, before the application object, so that help writes nothing.
inline bool AnswerHelp(int argc, char **argv, const QString &usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage.toLocal8Bit().constData(), stdout);
            return true;
        }
    }
    return false;
}

// The usage after a command line the tool cannot read: on stderr, exit status 2.
inline int RefuseUsage(const QString &usage)
{
    std::fputs(usage.toLocal8Bit().constData(), stderr);
    return 2;
}

// Runs work and returns its exit status; an Exception it raises is written
// as "tool: message" and gives 1.
template <class TWork>
int RunTool(const char *tool, TWork &&work)
{
    try {
        return work();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(e.Message));
        return 1;
    }
}
