// libFuzzer target: a random walk through the slice grid (tests/GridWalk.h) whose
// start, seed and first choices come from the input. A walk that finds a fault prints
// it with its actions and aborts, so that the fuzzer keeps the input.
#include "tests/GridWalk.h"

#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSteps = 30;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "grid_walk_fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed: Qt's test input devices outlive any static object.
    new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    static TProcessObjects processObjects;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const int start = data[0] % GridWalkStartCount();
    std::uint64_t seed = 0;
    for (int i = 1; i <= 8; ++i)
        seed = seed << 8 | data[i];
    TWalkChoices choices(seed, data + 9, size - 9);
    const TGridWalkResult result = RunGridWalk(start, choices, kSteps);
    if (!result.Passed) {
        std::fprintf(stderr, "%s\n", qPrintable(result.Report(start, seed)));
        std::abort();
    }
    return 0;
}

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
