#pragma once

#include "slice/tvxSliceTypes.h"

// Which rebuild stages a set of pending changes needs and which view regions
// its alert names. Kept apart from the slice so that the table can be read
// (and checked) on its own.
enum class TtvxApplyBranch : quint8 {
    Full,       // rebuild from the cube, or clear when there is no active cube
    Filters,    // good records changed: re-index, rebuild axis trees and cells
    Structural, // axis fields, measures or groups changed
    Display,    // only the visible cells, sorting or nothing at all
    Inactive,   // no active cube: nothing to compute
};

struct TtvxApplyPlan {
    TtvxApplyBranch Branch = TtvxApplyBranch::Inactive;
    TtvxRegionsOfField Regions;
    bool FiltersOnly = false; // Filters branch: nothing but filter and top-N kinds
    // Filters and Structural branches: rebuild the axis's source tree.
    bool RebuildX = false, RebuildY = false;
    // Structural branch: re-index the axis without a source-tree build (group expansion).
    bool ReindexX = false, ReindexY = false;
    // Display branch.
    bool SortX = false, SortY = false, TotalPositions = false;
    // Display branch: refill the visible cells of the axis (the other branches always do).
    bool VisibleX = false, VisibleY = false;
};

// AChanges as they stand after the slice added its own kinds (top-N, fallbacks of sorting by selection).
TtvxApplyPlan PlanChanges(TtvxChangesInSlice AChanges, bool ACubeActive);

// The regions of the Structural and Display branches: the union over the kinds.
TtvxRegionsOfField RegionsOfChanges(TtvxChangesInSlice AChanges);

// AChanges with every kind of the column axis turned into the same kind of the row axis and back:
// what a batch changed on one axis before Transpose it changed on the axis that container became.
TtvxChangesInSlice TransposedChanges(TtvxChangesInSlice AChanges);

// The kinds that make a structural change.
inline constexpr TtvxChangesInSlice StructuralChanges{chs_CapXAxis, chs_CapYAxis, chs_CapMeasures, chs_ExpandXGroup,
                                                      chs_ExpandYGroup};
inline constexpr TtvxChangesInSlice FullRebuildChanges{chs_SetCube, chs_SetFilterManager, chs_CubeChanged,
                                                       chs_FilterManagerChanged};
inline constexpr TtvxRegionsOfField AllRegions{rf_Page, rf_CapXAx, rf_CapYAx, rf_CapFacts};
