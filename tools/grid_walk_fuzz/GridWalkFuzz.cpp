// libFuzzer target: a random walk through the slice grid (tests/GridWalk.h) whose
// start, seed and first choices come from the input. A walk that finds a fault prints
// it with its actions and aborts, so that the fuzzer keeps the input. The figures of all
// walks so far (steps, dialogs, comparisons, differences in shape explained per cause) are
// printed every hundred walks and at the end; with QUELVA_WALK_LOG set every walk's actions too.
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

// Adds each count of FROM to the count of the same key in TO.
template <class TKey>
void AddCounts(QMap<TKey, int> &to, const QMap<TKey, int> &from)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        to[it.key()] += it.value();
}

// Every walk of the run added up.
struct TWalkTotals {
    int Walks = 0;
    TGridWalkResult Sum;

    void Add(const TGridWalkResult &walk)
    {
        ++Walks;
        Sum.Steps += walk.Steps;
        Sum.Dialogs += walk.Dialogs;
        Sum.Comparisons += walk.Comparisons;
        Sum.CellsCompared += walk.CellsCompared;
        Sum.ComparisonsSkipped += walk.ComparisonsSkipped;
        for (size_t c = 0; c < Sum.SkippedBy.size(); ++c)
            Sum.SkippedBy[c] += walk.SkippedBy[c];
        Sum.FoldsThroughFilters += walk.FoldsThroughFilters;
        Sum.CellsFromRecords += walk.CellsFromRecords;
        Sum.FormulaCells += walk.FormulaCells;
        Sum.TextsFromRecords += walk.TextsFromRecords;
        Sum.ValueTexts += walk.ValueTexts;
        Sum.CaptionsRead += walk.CaptionsRead;
        Sum.NodesShown += walk.NodesShown;
        Sum.TotalsPlaced += walk.TotalsPlaced;
        AddCounts(Sum.CellsOfSeveralValues, walk.CellsOfSeveralValues);
        AddCounts(Sum.CellsWithMissingValue, walk.CellsWithMissingValue);
        Sum.OrdersChecked += walk.OrdersChecked;
        Sum.PaintedCells += walk.PaintedCells;
        Sum.PaintedCaptions += walk.PaintedCaptions;
        Sum.DetailWindows += walk.DetailWindows;
        AddCounts(Sum.NotFromRecords, walk.NotFromRecords);
    }
    void Print() const { std::fprintf(stderr, "grid walks: %d walks, %s\n", Walks, qPrintable(Sum.Figures())); }
};

TWalkTotals &Totals()
{
    static TWalkTotals totals;
    return totals;
}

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
    // Made before the handler is registered, so that it is destroyed after the handler runs.
    Totals();
    std::atexit([] { Totals().Print(); });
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
    Totals().Add(result);
    // QUELVA_WALK_LOG=1 shows what each walk did, also when it passed.
    if (qEnvironmentVariableIsSet("QUELVA_WALK_LOG") && result.Passed)
        std::fprintf(stderr, "%s\n", qPrintable(result.Report(start, seed)));
    if (Totals().Walks % 100 == 0)
        Totals().Print();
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
