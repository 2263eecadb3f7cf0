/*
 * Checks where a calculated measure gets values: with calc-all-cells on, it has one in every
 * combination of axis nodes; with it off, only in cells that hold records. The fixture puts
 * regions over products on the rows and years on the columns. It adds a Count measure and a
 * calculated measure that always yields 1. Census then walks every pair of base and second levels,
 * the grand-total level -1 included, and counts the node combinations, the cells Count fills and
 * the cells the calculation fills.
 */
#include "TwelveSalesSlice.h"

#include "slice/tvxSliceScript.h"

#include <gtest/gtest.h>

namespace {

// Regions x products on the rows, years on the columns: several combinations hold no record
// (no (null) region sold a Kiwi, for one).
struct CellStoreAllCellsSlice : TTwelveSalesSlice {
    // Index of the calculated measure that AddCalcMeasure returns; it stays -1 until Lay runs.
    int Calc = -1;

    void Lay(bool AAllCells)
    {
        Slice.BeginUpdate();
        Y()->InsertFieldAtPos(F("Region"), 0);
        Y()->InsertFieldAtPos(F("Product"), 1);
        X()->InsertFieldAtPos(F("Year"), 0);
        MC->AddMeasure(nullptr, "Count", af_Count);
        Calc = MC->SliceScript()->AddCalcMeasure("One", "One", af_Sum, "One", "", "  Result := 1;");
        MC->GetMeasure(Calc)->SetCalcAllCells(AAllCells);
        Slice.EndUpdate();
    }

    // Per level pair: (combinations, cells with records, cells with a calculated value).
    std::vector<std::array<int, 3>> Census() const
    {
        const TtvxMeasureCells &cells = MC->Cells();
        std::vector<std::array<int, 3>> out;
        for (int b = -1; b < cells.BaseLevelCount(); ++b)
            for (int s = -1; s < cells.SecondLevelCount(); ++s) {
                // Level -1 is the grand total, so its Count gives the single total node.
                const int nb = MC->BaseContainer()->AxisTreeLevel(b).Count();
                const int ns = MC->SecondContainer()->AxisTreeLevel(s).Count();
                std::array<int, 3> n{nb * ns, 0, 0};
                for (int i = 0; i < nb; ++i)
                    for (int j = 0; j < ns; ++j) {
                        Variant count, one;
                        // Measure 0 is the Count, so this tallies the cells that have at least one
                        // record.
                        n[1] += cells.GetCell(b, s, i, j, 0, count) ? 1 : 0;
                        if (cells.GetCell(b, s, i, j, Calc, one)) {
                            EXPECT_EQ(one, Variant(1));
                            ++n[2];
                        }
                    }
                out.push_back(n);
            }
        return out;
    }
};

} // namespace

TEST_F(CellStoreAllCellsSlice, CalcAllCellsEvaluatesEveryCombination)
{
    Lay(true);
    bool sparse = false;
    for (const auto &n : Census()) {
        EXPECT_EQ(n[2], n[0]);
        // Records at least one pair whose records leave some combinations empty; without one, the
        // test above could not tell all-cells evaluation apart from ordinary evaluation.
        sparse = sparse || n[1] < n[0];
    }
    EXPECT_TRUE(sparse);
}

TEST_F(CellStoreAllCellsSlice, WithoutCalcAllCellsOnlyCellsWithRecords)
{
    Lay(false);
    // The calculated value must appear exactly as often as a record-backed cell, never in an empty
    // combination.
    for (const auto &n : Census())
        EXPECT_EQ(n[2], n[1]);
}
