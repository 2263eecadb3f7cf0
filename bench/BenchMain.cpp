// The entry point of the benchmark programs: the process-wide objects the
// engines use exist for the whole run, as in the program's own main().
#include "platform/rtl/ProcessObjects.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    TProcessObjects processObjects;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
