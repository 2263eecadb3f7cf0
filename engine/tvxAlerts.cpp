/*
 * Implements the action that carries one alert and the mappings from a set of raw change flags to
 * the single change type a listener acts on. Each mapping first checks the flags that force a full
 * refresh. It then sorts the remaining flags into groups. Cube and slice sets that touch exactly
 * one group get that group's type. A filters set is judged by whether enabled items, disabled
 * items or only captions changed.
 */
#include "engine/tvxAlerts.h"

// --- action ---

TtvxAction *TtvxAction::CreateTVAction(TComponent *AOwner, TtvxChangeAlert *AChangeAlert)
{
    // Ownership of AChangeAlert passes to the action, which deletes it in its destructor.
    auto *action = new TtvxAction(AOwner);
    action->FChangeAlert = AChangeAlert;
    return action;
}

TtvxAction::~TtvxAction()
{
    // Deleting the action deletes its alert, so a listener must not keep the alert beyond the
    // action's life.
    delete FChangeAlert;
}

// --- mapping of change sets to change types ---

namespace {

// The one group that S touches, or -1 when it touches none or several.
template <class Set, size_t N>
int onlyGroupTouched(Set S, const Set (&groups)[N])
{
    // found stays -1 until a first group is hit; a second hit returns -1 at once.
    int found = -1;
    for (size_t i = 0; i < N; ++i) {
        if (S.Intersects(groups[i])) {
            if (found >= 0)
                return -1;
            found = int(i);
        }
    }
    return found;
}

} // namespace

TtvxCubeChangeType CubeChangeTypeOf(TtvxChangesInCube S)
{
    // Opening, closing or a new field list override any other flag in S.
    if (S.Intersects({chc_AfterOpen, chc_AfterClose, chc_FieldsList}))
        return ccht_All;
    // Flags in no group, chc_BeforeOpen and chc_BeforeClose, do not count; e.g. {chc_BeforeOpen,
    // chc_Caption} still maps to ccht_NeedRedraw.
    static const TtvxChangesInCube groups[] = {
        {chc_AddedFields, chc_DeletedField, chc_ChangedSplits},
        {chc_GroupsChanged},
        {chc_Caption},
        {chc_AddedOneSplit, chc_DeletingOneSplit, chc_DeletedOneSplit},
        {chc_AppendedData},
    };
    // types[i] is the change type of groups[i]; the two arrays must keep the same order and
    // length.
    static const TtvxCubeChangeType types[] = {ccht_FieldList, ccht_Field, ccht_NeedRedraw, ccht_OneSplit,
                                               ccht_ChangesInData};
    const int g = onlyGroupTouched(S, groups);
    // E.g. {chc_AddedFields, chc_ChangedSplits} stays in group 0 and gives ccht_FieldList, while
    // {chc_AddedFields, chc_Caption} touches two groups and gives ccht_All, as does an empty set.
    return g < 0 ? ccht_All : types[g];
}

TtvxFiltersChangeType FiltersChangeTypeOf(TtvxChangesInFilters S)
{
    // Setting the cube or a general change refreshes all filters.
    if (S.Intersects({chf_SetCube, chf_Changed}))
        return fcht_All;
    const bool enabled = S.Intersects({chf_ActivedFilterChanged, chf_ResetAllFilters});
    const bool disabled = S.Intersects({chf_NonActivedFilterChanged});
    const bool redraw = S.Intersects({chf_UVFilterTypeChanged, chf_Captions});
    // A change to both enabled and disabled items gives fcht_All. A redraw flag never lowers
    // either item type; e.g. {chf_Captions, chf_ResetAllFilters} gives fcht_EnabledItems.
    if (enabled && disabled)
        return fcht_All;
    if (enabled)
        return fcht_EnabledItems;
    if (disabled)
        return fcht_DisabledItems;
    // Only a set that touches neither item group is a redraw; an empty set gives fcht_All.
    return redraw ? fcht_NeedRedraw : fcht_All;
}

TtvxSliceChangeType SliceChangeTypeOf(TtvxChangesInSlice S)
{
    // A new cube or filter manager, a change in either of them, or a load refreshes the whole
    // slice.
    if (S.Intersects({chs_SetCube, chs_SetFilterManager, chs_CubeChanged, chs_FilterManagerChanged, chs_Load}))
        return scht_All;
    // Flags outside both groups, such as chs_FiltersChanged, chs_TopNChanged or the group
    // expansions, are ignored. E.g. {chs_ColWidth, chs_TopNChanged} gives scht_Region, while
    // {chs_DefaultColWidth, chs_ColWidth} touches both groups and gives scht_All.
    static const TtvxChangesInSlice groups[] = {
        {chs_DefaultColWidth, chs_DefaultRowHeight},
        {chs_ChangeAxis, chs_CapXAxis, chs_CapYAxis, chs_CapPage, chs_CapMeasures, chs_MeasuresFieldPosition,
         chs_NeedFillVisibleX, chs_NeedFillVisibleY, chs_XAxis, chs_YAxis, chs_Page, chs_Fact, chs_ExpandXNode,
         chs_ExpandYNode, chs_ColWidth, chs_RowHeight, chs_XHeight, chs_YWidth, chs_CapXWidth, chs_CapYWidth,
         chs_CapPageWidth, chs_XSortDirection, chs_YSortDirection, chs_XTotalPosition, chs_YTotalPosition,
         chs_XTypeSort, chs_YTypeSort, chs_XAxisType, chs_YAxisType},
    };
    // types[i] pairs with groups[i], in the same order.
    static const TtvxSliceChangeType types[] = {scht_Size, scht_Region};
    const int g = onlyGroupTouched(S, groups);
    return g < 0 ? scht_All : types[g];
}
