#pragma once

// What a benchmark program's run needs besides Google Benchmark: its one
// switch of its own, a wall clock and the process's processor clock.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <time.h>

using Clock = std::chrono::steady_clock;

// Seconds since AStart.
inline double Seconds(Clock::time_point AStart)
{
    return std::chrono::duration<double>(Clock::now() - AStart).count();
}

// Processor seconds of the whole process (every thread): on a shared, loaded
// machine the figure that compares runs, beside the wall clock.
inline double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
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
