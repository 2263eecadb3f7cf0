// How the slice grid follows its slice and cube: which alert refreshes which zones, how
// the selection survives a change, and the one alert the grid passes on to its listeners.
#include "views/tvxSliceGrid.h"

#include "views/tvxNodePopup.h"

#include "engine/tvxCube.h"

bool TtvxSliceGrid::ExecuteAction(TtvxAction *Action)
{
    if (!Action)
        return false;
    const TComponent *owner = Action->Owner();
    if (FSlice && owner && (owner == FSlice || owner == FSlice->Cube()) && Action->ChangeAlert())
        ProcessChangeAlert(Action->ChangeAlert());
    return true;
}

void TtvxSliceGrid::ProcessChangeAlert(TtvxChangeAlert *AAlert)
{
    switch (AAlert->AlertType()) {
    case at_Cube:
        // The slice hears of everything else through its filter manager and alerts the grid itself.
        if (auto *cube = dynamic_cast<TtvxCubeChangeAlert *>(AAlert); cube && cube->ChangesInCube().Contains(chc_Caption))
            FCaptionZone->Update();
        break;
    case at_Slice:
        if (auto *slice = dynamic_cast<TtvxSliceChangeAlert *>(AAlert)) {
            // A slice bound to another cube takes the grid along; the old cube lets it go.
            if (slice->ChangesInSlice().Contains(chs_SetCube))
                JoinCube(FSlice ? FSlice->Cube() : nullptr);
            ApplySliceChange(slice->SliceChangeType(), slice->ChangesInSlice(), slice->Regions());
        }
        break;
    default:
        ApplySliceChange(scht_All, {}, {});
        break;
    }
}

void TtvxSliceGrid::RefreshAxisZones()
{
    FXAxisZone->Update();
    FYAxisZone->Update();
}

void TtvxSliceGrid::ApplySliceChange(TtvxSliceChangeType AType, TtvxChangesInSlice AChanges,
                                     TtvxRegionsOfField ARegions)
{
    CloseStalePopups();
    // A strip's layout lays out the whole grid, the other strips too: every strip takes the
    // list its region holds now before any of them is refreshed (a transpose swaps two lists).
    for (TtvxSliceItemsZone *strip : {FPageDimsZone, FXDimsZone, FYDimsZone})
        strip->BindFields();
    switch (AType) {
    case scht_Size:
        if (FSlice && AChanges.Contains(chs_DefaultColWidth))
            SetDefaultColWidth(FSlice->DefaultColWidth());
        if (FSlice && AChanges.Contains(chs_DefaultRowHeight))
            SetDefaultRowHeight(FSlice->DefaultRowHeight());
        // Stored sizes changed: the laid-out headers and cells follow.
        RefreshAxisZones();
        FDataZone->Invalidate(false, nullptr, false);
        break;
    case scht_Region:
        if (ARegions.Contains(rf_CapXAx)) {
            FXDimsZone->FullUpdate();
            FXAxisZone->Update();
        }
        if (ARegions.Contains(rf_CapYAx)) {
            FYDimsZone->FullUpdate();
            FYAxisZone->Update();
        }
        if (ARegions.Contains(rf_Page))
            FPageDimsZone->FullUpdate();
        if (ARegions.Contains(rf_CapFacts)) {
            RefreshDataZone(AChanges);
            const TtvxFieldsContainer *holder = FSlice ? FSlice->MeasuresContainer()->Container() : nullptr;
            const TtvxRegionOfField region = holder ? holder->Region() : rf_Page;
            (region == rf_CapXAx ? FXDimsZone : region == rf_CapYAx ? FYDimsZone : FPageDimsZone)->FullUpdate();
        }
        if (AChanges.Contains(chs_TopNChanged))
            FStatusZone->FullUpdate();
        InvalidateGaps();
        break;
    case scht_All:
    case scht_Scroll:
        FPageDimsZone->FullUpdate();
        FXDimsZone->FullUpdate();
        FYDimsZone->FullUpdate();
        RefreshAxisZones();
        RefreshDataZone(AChanges);
        FStatusZone->FullUpdate();
        update();
        break;
    }
    SendChange(std::make_unique<TtvxChangeAlert>(at_Slice));
}

// The popups of the strips and the status bar show the slice's fields: their values, the
// measures, the field list, the top-N rules over them. Once the slice rebuilds or drops its
// fields, or the grid loses the slice, an open popup closes without reading them.
void TtvxSliceGrid::CloseStalePopups()
{
    const quint64 serial = FSlice ? FSlice->FieldsSerial() : 0;
    if (FSlice == FPopupsSlice && serial == FPopupsFieldsSerial)
        return;
    FPopupsSlice = FSlice;
    FPopupsFieldsSerial = serial;
    TtvxPopupWindow *popups[] = {FPageDimsZone->PopupWindow(), FXDimsZone->PopupWindow(), FYDimsZone->PopupWindow(),
                                 FFieldsZone->PopupWindow(), FStatusZone->PopupWindow()};
    for (TtvxPopupWindow *p : popups)
        if (auto *popup = dynamic_cast<TtvxCustomNodePopup *>(p))
            popup->Abandon();
}

void TtvxSliceGrid::RefreshDataZone(TtvxChangesInSlice AChanges)
{
    TtvxSliceDataZone *z = FDataZone;
    const bool loaded = AChanges.Contains(chs_Load), transposed = !loaded && AChanges.Contains(chs_ChangeAxis);
    z->UpdateScrollBars(true, true);
    // Swapped before the selection is kept inside the cells, which would otherwise cut it
    // to the old shape.
    if (transposed)
        z->TransposeSelection();
    z->BeginSelectionChange();
    z->AdjustSelectionAfterChange(loaded);
    z->EndSelectionChange();
    // The focus may stand where it stood and show another cell of the slice now (a field
    // dragged away, a total gone): the slice's selected cell, which a sort by the focused
    // row or column reads, becomes the one the grid shows.
    if (z->SelectedArea().Start.x >= 0)
        z->PassSelectionToSlice();
    if (AChanges.Contains(chs_Load))
        z->EnsureVisible(0, 0);
    z->Invalidate(false, nullptr, false);
}

void TtvxSliceGrid::InvalidateGaps()
{
    const TRect field = FFieldsZone->BoundingRect(), page = FPageDimsZone->BoundingRect();
    const TRect xStrip = FXDimsZone->BoundingRect(), yStrip = FYDimsZone->BoundingRect();
    const TRect xAxis = FXAxisZone->BoundingRect(), yAxis = FYAxisZone->BoundingRect();
    const TRect data = FDataZone->BoundingRect(), status = FStatusZone->BoundingRect();
    const TRect gaps[] = {
        TRect(field.Right, page.Bottom, xStrip.Left, yStrip.Top),
        TRect(yStrip.Left, field.Bottom, data.Left, yStrip.Top),
        TRect(xAxis.Right, page.Bottom, width(), data.Top),
        TRect(yAxis.Left, yAxis.Bottom, data.Left, status.Top),
        // The corner between the two scroll bars.
        TRect(data.Right, data.Bottom, width(), status.Top),
    };
    for (const TRect &r : gaps)
        if (!r.IsEmpty())
            InvalidateRect(r, false);
}
