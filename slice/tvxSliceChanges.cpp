/*
 * Turns a set of pending slice change kinds into a plan of rebuild stages and view regions.
 * PlanChanges tests the kinds in a fixed order. Any full-rebuild kind wins first, then filter or
 * top-N kinds on an active cube, then an inactive cube, then structural kinds; whatever is left is
 * a display change. RegionsOfChanges gives the regions for the Structural and Display plans,
 * RegionChangeKinds reads a per-region table of kinds, and TransposedChanges swaps every column
 * kind with its row counterpart.
 */
#include "slice/tvxSliceChanges.h"

#include <utility>

namespace {
// The column-axis kinds that set VisibleX in a Display plan; visibleY below is the same set for
// the row axis.
const TtvxChangesInSlice visibleX{chs_NeedFillVisibleX, chs_ExpandXNode, chs_XSortDirection,
                                  chs_XTotalPosition,   chs_XTypeSort,   chs_XAxisType};
const TtvxChangesInSlice visibleY{chs_NeedFillVisibleY, chs_ExpandYNode, chs_YSortDirection,
                                  chs_YTotalPosition,   chs_YTypeSort,   chs_YAxisType};
} // namespace

const TtvxRegionChangeKinds &RegionChangeKinds(TtvxRegionOfField ARegion)
{
    // Rows are read by the region's ordinal, so their order follows the region enumeration, with
    // the all-none row for rf_None last.
    static const TtvxRegionChangeKinds kinds[] = {
        {{chs_Page}, chs_Page, chs_CapPage, chs_CapPageWidth, chs_None, chs_None, chs_None},
        {{chs_CapXAxis}, chs_XAxis, chs_CapXAxis, chs_CapXWidth, chs_XSortDirection, chs_XTotalPosition, chs_CapXAxis},
        {{chs_CapYAxis}, chs_YAxis, chs_CapYAxis, chs_CapYWidth, chs_YSortDirection, chs_YTotalPosition, chs_CapYAxis},
        {{chs_CapMeasures}, chs_Fact, chs_CapMeasures, chs_None, chs_None, chs_None, chs_None},
        {{}, chs_None, chs_None, chs_None, chs_None, chs_None, chs_None},
    };
    // An ordinal past rf_None is clamped to it and reads the all-none row instead of running past
    // the table.
    return kinds[int(ARegion) <= int(rf_None) ? int(ARegion) : int(rf_None)];
}

TtvxRegionsOfField RegionsOfChanges(TtvxChangesInSlice S)
{
    TtvxRegionsOfField r;
    // Any column-axis kind, or an axis change, marks both the column caption region and the
    // measures region; chs_ChangeAxis also matches the row test below. Example: {chs_ColWidth}
    // gives {rf_CapXAx, rf_CapFacts}.
    if (S.Intersects({chs_ChangeAxis, chs_CapXAxis, chs_NeedFillVisibleX, chs_ExpandXGroup, chs_ExpandXNode,
                      chs_ColWidth, chs_XHeight, chs_XSortDirection, chs_XTotalPosition, chs_XTypeSort,
                      chs_XAxisType}))
        r |= {rf_CapXAx, rf_CapFacts};
    if (S.Intersects({chs_ChangeAxis, chs_CapYAxis, chs_NeedFillVisibleY, chs_ExpandYGroup, chs_ExpandYNode,
                      chs_RowHeight, chs_YWidth, chs_YSortDirection, chs_YTotalPosition, chs_YTypeSort,
                      chs_YAxisType}))
        r |= {rf_CapYAx, rf_CapFacts};
    // chs_CapMeasures matches this test and the next two, so on its own it yields {rf_CapFacts,
    // rf_CapXAx, rf_CapYAx}.
    if (S.Intersects({chs_CapMeasures, chs_MeasuresFieldPosition, chs_Fact}))
        r += rf_CapFacts;
    if (S.Intersects({chs_CapMeasures, chs_XAxis, chs_CapXWidth}))
        r += rf_CapXAx;
    if (S.Intersects({chs_CapMeasures, chs_YAxis, chs_CapYWidth}))
        r += rf_CapYAx;
    if (S.Intersects({chs_CapPage, chs_Page, chs_CapPageWidth}))
        r += rf_Page;
    return r;
}

TtvxChangesInSlice TransposedChanges(TtvxChangesInSlice AChanges)
{
    static const std::pair<TtvxChangeInSlice, TtvxChangeInSlice> pairs[] = {
        {chs_CapXAxis, chs_CapYAxis},
        {chs_NeedFillVisibleX, chs_NeedFillVisibleY},
        {chs_XAxis, chs_YAxis},
        {chs_ExpandXGroup, chs_ExpandYGroup},
        {chs_ExpandXNode, chs_ExpandYNode},
        {chs_ColWidth, chs_RowHeight},
        {chs_XHeight, chs_YWidth},
        {chs_CapXWidth, chs_CapYWidth},
        {chs_XSortDirection, chs_YSortDirection},
        {chs_XTotalPosition, chs_YTotalPosition},
        {chs_XTypeSort, chs_YTypeSort},
        {chs_XAxisType, chs_YAxisType},
    };
    TtvxChangesInSlice out = AChanges;
    // Both members of a pair are removed before either is added back, and the tests read the
    // untouched input. A set holding both therefore keeps both, and nothing is swapped twice.
    // Kinds outside the table pass through: {chs_ColWidth, chs_Page} becomes {chs_RowHeight,
    // chs_Page}.
    for (const auto &[x, y] : pairs) {
        out -= x;
        out -= y;
        if (AChanges.Contains(x))
            out += y;
        if (AChanges.Contains(y))
            out += x;
    }
    return out;
}

TtvxApplyPlan PlanChanges(TtvxChangesInSlice S, bool ACubeActive)
{
    TtvxApplyPlan p;
    // Full-rebuild kinds override all others; the plan then carries no regions and no flags.
    if (S.Intersects(FullRebuildChanges)) {
        p.Branch = TtvxApplyBranch::Full;
        return p;
    }
    if (ACubeActive && S.Intersects({chs_FiltersChanged, chs_TopNChanged})) {
        p.Branch = TtvxApplyBranch::Filters;
        // Example: {chs_FiltersChanged, chs_CapXAxis} gives FiltersOnly false and RebuildX true,
        // while {chs_TopNChanged} alone gives FiltersOnly true.
        p.FiltersOnly = (S - TtvxChangesInSlice{chs_FiltersChanged, chs_TopNChanged}).IsEmpty();
        p.RebuildX = S.Contains(chs_CapXAxis);
        p.RebuildY = S.Contains(chs_CapYAxis);
        p.Regions = AllRegions;
        return p;
    }
    // Filter kinds on an inactive cube also end here, with no regions.
    if (!ACubeActive) {
        p.Branch = TtvxApplyBranch::Inactive;
        return p;
    }
    p.Regions = RegionsOfChanges(S);
    if (S.Intersects(StructuralChanges)) {
        p.Branch = TtvxApplyBranch::Structural;
        p.RebuildX = S.Contains(chs_CapXAxis);
        p.RebuildY = S.Contains(chs_CapYAxis);
        // Re-indexing is asked for only when the axis is not rebuilt anyway: {chs_ExpandXGroup}
        // sets ReindexX, while {chs_ExpandXGroup, chs_CapXAxis} sets only RebuildX.
        p.ReindexX = !p.RebuildX && S.Contains(chs_ExpandXGroup);
        p.ReindexY = !p.RebuildY && S.Contains(chs_ExpandYGroup);
        return p;
    }
    p.Branch = TtvxApplyBranch::Display;
    p.SortX = S.Contains(chs_XTypeSort);
    p.SortY = S.Contains(chs_YTypeSort);
    p.TotalPositions = S.Intersects({chs_XTotalPosition, chs_YTotalPosition, chs_XAxisType, chs_YAxisType});
    p.VisibleX = S.Intersects(visibleX);
    p.VisibleY = S.Intersects(visibleY);
    return p;
}
