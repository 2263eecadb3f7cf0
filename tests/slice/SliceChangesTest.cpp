/*
 * Checks the plan PlanChanges derives from a set of slice change kinds: which apply branch runs,
 * which regions of a field it touches and which recompute stages it orders. The main test walks a
 * table of Row entries, comparing each plan's branch, its region mask reduced by RegionBits and a
 * compact stage string built by stagesOf. The other tests cover the FiltersOnly flag, the case
 * with no active cube and the per-region table returned by RegionChangeKinds.
 */
#include "slice/tvxSliceChanges.h"

#include "SliceFixture.h"

#include <gtest/gtest.h>

namespace {
using B = TtvxApplyBranch;

// One expected plan for one change set; Regions is compared against RegionBits of the plan, so
// only the low four bits take part.
struct Row {
    TtvxChangesInSlice Changes;
    B Branch;
    // Region bits add up: 10 is columns (2) plus data (8); 15 is all four.
    quint64 Regions; // 1 page, 2 columns, 4 rows, 8 data
    // Compared verbatim with stagesOf, so tokens must appear in its fixed order, separated by
    // single spaces.
    const char *Stages; // R rebuild, I re-index, S sort, T total positions, V visible cells; X or Y
};

// Appends one token per set flag in a fixed order (rebuild, re-index, sort, totals, visible, X
// before Y), so a plan with TotalPositions and VisibleX reads "T VX" and a plan with no stage
// gives "".
std::string stagesOf(const TtvxApplyPlan &p)
{
    std::string s;
    if (p.RebuildX) s += "RX ";
    if (p.RebuildY) s += "RY ";
    if (p.ReindexX) s += "IX ";
    if (p.ReindexY) s += "IY ";
    if (p.SortX) s += "SX ";
    if (p.SortY) s += "SY ";
    if (p.TotalPositions) s += "T ";
    if (p.VisibleX) s += "VX ";
    if (p.VisibleY) s += "VY ";
    // Drops the space left after the last token; the guard matters because pop_back on an empty
    // string is undefined.
    if (!s.empty())
        s.pop_back();
    return s;
}
} // namespace

TEST(SliceChangesPlan, EveryKindWithAnActiveCube)
{
    // In the mixed rows, CapXAxis (10) with CapPage (1) gives 11, YAxis (4) with XTypeSort (10)
    // gives 14, and ExpandXGroup with CapXAxis keeps only the rebuild RX, without IX.
    const Row rows[] = {
        {{chs_None}, B::Display, 0, ""},
        {{chs_SetCube}, B::Full, 0, ""},
        {{chs_SetFilterManager}, B::Full, 0, ""},
        {{chs_CubeChanged}, B::Full, 0, ""},
        {{chs_FilterManagerChanged}, B::Full, 0, ""},
        {{chs_FiltersChanged}, B::Filters, 15, ""},
        {{chs_ChangeAxis}, B::Display, 14, ""},
        {{chs_CapXAxis}, B::Structural, 10, "RX"},
        {{chs_CapYAxis}, B::Structural, 12, "RY"},
        {{chs_CapPage}, B::Display, 1, ""},
        {{chs_CapMeasures}, B::Structural, 14, ""},
        {{chs_MeasuresFieldPosition}, B::Display, 8, ""},
        {{chs_NeedFillVisibleX}, B::Display, 10, "VX"},
        {{chs_NeedFillVisibleY}, B::Display, 12, "VY"},
        {{chs_XAxis}, B::Display, 2, ""},
        {{chs_YAxis}, B::Display, 4, ""},
        {{chs_Page}, B::Display, 1, ""},
        {{chs_Fact}, B::Display, 8, ""},
        {{chs_ExpandXGroup}, B::Structural, 10, "IX"},
        {{chs_ExpandYGroup}, B::Structural, 12, "IY"},
        {{chs_ExpandXNode}, B::Display, 10, "VX"},
        {{chs_ExpandYNode}, B::Display, 12, "VY"},
        {{chs_ColWidth}, B::Display, 10, ""},
        {{chs_RowHeight}, B::Display, 12, ""},
        {{chs_XHeight}, B::Display, 10, ""},
        {{chs_YWidth}, B::Display, 12, ""},
        {{chs_CapXWidth}, B::Display, 2, ""},
        {{chs_CapYWidth}, B::Display, 4, ""},
        {{chs_CapPageWidth}, B::Display, 1, ""},
        {{chs_XSortDirection}, B::Display, 10, "VX"},
        {{chs_YSortDirection}, B::Display, 12, "VY"},
        {{chs_XTotalPosition}, B::Display, 10, "T VX"},
        {{chs_YTotalPosition}, B::Display, 12, "T VY"},
        {{chs_XTypeSort}, B::Display, 10, "SX VX"},
        {{chs_YTypeSort}, B::Display, 12, "SY VY"},
        {{chs_XAxisType}, B::Display, 10, "T VX"},
        {{chs_YAxisType}, B::Display, 12, "T VY"},
        {{chs_Load, chs_FiltersChanged, chs_CapXAxis, chs_CapYAxis}, B::Filters, 15, "RX RY"},
        {{chs_TopNChanged}, B::Filters, 15, ""},
        {{chs_DefaultColWidth}, B::Display, 0, ""},
        {{chs_DefaultRowHeight}, B::Display, 0, ""},
        // Mixed sets: branches A and B keep their own regions; C takes the union.
        {{chs_SetCube, chs_CapXAxis}, B::Full, 0, ""},
        {{chs_FiltersChanged, chs_Page}, B::Filters, 15, ""},
        {{chs_CapXAxis, chs_CapPage}, B::Structural, 11, "RX"},
        {{chs_ExpandXGroup, chs_CapXAxis}, B::Structural, 10, "RX"},
        {{chs_YAxis, chs_XTypeSort}, B::Display, 14, "SX VX"},
    };
    for (const Row &r : rows) {
        // The second argument says the cube is active; the inactive case is tested further down.
        const TtvxApplyPlan p = PlanChanges(r.Changes, true);
        // Traces the raw bits of the change set, so a failing row can be told apart from the
        // others in the loop.
        SCOPED_TRACE(r.Changes.Bits());
        EXPECT_EQ(p.Branch, r.Branch);
        EXPECT_EQ(RegionBits(p.Regions), r.Regions);
        EXPECT_EQ(stagesOf(p), r.Stages);
    }
}

// FiltersOnly holds only while every kind in the set is a filter kind; one structural kind such as
// CapXAxis clears it.
TEST(SliceChangesPlan, FiltersOnlyWhenNothingElseChanged)
{
    EXPECT_TRUE(PlanChanges({chs_FiltersChanged, chs_TopNChanged}, true).FiltersOnly);
    EXPECT_FALSE(PlanChanges({chs_FiltersChanged, chs_CapXAxis}, true).FiltersOnly);
}

// With no active cube, only SetCube still plans the Full branch; filter, structural and display
// kinds all fall to Inactive and touch no region.
TEST(SliceChangesPlan, WithoutAnActiveCubeOnlyTheFullBranchRuns)
{
    EXPECT_EQ(PlanChanges({chs_SetCube}, false).Branch, B::Full);
    for (TtvxChangesInSlice s : {TtvxChangesInSlice{chs_FiltersChanged}, TtvxChangesInSlice{chs_CapXAxis},
                                 TtvxChangesInSlice{chs_XAxis}}) {
        const TtvxApplyPlan p = PlanChanges(s, false);
        EXPECT_EQ(p.Branch, B::Inactive);
        EXPECT_EQ(RegionBits(p.Regions), 0u);
    }
}

// RegionChangeKinds maps a region flag to the change kind used for each sort of change in that
// region; a sort the region lacks yields chs_None, and rf_None yields an empty insert/delete set.
TEST(SliceChangesPlan, RegionKindsTable)
{
    EXPECT_EQ(RegionChangeKinds(rf_Page).InsertDelete, TtvxChangesInSlice{chs_Page});
    EXPECT_EQ(RegionChangeKinds(rf_Page).Structure, chs_CapPage);
    EXPECT_EQ(RegionChangeKinds(rf_CapXAx).SortDirection, chs_XSortDirection);
    EXPECT_EQ(RegionChangeKinds(rf_CapYAx).TotalPosition, chs_YTotalPosition);
    EXPECT_EQ(RegionChangeKinds(rf_CapFacts).Repaint, chs_Fact);
    EXPECT_TRUE(RegionChangeKinds(rf_None).InsertDelete.IsEmpty());
    EXPECT_EQ(RegionChangeKinds(rf_Page).SortDirection, chs_None);
}
