// A seeded random walk through the real grid from each starting layout, and the fixed
// sequences that lead to where faults were once found: no step lets an exception escape or
// shows an error box of a fault, the grid paints after each one the texts of its cells, agrees
// with its own marks and sorts and with the cube's records, and keeps the shape, order and cells
// of a fresh slice loaded from the saved layout; a cell's window of records lists its records.
// A failure prints the start, the seed and every action, so that it reproduces. One walk per
// start keeps the run short; scripts/fuzz walks on with new seeds.
#include "GridWalk.h"
#include "GridWalkSequences.h"
#include "GridWalkStarts.h"
#include "SalesRecordsCube.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kSteps = 20;
constexpr std::uint64_t kSeeds[] = {84, 2026};

class GridWalkFromStart : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(GridWalkFromStart, EveryStepPaintsAndKeepsTheCellsOfAFreshSlice)
{
    const int start = GetParam();
    const std::uint64_t seed = kSeeds[start % std::size(kSeeds)];
    TWalkChoices choices(seed);
    const TGridWalkResult result = RunGridWalk(start, choices, kSteps);
    EXPECT_TRUE(result.Passed) << result.Report(start, seed).toStdString();
    EXPECT_EQ(result.Steps, kSteps);
    EXPECT_EQ(result.Comparisons, kSteps + 1) << "the grid is checked first and after every step";
}

INSTANTIATE_TEST_SUITE_P(Starts, GridWalkFromStart, ::testing::Range(0, GridWalkStartCount()));

class GridWalkSequence : public ::testing::TestWithParam<int> {};

TEST_P(GridWalkSequence, EveryStepKeepsTheGridTrueToItsRecordsMarksSortsAndLayout)
{
    const TGridWalkResult result = RunGridWalkSequence(GetParam());
    EXPECT_TRUE(result.Passed) << GridWalkSequenceName(GetParam()).toStdString() << ": " << result.Fault.toStdString()
                               << "\n  " << result.Log.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_GT(result.Steps, 0);
    EXPECT_EQ(result.Comparisons, result.Steps + 1);
    EXPECT_GT(result.CellsFromRecords, 0);
    const std::vector<TScriptedStep> &steps = WalkSequences()[size_t(GetParam())].Steps;
    EXPECT_EQ(result.DetailWindows,
              std::count_if(steps.begin(), steps.end(),
                            [](const TScriptedStep &s) { return s.Kind == TScriptedStep::skCellRecords; }))
        << "the window of each cell double-clicked is read";
}

INSTANTIATE_TEST_SUITE_P(Sequences, GridWalkSequence, ::testing::Range(0, GridWalkSequenceCount()));

namespace {

// The grid of a start as it is laid, checked once.
TGridWalkResult CheckedStart(const char *name)
{
    for (int start = 0; start < GridWalkStartCount(); ++start)
        if (GridWalkStartName(start) == QLatin1String(name)) {
            TWalkChoices choices(kSeeds[0]);
            return RunGridWalk(start, choices, 0);
        }
    TGridWalkResult none;
    none.Passed = false;
    none.Fault = QStringLiteral("no start \"%1\"").arg(QLatin1String(name));
    return none;
}

} // namespace

// Every aggregate the walk computes from the records meets, at its start "every aggregate",
// cells of three records or more and cells where a record has no value: a fault of one of them
// there fails that start's walk.
TEST(GridWalkReach, EveryComputedAggregateMeetsSeveralValuesAndAMissingOne)
{
    const TGridWalkResult result = CheckedStart("every aggregate");
    ASSERT_TRUE(result.Passed) << result.Fault.toStdString();
    for (const TtvxAgrFunc f : {af_Sum, af_Count, af_Min, af_Max, af_Avg, af_Mul, af_Variance, af_StdDev, af_VarianceS,
                                af_StdDevS, af_CountOfUnique, af_FirstValue, af_LastValue, af_ListOfUnique}) {
        EXPECT_GT(result.CellsOfSeveralValues.value(int(f)), 0) << "aggregate " << int(f);
        EXPECT_GT(result.CellsWithMissingValue.value(int(f)), 0) << "aggregate " << int(f);
    }
}

// The starts that lead the walk's checks of what the user reads: each check meets its cases there.
TEST(GridWalkReach, EveryCheckOfWhatTheUserReadsMeetsItsCases)
{
    const struct {
        const char *Start;
        int TGridWalkResult::*Figure;
        const char *What;
    } kCases[] = {
        {"percentages and ranks", &TGridWalkResult::TextsFromRecords, "percentages and ranks read"},
        {"zero amounts hidden beside units", &TGridWalkResult::NodesShown, "nodes shown beside zeros"},
        {"zero rows hidden", &TGridWalkResult::NodesShown, "nodes shown with zero rows hidden"},
        {"measures last on the columns", &TGridWalkResult::TotalsPlaced, "totals placed"},
        {"measures between two column fields", &TGridWalkResult::TotalsPlaced, "totals placed around the measures"},
        {"additional totals beside single values", &TGridWalkResult::TotalsPlaced, "totals of single values placed"},
        {"date and time parts", &TGridWalkResult::CellsFromRecords, "cells of date and time parts"},
        {"date and time parts", &TGridWalkResult::CaptionsRead, "captions of date and time parts"},
        {"date parts", &TGridWalkResult::CaptionsRead, "captions of months"},
        {"every aggregate", &TGridWalkResult::ValueTexts, "texts of every aggregate"},
        {"a calculated measure in PascalScript", &TGridWalkResult::FormulaCells, "cells of a calculated measure"},
        {"a calculated measure in JScript", &TGridWalkResult::FormulaCells, "cells of a calculated measure"},
        {"a calculated measure for every cell", &TGridWalkResult::FormulaCells, "cells of a measure for every cell"},
        {"measures last on the columns", &TGridWalkResult::PaintedCells, "cells read as the grid paints them"},
        {"a value filter with highlights", &TGridWalkResult::PaintedCells, "cells painted beside bars"},
        {"measures between two column fields", &TGridWalkResult::PaintedCaptions, "headers read as painted"},
    };
    for (const auto &c : kCases) {
        const TGridWalkResult result = CheckedStart(c.Start);
        EXPECT_TRUE(result.Passed) << c.Start << ": " << result.Fault.toStdString();
        EXPECT_GT(result.*c.Figure, 0) << c.Start << ": " << c.What;
    }
}

namespace {

// The slice of a start as it is laid, without a grid.
struct TLaidStart {
    CsvCube data;
    TtvxSlice slice;

    explicit TLaidStart(const char *name)
    {
        const auto start = std::find_if(WalkStarts().begin(), WalkStarts().end(),
                                        [name](const TWalkStart &s) { return QLatin1String(s.Name) == QLatin1String(name); });
        if (start == WalkStarts().end())
            return;
        slice.SetCube(&data.cube);
        data.open(WalkSalesCsv(start->Records, start->ZeroSouthAndWest));
        slice.BeginUpdate();
        start->Lay(slice);
        slice.EndUpdate();
    }
    ~TLaidStart() { slice.SetCube(nullptr); }

    // How many cells of the column COL (every column for -1) and measure MEASURE (any for -1) hold a
    // value WANTED takes.
    int Cells(int col, int measure, const std::function<bool(const Variant &)> &wanted) const
    {
        int found = 0;
        for (int c = 0; c < slice.XAxisContainer()->VisibleNodeCount(); ++c)
            for (int r = 0; r < slice.YAxisContainer()->VisibleNodeCount(); ++r) {
                TtvxMeasureCell cell;
                slice.GetMeasureCell(c, r, cell);
                if ((col < 0 || c == col) && (measure < 0 || cell.MeasureIndex == measure) && wanted(cell.Value))
                    ++found;
            }
        return found;
    }
    // The visible column of the columns' grand total, -1 for none.
    int GrandTotalColumn() const
    {
        const TtvxAxisContainer *x = slice.XAxisContainer();
        for (int v = 0; v < x->VisibleNodeCount(); ++v) {
            qint16 level = 0, measure = 0, additional = -1;
            qint32 index = 0;
            if (x->VisIndexToTreeCellPos(v, level, index, measure, additional) && level == -1)
                return v;
        }
        return -1;
    }
};

bool BelowZero(const Variant &v)
{
    return v.IsNumeric() && v.AsDouble() < 0;
}

bool NoNumber(const Variant &v)
{
    return !v.IsNumeric();
}

} // namespace

// The starts hold, as they are laid, what only longer walks met before: a value below zero under a
// rule that draws bars, a rank over values below zero, and a top-N rule that ranks numbers only.
TEST(GridWalkReach, TheStartsHoldValuesBelowZeroUnderBarsAndRanksAndATopNOfNumbersOnly)
{
    const TLaidStart bars("a value filter with highlights");
    EXPECT_GT(bars.Cells(-1, 1, BelowZero), 0) << "units below zero under their bars";
    const TLaidStart ranks("percentages and ranks");
    EXPECT_GT(ranks.Cells(-1, 6, BelowZero), 0) << "a rank in the column over a sum below zero";
    const TLaidStart topN("top-N with others");
    ASSERT_GE(topN.GrandTotalColumn(), 0);
    EXPECT_EQ(topN.Cells(topN.GrandTotalColumn(), -1, NoNumber), 0) << "every node the rule ranks has a number";
}
