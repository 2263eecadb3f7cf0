#pragma once

// How the shell tools end on an error: the message on stderr after the tool's
// name, and exit status 1.

#include "platform/rtl/Exception.h"

#include <cstdio>

// Runs AWork and returns its exit status; an Exception it raises is written
// as "ATool: message" and gives 1.
template <class TWork>
int RunTool(const char *ATool, TWork &&AWork)
{
    try {
        return AWork();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s: %s\n", ATool, qPrintable(e.Message));
        return 1;
    }
}
