#pragma once

// What a benchmark program's run needs besides Google Benchmark's own calls: its one
// switch of its own, the run itself, a wall clock and the process's processor clock.

#include <benchmark/benchmark.h>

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

// Runs the benchmarks registered in the program with what Google Benchmark reads of the
// command line, then AThen (a closing summary of the figures); 1 on an argument it does
// not know.
inline int RunBenchmarks(int &argc, char **argv, void (*AThen)())
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    AThen();
    benchmark::Shutdown();
    return 0;
}
