#pragma once

// What a benchmark program's run needs besides Google Benchmark: its one
// switch of its own and a wall clock.

#include <chrono>
#include <cstdio>
#include <cstring>

using Clock = std::chrono::steady_clock;

// Seconds since AStart.
inline double Seconds(Clock::time_point AStart)
{
    return std::chrono::duration<double>(Clock::now() - AStart).count();
}

// Reads what Google Benchmark left of the command line: ASwitch sets AOn;
// anything else is refused on stderr, with false.
inline bool ReadBenchSwitch(int argc, char **argv, const char *ASwitch, bool &AOn)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], ASwitch) != 0) {
            std::fprintf(stderr, "%s: unknown argument %s (benchmark flags, %s)\n", argv[0], argv[i], ASwitch);
            return false;
        }
        AOn = true;
    }
    return true;
}
