/*
 * Binds a slice to a cube (through its own cube source) and to a filter manager, turns cube and
 * filter alerts into batched slice changes, and recomputes on apply. Changes gather in FChanges
 * between StartChange and ApplyChanges; RunApply then picks a branch from PlanChanges and runs its
 * steps in a fixed order: source trees, good-record indexes, axis trees, cells (with an optional
 * top-N pass), sort keys on load, sorting, visible cells. FCellsSerial rises whenever cells are
 * cleared or built, and FFieldsSerial whenever slice fields are dropped. FDestroying turns
 * batching off so that teardown sends no alerts.
 */
#include "slice/tvxSlice.h"

#include "platform/rtl/WatchedLink.h"

#include "slice/tvxSliceCubeField.h"
#include "slice/tvxSliceScript.h"

#include "engine/tvxAlerts.h"
#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxFilters.h"
#include "platform/rtl/Clock.h"

// --- construction ---

TtvxSlice::TtvxSlice(TComponent *AOwner)
    : TtvxAbstractSlice(AOwner), FSettings(std::make_unique<TtvxSliceDefaultSettings>())
{
    // The default sizes are taken once here; SetColsWidth and SetRowsHeight compare against them
    // later.
    FDefaultColWidth = GetDefaultSettings()->ColWidth();
    FDefaultRowHeight = GetDefaultSettings()->RowHeight();
    FSliceFields = std::make_unique<TtvxSliceFields>(this);
    FTopNs = std::make_unique<TtvxTopNs>(this);
    // The rest of the class reaches the top-N set only through this alias, so the destructor can
    // cut it off before the containers go.
    FTopNsLink = FTopNs.get();
    FXAxisContainer = std::make_unique<TtvxAxisContainer>(this, rf_CapXAx);
    FYAxisContainer = std::make_unique<TtvxAxisContainer>(this, rf_CapYAx);
    FPageContainer = std::make_unique<TtvxPageContainer>(this);
    FMeasuresContainer = std::make_unique<TtvxMeasuresContainer>(this);
    FMeasuresContainer->StoreContainer(FPageContainer.get());
    FCubeSource = std::make_unique<TtvxSliceCubeSource>(this);
    // SetFilterManager(nullptr) outside destruction always creates a manager that the slice owns,
    // so from here on the slice has a manager until it is destroyed.
    AfterConstruction();
    SetFilterManager(nullptr);
    FChartsManager = std::make_unique<TtvxChartsManager>(this);
}

TtvxSlice::~TtvxSlice()
{
    // Set first: from now on StartChange and ApplyChanges do nothing, and SetCube and
    // SetFilterManager neither batch nor create a replacement manager.
    FDestroying = true;
    SetCube(nullptr);
    SetFilterManager(nullptr);
    // The axis fields' top-N processors would call the set while the containers go: unlink it first.
    FTopNsLink = nullptr;
    FSource = nullptr;
    // Charts go first, then the containers; the slice fields the regions point at go last.
    FChartsManager.reset();
    FMeasuresContainer.reset();
    FPageContainer.reset();
    FYAxisContainer.reset();
    FXAxisContainer.reset();
    FTopNs.reset();
    FSliceFields.reset();
}

void TtvxSlice::SetDefaults()
{
    TtvxAbstractSlice::SetDefaults();
    FSettings->Assign(GetDefaultSettings()->SliceSettings());
}

// --- binding ---

void TtvxSlice::SetSource(TtvxSliceSource *Value)
{
    // Only a repeated non-null source returns early; setting null again still runs an apply.
    if (Value == FSource && Value)
        return;
    StartChange();
    FSource = Value;
    ApplyChanges({chs_SetCube});
}

int TtvxSlice::GoodRecordCount() const
{
    if (!Active())
        return 0;
    // While a top-N filtering rule is in force, the count comes from the records the rule keeps,
    // not from the source.
    return FTopNsLink && FTopNsLink->FilterInForce() ? FTopNsLink->GoodRecCount() : FSource->GoodRecordCount();
}

int TtvxSlice::GetGoodIndex(int ARecIndex) const
{
    if (!FSource)
        return -1;
    const int g = FSource->GetGoodIndex(ARecIndex);
    // The source's good index is mapped once more through the top-N set whenever the set exists;
    // without a source the result is -1.
    return FTopNsLink ? FTopNsLink->GetGoodTopNRec(g) : g;
}

int TtvxSlice::GetAbsoluteIndex(int AGoodIndex) const
{
    if (!FSource)
        return -1;
    // The reverse of GetGoodIndex: the top-N set maps back first, then the source gives the cube
    // record.
    return FSource->GetAbsoluteIndex(FTopNsLink ? FTopNsLink->GetGoodIndex(AGoodIndex) : AGoodIndex);
}

void TtvxSlice::SourceChanged(bool AOnlyFilters)
{
    StartChange();
    // A pure filter change is the lighter chs_FiltersChanged; anything else counts as a new filter
    // manager.
    ApplyChanges({AOnlyFilters ? chs_FiltersChanged : chs_FilterManagerChanged});
}

bool TtvxSlice::CubeIsEqual(TObject *ACube)
{
    return ACube == FCube;
}

void TtvxSlice::SetCube(TtvxCube *Value)
{
    if (Value == FCube && Value)
        return;
    if (!FDestroying)
        StartChange();
    SwapWatchedLink(this, FCube, Value);
    // A manager counts as own when the slice is its owner; only such a manager or one without a
    // cube follows the new cube.
    const bool own = FFilterManager && FFilterManager->Owner() == this;
    if (Value) {
        // A foreign manager bound to another cube is dropped, which makes SetFilterManager create
        // an own one for this cube.
        if (own || (FFilterManager && !FFilterManager->Cube()))
            FFilterManager->SetCube(Value);
        else if (FFilterManager && FFilterManager->Cube() != Value)
            SetFilterManager(nullptr);
    } else if (FDestroying) {
        SetFilterManager(nullptr);
    } else if (own) {
        // Clearing the cube outside destruction unbinds only an own manager; a foreign one keeps
        // its cube.
        FFilterManager->SetCube(nullptr);
    }
    // The source follows FCube, so a slice without a cube has no source and Active-dependent paths
    // see nothing.
    FSource = FCube ? FCubeSource.get() : nullptr;
    if (!FDestroying)
        ApplyChanges({chs_SetCube});
}

void TtvxSlice::SetFilterManager(TtvxFilterManager *Value)
{
    if (Value == FFilterManager && Value)
        return;
    if (Value && FCube && Value->Cube() && Value->Cube() != FCube)
        return; // a manager of another cube is refused silently
    if (!FDestroying)
        StartChange();
    // The field is cleared before the old manager is unhooked or deleted, so any call back into
    // the slice meanwhile finds no manager.
    if (TtvxFilterManager *old = FFilterManager) {
        FFilterManager = nullptr;
        old->ListnersManager()->RemoveListner(this);
        // An owned manager is destroyed; a foreign one only stops notifying this slice.
        if (old->Owner() == this)
            delete old;
        else
            old->RemoveFreeNotification(this);
    }
    FFilterManager = Value;
    if (Value) {
        Value->FreeNotification(this);
        Value->ListnersManager()->AddListner(this);
        // The cubes are brought into line both ways: a manager's cube is adopted by a slice
        // without one, and a manager without a cube gets the slice's.
        if (!FCube && Value->Cube())
            SetCube(Value->Cube());
        else if (FCube && !Value->Cube())
            Value->SetCube(FCube);
    } else if (!FDestroying) {
        // The slice's own manager; the slice owns it as a component.
        FFilterManager = new TtvxFilterManager(this);
        FFilterManager->ListnersManager()->AddListner(this);
        // The new own manager may get a null cube here when the slice has none yet.
        FFilterManager->SetCube(FCube);
    }
    if (!FDestroying)
        ApplyChanges({chs_SetFilterManager});
}

void TtvxSlice::Notification(TComponent *AComponent, TOperation Operation)
{
    TtvxAbstractSlice::Notification(AComponent, Operation);
    // Only removal matters: the slice must stop pointing at a component that is being freed.
    if (Operation != opRemove)
        return;
    if (FCube && AComponent == FCube) {
        // Cleared before the call so that SetCube never handles the component being removed; the
        // call still runs because its early return needs a non-null value.
        FCube = nullptr;
        SetCube(nullptr);
    } else if (FFilterManager && AComponent == FFilterManager && FFilterManager->Owner() != this) {
        FFilterManager = nullptr;
        // With the field already null nothing is unhooked from the removed manager, and an own
        // manager takes its place.
        SetFilterManager(nullptr);
    }
}

// --- alerts ---

bool TtvxSlice::ExecuteAction(TtvxAction *Action)
{
    // False only without an action or alert; alerts of other types are accepted and ignored.
    if (!Action || !Action->ChangeAlert())
        return false;
    switch (Action->ChangeAlert()->AlertType()) {
    case at_Cube:
        ProcessCubeAlert(Action->ChangeAlert());
        break;
    case at_Filters:
        ProcessFiltersAlert(Action->ChangeAlert());
        break;
    default:
        break;
    }
    return true;
}

void TtvxSlice::ProcessCubeAlert(TtvxChangeAlert *AAlert)
{
    auto *alert = dynamic_cast<TtvxCubeChangeAlert *>(AAlert);
    if (!alert)
        return;
    const TtvxChangesInCube c = alert->ChangesInCube();
    // A deleting-split alert whose closing alert never came must not hold the slice's change open.
    const bool closing = alert->CubeChangeType() == ccht_OneSplit && c.Contains(chc_DeletedOneSplit);
    // This closes the change that chs_DeletingOneSplit opened, matching its StartChange with this
    // ApplyChanges.
    if (FSplitChangeOpen && !closing) {
        FSplitChangeOpen = false;
        ApplyChanges({chs_FiltersChanged});
    }
    switch (alert->CubeChangeType()) {
    case ccht_Field:
        // Group changes matter only to an axis holding a field backed by a cube field; no batch is
        // opened when neither axis has one.
        if (c.Contains(chc_GroupsChanged)) {
            TtvxChangesInSlice s;
            auto cubeBacked = [](TtvxAxisContainer *ax) {
                for (int i = 0; i < ax->Fields()->Count(); ++i)
                    if (ax->Fields()->GetItem(i)->SliceField()->CubeField())
                        return true;
                return false;
            };
            if (cubeBacked(FXAxisContainer.get()))
                s += chs_CapXAxis;
            if (cubeBacked(FYAxisContainer.get()))
                s += chs_CapYAxis;
            if (!s.IsEmpty()) {
                StartChange();
                ApplyChanges(s);
            }
        }
        break;
    case ccht_OneSplit: {
        auto *split = dynamic_cast<TtvxCubeSplitsChangeAlert *>(alert);
        // The new split field becomes a slice field before every region and the measures are
        // applied.
        if (c.Contains(chc_AddedOneSplit)) {
            StartChange();
            if (split && FSource)
                if (TObject *field = FSource->SplitField(split->MasterField(), split->SplitFieldIndex()))
                    FSource->AddSliceField(FSliceFields.get(), field);
            ApplyChanges({chs_XAxis, chs_YAxis, chs_Page, chs_Fact});
        } else if (c.Contains(chc_DeletedOneSplit)) {
            // The deleted stage closes the change held open since the deleting stage.
            if (FSplitChangeOpen) {
                FSplitChangeOpen = false;
                ApplyChanges({chs_FiltersChanged});
            }
        } else if (c.Contains(chc_DeletingOneSplit)) {
            StartChange();
            // The change stays open until the deleted stage or the next other cube alert, so the
            // removal below is applied together with the refilter.
            FSplitChangeOpen = true;
            // The field leaves every region before it is freed, so no region field outlives it.
            TObject *field = split && FSource ? FSource->SplitField(split->MasterField(), split->SplitFieldIndex())
                                              : nullptr;
            // Without a source, or when the field is not a slice field, nothing is removed but the
            // change still stays open.
            if (const int i = field ? FSliceFields->IndexOfCubeField(field) : -1; i >= 0) {
                TtvxSliceField *sliceField = FSliceFields->GetItem(i);
                RemoveSliceFieldFromContainers(sliceField);
                // A measure over the field would read it after it is gone: it goes too.
                for (int m = FMeasuresContainer->Count() - 1; m >= 0; --m)
                    if (FMeasuresContainer->GetMeasure(m)->SliceField() == sliceField)
                        FMeasuresContainer->DeleteMeasure(m);
                // Raised before the slice field is deleted.
                ++FFieldsSerial;
                FSliceFields->Delete(i);
            }
        }
        break;
    }
    case ccht_NeedRedraw:
        StartChange();
        ApplyChanges({chs_XAxis, chs_YAxis, chs_Page, chs_Fact});
        break;
    default:
        break;
    }
}

void TtvxSlice::ProcessFiltersAlert(TtvxChangeAlert *AAlert)
{
    auto *alert = dynamic_cast<TtvxFiltersChangeAlert *>(AAlert);
    if (!alert)
        return;
    switch (alert->FiltersChangeType()) {
    // All filters changed counts as a new manager; enabled items as a filter change; disabled
    // items need nothing; a redraw refreshes every region.
    case fcht_All:
        StartChange();
        ApplyChanges({chs_FilterManagerChanged});
        break;
    case fcht_EnabledItems:
        StartChange();
        ApplyChanges({chs_FiltersChanged});
        break;
    case fcht_DisabledItems:
        break;
    case fcht_NeedRedraw:
        StartChange();
        ApplyChanges({chs_XAxis, chs_YAxis, chs_Page, chs_Fact});
        break;
    }
}

// --- change batching ---

void TtvxSlice::StartChange()
{
    // No change is counted during destruction, matching ApplyChanges, which also does nothing
    // then.
    if (FDestroying)
        return;
    TtvxAbstractSlice::StartChange();
}

void TtvxSlice::ApplyChanges(TtvxChangesInSlice AChanges)
{
    if (FDestroying)
        return;
    // The apply runs only when EndChangeMerge returns true for the batch; every other call returns
    // here without work.
    if (!EndChangeMerge(FChanges, AChanges))
        return;
    // After a failed apply the next one rebuilds the axes and cells from the layout.
    FChanges |= FRecoverChanges;
    // Recovery changes are used once: a successful apply drops them.
    FRecoverChanges.Clear();
    // An empty batch sends no alert and does not call FinishChange.
    if (FChanges.IsEmpty())
        return;
    // Counts the apply in progress; every exit below lowers it again.
    ++FChangeSemaphore;
    std::unique_ptr<TtvxSliceChangeAlert> alert;
    try {
        alert = RunApply();
    } catch (...) {
        // A failing stage must not leave the slice deaf to later changes: drop the half-built
        // state so that the next change starts from a clean rebuild.
        FChanges.Clear();
        --FChangeSemaphore;
        FChangeCount = 0;
        FRecoverChanges = {chs_FiltersChanged, chs_CapXAxis, chs_CapYAxis};
        try {
            // The layout fields are kept; a failure while clearing is swallowed so the caller gets
            // the original exception.
            ClearComputed(true, false);
        } catch (...) {
        }
        throw;
    }
    // The computed state is complete: a listener that fails leaves it to the others as it is.
    try {
        SendChange(std::move(alert));
    } catch (...) {
        // The computed state stays; the exception is passed on and FinishChange is skipped.
        FChanges.Clear();
        --FChangeSemaphore;
        throw;
    }
    FChanges.Clear();
    --FChangeSemaphore;
    FinishChange();
}

void TtvxSlice::FallBackBySelected(TtvxAxisContainer *AAxis)
{
    // Only a sort by selection falls back to the axis' own order; other sort types stay.
    if (AAxis->DefaultTypeSort() == md_tsa_BySelected)
        AAxis->StoreDefaultTypeSort(md_tsa_ByAxisValue);
}

std::unique_ptr<TtvxSliceChangeAlert> TtvxSlice::RunApply()
{
    TtvxAxisContainer *x = FXAxisContainer.get();
    TtvxAxisContainer *y = FYAxisContainer.get();
    FSliceTimeStat.Clear();
    const bool active = Active();
    const bool topN = FTopNsLink && FTopNsLink->ActiveCount() > 0;
    // With active top-N rules, a change to either axis' captions also means the ranking must be
    // redone.
    if (topN && FChanges.Intersects({chs_CapXAxis, chs_CapYAxis}))
        FChanges += chs_TopNChanged;
    // Sorting by selection loses its key when the other axis or the measures change structure.
    if (active && !FChanges.Intersects(FullRebuildChanges) &&
        !FChanges.Intersects({chs_FiltersChanged, chs_TopNChanged}) && FChanges.Intersects(StructuralChanges)) {
        // The first check can add chs_CapYAxis, which the second then sees: with only chs_CapXAxis
        // and both axes sorted by selection, Y falls back, gets chs_CapYAxis, and so X falls back
        // and is rebuilt too.
        if (FChanges.Intersects({chs_CapXAxis, chs_CapMeasures, chs_ExpandXGroup}) &&
            y->DefaultTypeSort() == md_tsa_BySelected) {
            y->StoreDefaultTypeSort(md_tsa_ByAxisValue);
            FChanges += chs_CapYAxis;
        }
        if (FChanges.Intersects({chs_CapYAxis, chs_CapMeasures, chs_ExpandYGroup}) &&
            x->DefaultTypeSort() == md_tsa_BySelected) {
            x->StoreDefaultTypeSort(md_tsa_ByAxisValue);
            FChanges += chs_CapXAxis;
        }
    }
    const TtvxApplyPlan plan = PlanChanges(FChanges, active);
    // The chosen branch is kept in FLastBranch.
    FLastBranch = plan.Branch;
    switch (plan.Branch) {
    case TtvxApplyBranch::Full:
        if (active) {
            RebuildFromCube();
        } else {
            // The cube closed: the memory kept for the next computation goes back too.
            ClearComputed(false, false);
            // Inactive full branch: only clearing and releasing memory, no build.
            FMeasuresContainer->ReleaseCellStorage();
            FXAxisContainer->ReleaseStorage();
            FYAxisContainer->ReleaseStorage();
        }
        break;
    case TtvxApplyBranch::Filters: {
        // A filters-only change keeps the axis levels: the clear, the indexing and the axis tree
        // build all take this flag.
        const bool fo = plan.FiltersOnly;
        ClearComputed(true, fo);
        // Whether each axis has an Others rule is read before ResetTopN; it decides whether the
        // tree is rebuilt keeping node states.
        const bool otherX = FTopNsLink->AxisHasTopNCheck(x), otherY = FTopNsLink->AxisHasTopNCheck(y);
        FTopNsLink->ResetTopN();
        RebuildSourceTree(x, plan.RebuildX, otherX);
        RebuildSourceTree(y, plan.RebuildY, otherY);
        x->AxisSourceTree()->IndexGoodRecords(fo);
        y->AxisSourceTree()->IndexGoodRecords(fo);
        // On a filters-only change an axis loses its selection sort only when the other axis has
        // fields; otherwise, unless loading, both fall back.
        if (fo) {
            if (x->Fields()->Count() > 0)
                FallBackBySelected(y);
            if (y->Fields()->Count() > 0)
                FallBackBySelected(x);
        } else if (!FChanges.Contains(chs_Load)) {
            FallBackBySelected(x);
            FallBackBySelected(y);
        }
        x->BuildAxisTree(fo);
        y->BuildAxisTree(fo);
        // Both axes were indexed and built above, so CellSteps may keep them when top-N leaves
        // them unchanged.
        CellSteps(fo, !FChanges.Contains(chs_Load), true, true);
        // Sort keys are recorded before sorting, and visible cells are filled last from the sorted
        // trees.
        LoadSteps();
        SortSteps();
        x->UpdateVisibleCells();
        y->UpdateVisibleCells();
        break;
    }
    case TtvxApplyBranch::Structural: {
        const bool otherX = FTopNsLink->AxisHasTopNCheck(x), otherY = FTopNsLink->AxisHasTopNCheck(y);
        // Under a filtering rule the axes hold only the kept records: both are indexed again.
        const bool kept = FTopNsLink->FilterInForce();
        // An axis is indexed again when its fields changed, it has an Others rule, the plan asks
        // for it, or a filtering rule is in force.
        const bool ix = plan.RebuildX || otherX || plan.ReindexX || kept;
        const bool iy = plan.RebuildY || otherY || plan.ReindexY || kept;
        FTopNsLink->ResetTopN();
        auto axisSteps = [this](TtvxAxisContainer *AAxis, bool AFields, bool AOtherNodes, bool AIndex) {
            RebuildSourceTree(AAxis, AFields, AOtherNodes);
            if (AIndex) {
                AAxis->AxisSourceTree()->IndexGoodRecords(false);
                AAxis->BuildAxisTree(false);
            }
        };
        axisSteps(x, plan.RebuildX, otherX, ix);
        axisSteps(y, plan.RebuildY, otherY, iy);
        // The measure operations keep the axes' per-measure lists in line themselves; this only
        // makes sure of it (it changes nothing when they are), without touching any node state.
        if (FChanges.Contains(chs_CapMeasures)) {
            // Only axes that were not reindexed need the check; a rebuilt axis already follows the
            // measures.
            if (!ix)
                x->MeasuresChanged();
            if (!iy)
                y->MeasuresChanged();
        }
        // No fallback here, and an axis counts as built only when it was reindexed in this apply.
        CellSteps(false, false, ix, iy);
        LoadSteps();
        SortSteps();
        x->UpdateVisibleCells();
        y->UpdateVisibleCells();
        break;
    }
    // Display changes touch neither trees nor cells: only sorting and the visible lists.
    case TtvxApplyBranch::Display:
        if (plan.SortX)
            x->AxisSortTree()->SortAxisNodes();
        if (plan.SortY)
            y->AxisSortTree()->SortAxisNodes();
        if (plan.VisibleX)
            x->UpdateVisibleCells();
        if (plan.VisibleY)
            y->UpdateVisibleCells();
        break;
    case TtvxApplyBranch::Inactive:
        break;
    }
    // The alert carries the change type derived from the batch, the batch itself and the regions
    // the plan touched.
    return std::make_unique<TtvxSliceChangeAlert>(SliceChangeTypeOf(FChanges), FChanges, plan.Regions);
}

// A changed field list builds the source tree anew; Other nodes to form or to drop rebuild it
// keeping what the user set on its nodes (collapsed, hidden, sizes, expanded groups).
void TtvxSlice::RebuildSourceTree(TtvxAxisContainer *AAxis, bool AFields, bool AOtherNodes)
{
    // A new field list wins: a full build already forms the Others nodes, so the state-keeping
    // rebuild is not also run.
    if (AFields)
        AAxis->AxisSourceTree()->BuildSourceTree();
    else if (AOtherNodes)
        AAxis->AxisSourceTree()->RebuildKeepingStates();
}

// Under top-N rules the first pass only ranks the members: on totals added up straight from the
// records where they are plain, else on a full cell build. In the second pass an Others rule
// changes the tree of its own axis, a filtering rule the good records of both. An axis whose
// source tree, good records and sort stay as the first pass had them, and which this apply
// indexed and built (AXBuilt, AYBuilt) the same way, keeps that index and tree.
void TtvxSlice::CellSteps(bool AUseAxisLevels, bool AFallBackBySelected, bool AXBuilt, bool AYBuilt)
{
    // Without active top-N rules cells are built once on the trees as they are.
    if (!FTopNsLink || FTopNsLink->ActiveCount() == 0) {
        TimedBuildCells();
        return;
    }
    TtvxAxisContainer *x = FXAxisContainer.get();
    TtvxAxisContainer *y = FYAxisContainer.get();
    // When ComputeTopNFromTotals returns false, the ranking needs a full cell build first.
    if (!FTopNsLink->ComputeTopNFromTotals()) {
        TimedBuildCells();
        FTopNsLink->ComputeTopN();
    }
    // NeedSortXAxis and NeedSortYAxis are read as each axis' Others flag for the second pass.
    const bool otherX = FTopNsLink->NeedSortXAxis(), otherY = FTopNsLink->NeedSortYAxis();
    // Example: X built this apply, no Others rule on X, no filtering rule, and X not sorted by
    // selection under fallback: X keeps its index and tree and only the cells are built again.
    auto keeps = [&](const TtvxAxisContainer *AAxis, bool ABuilt, bool AOtherNodes) {
        return ABuilt && !AOtherNodes && !FTopNsLink->FilterInForce()
            && (!AFallBackBySelected || AAxis->DefaultTypeSort() != md_tsa_BySelected);
    };
    const bool keepX = keeps(x, AXBuilt, otherX), keepY = keeps(y, AYBuilt, otherY);
    RebuildSourceTree(x, false, otherX);
    RebuildSourceTree(y, false, otherY);
    if (!keepX)
        x->AxisSourceTree()->IndexGoodRecords(AUseAxisLevels);
    if (!keepY)
        y->AxisSourceTree()->IndexGoodRecords(AUseAxisLevels);
    // The fallback sits between indexing and building, as in the filters branch of RunApply.
    if (AFallBackBySelected) {
        FallBackBySelected(x);
        FallBackBySelected(y);
    }
    if (!keepX)
        x->BuildAxisTree(AUseAxisLevels);
    if (!keepY)
        y->BuildAxisTree(AUseAxisLevels);
    // The second build runs on the trees the ranking left.
    TimedBuildCells();
}

void TtvxSlice::TimedBuildCells()
{
    // RunApply clears FSliceTimeStat, so two builds in one apply, as in CellSteps, add up in one
    // total.
    FSliceTimeStatStart.DataBuildTime = GetTickCount();
    // Raised before the build so readers of the old cells see the change even when the build
    // throws.
    ++FCellsSerial;
    FMeasuresContainer->BuildCells();
    FSliceTimeStat.DataBuildTime += GetTickCount() - FSliceTimeStatStart.DataBuildTime;
}

void TtvxSlice::LoadSteps()
{
    if (!FChanges.Contains(chs_Load))
        return;
    TtvxAxisContainer *x = FXAxisContainer.get();
    TtvxAxisContainer *y = FYAxisContainer.get();
    // The selection is clamped to the new cells: with 5 columns a selected column 7 becomes 4;
    // with no columns it becomes -1.
    if (x->CellsCount() <= FSelectedCol)
        FSelectedCol = x->CellsCount() - 1;
    if (y->CellsCount() <= FSelectedRow)
        FSelectedRow = y->CellsCount() - 1;
    if (FMeasuresContainer->Count() <= FSelectedMeasure)
        FSelectedMeasure = FMeasuresContainer->Count() - 1;
    // An axis sorted by its own values records nothing; one sorted by selection records the
    // selected cell of the other axis when it is in range; any other case records the measure
    // alone with -1 for the rest.
    auto record = [this](TtvxAxisContainer *sorted, TtvxAxisContainer *other, int selectedCell, int selectedAT) {
        if (sorted->DefaultTypeSort() == md_tsa_ByAxisValue)
            return;
        if (sorted->DefaultTypeSort() == md_tsa_BySelected && selectedCell >= 0 && selectedCell < other->CellsCount())
            other->RecordSortKey(qint16(FSelectedMeasure), other->LevelOfCell(selectedCell),
                                 other->IndexInLevelOfCell(selectedCell), qint16(selectedAT));
        else
            other->RecordSortKey(qint16(FSelectedMeasure), -1, -1, -1);
    };
    // The X axis is sorted by the selected row, so its key goes to the Y axis, and the other way
    // round below.
    record(FXAxisContainer.get(), FYAxisContainer.get(), FSelectedRow, FSelectedRowAdditionalTotal);
    record(FYAxisContainer.get(), FXAxisContainer.get(), FSelectedCol, FSelectedColAdditionalTotal);
}

// An axis sorted by values is sorted again on the new cells; one whose sort type changed in
// this apply (back to its own order, when the measure it was sorted by went away) as well.
void TtvxSlice::SortSteps()
{
    for (TtvxAxisContainer *ax : {FXAxisContainer.get(), FYAxisContainer.get()}) {
        const TtvxChangeInSlice typeSort = ax == FXAxisContainer.get() ? chs_XTypeSort : chs_YTypeSort;
        // A sort type changed in this batch sorts even an axis now back to its own order.
        if (ax->DefaultTypeSort() != md_tsa_ByAxisValue || FChanges.Contains(typeSort))
            ax->AxisSortTree()->SortAxisNodes();
    }
}

// With AKeepFields only the axis trees go (their levels kept under AKeepLevels); without it the
// source trees, every region's fields and the slice fields go too. Coordinates always go.
void TtvxSlice::ClearComputed(bool AKeepFields, bool AKeepLevels)
{
    ++FCellsSerial;
    FMeasuresContainer->ClearCells();
    for (TtvxAxisContainer *ax : {FXAxisContainer.get(), FYAxisContainer.get()}) {
        if (AKeepFields) {
            ax->ClearAxisTree(AKeepLevels);
        } else {
            ax->ClearAxisTree(false);
            ax->AxisSourceTree()->ClearTree();
            ax->Fields()->Clear();
        }
        ax->ClearCoordinate();
    }
    if (!AKeepFields) {
        ++FFieldsSerial;
        FPageContainer->Fields()->Clear();
        FMeasuresContainer->MeasureFields()->Clear();
        FSliceFields->Clear();
        // The measures container is given the page container again, as in the constructor.
        FMeasuresContainer->StoreContainer(FPageContainer.get());
    }
}

void TtvxSlice::RebuildFromCube()
{
    // Unlike CellSteps this builds cells once, right after ResetTopN, with no ranking pass, no
    // timing and no sorting.
    ClearComputed(false, false);
    if (FSource)
        FSource->AddSliceFields(this, FSliceFields.get());
    FallBackBySelected(FXAxisContainer.get());
    FallBackBySelected(FYAxisContainer.get());
    FXAxisContainer->AxisSourceTree()->BuildSourceTree();
    FYAxisContainer->AxisSourceTree()->BuildSourceTree();
    FTopNsLink->ResetTopN();
    FXAxisContainer->AxisSourceTree()->IndexGoodRecords(false);
    FYAxisContainer->AxisSourceTree()->IndexGoodRecords(false);
    FXAxisContainer->BuildAxisTree(false);
    FYAxisContainer->BuildAxisTree(false);
    ++FCellsSerial;
    FMeasuresContainer->BuildCells();
    FXAxisContainer->UpdateVisibleCells();
    FYAxisContainer->UpdateVisibleCells();
}

// --- layout operations ---

void TtvxSlice::Clear()
{
    // ClearComputed runs first even when RebuildFromCube clears again, so an inactive slice is
    // also left empty.
    StartChange();
    ClearComputed(false, false);
    if (Active())
        RebuildFromCube();
    FMeasuresContainer->SliceScript()->Clear();
    ApplyChanges({chs_CapXAxis, chs_CapYAxis, chs_CapPage});
}

// The axes swap with everything they hold: their nodes' states, their settings and, within a
// batch, what the batch changed on them so far. Hiding zeros goes with its axis too, so that the
// marks of hidden zero rows are hidden zero columns now, as the slice's settings then say.
void TtvxSlice::Transpose()
{
    StartChange();
    // The batched changes are swapped with the axes, so changes marked for X before the swap now
    // name the new X.
    FChanges = TransposedChanges(FChanges);
    std::swap(FXAxisContainer, FYAxisContainer);
    // Each container gets the region of its new place.
    FXAxisContainer->SetRegion(rf_CapXAx);
    FYAxisContainer->SetRegion(rf_CapYAx);
    std::swap(FHideColZeros, FHideRowZeros);
    FMeasuresContainer->InvertBaseAxis();
    ApplyChanges({chs_ChangeAxis});
}

void TtvxSlice::RemoveSliceFieldFromContainers(TtvxSliceField *ASliceField)
{
    StartChange();
    FXAxisContainer->RemoveSliceField(ASliceField);
    FYAxisContainer->RemoveSliceField(ASliceField);
    FPageContainer->RemoveSliceField(ASliceField);
    // The empty set closes the change opened above; the apply uses whatever the batch already
    // holds.
    ApplyChanges({});
}

int TtvxSlice::FindSliceFieldInRegions(const TtvxSliceField *ASliceField, TtvxRegionOfField &ARegion) const
{
    // The page is searched first, then X, then Y; the first region holding the field wins and
    // ARegion is set to rf_None when none does.
    const std::pair<TtvxFieldsContainer *, TtvxRegionOfField> order[] = {
        {FPageContainer.get(), rf_Page}, {FXAxisContainer.get(), rf_CapXAx}, {FYAxisContainer.get(), rf_CapYAx}};
    for (const auto &[c, r] : order) {
        const int i = c->Fields()->IndexOfSliceField(ASliceField);
        if (i >= 0) {
            ARegion = r;
            return i;
        }
    }
    ARegion = rf_None;
    return -1;
}

TtvxCommonFieldsOfRegion *TtvxSlice::GetFieldsOfRegion(TtvxRegionOfField ARegionOfField) const
{
    // The measures region has no fields container, so its fields come from the measures container.
    if (ARegionOfField == rf_CapFacts)
        return FMeasuresContainer->MeasureFields();
    TtvxFieldsContainer *c = GetContainerOfRegion(ARegionOfField);
    return c ? c->Fields() : nullptr;
}

TtvxFieldsContainer *TtvxSlice::GetContainerOfRegion(TtvxRegionOfField ARegionOfField) const
{
    switch (ARegionOfField) {
    case rf_Page:
        return FPageContainer.get();
    case rf_CapXAx:
        return FXAxisContainer.get();
    case rf_CapYAx:
        return FYAxisContainer.get();
    default:
        return nullptr;
    }
}

bool TtvxSlice::HaveLayout() const
{
    // Only the two axes count: page fields and measures alone make no layout.
    return FXAxisContainer->RealLevelCount() > 0 || FYAxisContainer->RealLevelCount() > 0 ||
           FXAxisContainer->Fields()->Count() > 0 || FYAxisContainer->Fields()->Count() > 0;
}

void TtvxSlice::UpdateDisplayLabel(TObject *ACubeField, const QString &Value)
{
    // Called before the label changes: a caption still equal to the old label was not customised.
    TtvxSliceField *f = FSliceFields->GetItemByCubeField(ACubeField);
    const auto *cubeField = dynamic_cast<const TtvxCommonField *>(ACubeField);
    // The caption follows the new label only when the field exists, the cube field is a
    // TtvxCommonField and the caption still equals the old label.
    if (f && cubeField && f->Caption() == cubeField->CubeFieldDisplayLabel())
        f->SetCaption(Value);
}

// --- settings ---

void TtvxSlice::SetFieldsOrder(TtvxFieldsOrder Value)
{
    // No change batch: only the order of the slice field list changes.
    if (Value == FFieldsOrder)
        return;
    FFieldsOrder = Value;
    FSliceFields->SetFieldsOrder(Value, OnFieldsListSortCompare);
}

void TtvxSlice::SetHideTotalForSingleValue(bool Value)
{
    if (Value == FHideTotalForSingle)
        return;
    StartChange();
    FHideTotalForSingle = Value;
    // Hidden totals are a matter of visibility, so both axes refill their visible lists and no
    // cells are rebuilt.
    ApplyChanges({chs_NeedFillVisibleX, chs_NeedFillVisibleY});
}

void TtvxSlice::SetDefaultColWidth(qint32 Value)
{
    if (Value == FDefaultColWidth)
        return;
    StartChange();
    FDefaultColWidth = Value;
    ApplyChanges({chs_DefaultColWidth});
}

void TtvxSlice::SetDefaultRowHeight(qint32 Value)
{
    if (Value == FDefaultRowHeight)
        return;
    StartChange();
    FDefaultRowHeight = Value;
    ApplyChanges({chs_DefaultRowHeight});
}

void TtvxSlice::SetColsWidth(qint16 Value)
{
    // A width equal to the default is stored as 0: with a default of 64, setting 64 stores 0 and
    // setting 80 stores 80.
    FXAxisContainer->SetCellsSize(Value == FDefaultColWidth ? qint16(0) : Value);
}

void TtvxSlice::SetRowsHeight(qint16 Value)
{
    FYAxisContainer->SetCellsSize(Value == FDefaultRowHeight ? qint16(0) : Value);
}

void TtvxSlice::SetHideColZeros(bool Value)
{
    if (Value == FHideColZeros)
        return;
    StartChange();
    FHideColZeros = Value;
    // Turning hiding off clears the hidden-as-empty marks; turning it on leaves marking to the
    // visible refill.
    if (!Value)
        FXAxisContainer->ClearHiddenAsEmpty();
    ApplyChanges({chs_NeedFillVisibleX});
}

void TtvxSlice::SetHideRowZeros(bool Value)
{
    if (Value == FHideRowZeros)
        return;
    StartChange();
    FHideRowZeros = Value;
    if (!Value)
        FYAxisContainer->ClearHiddenAsEmpty();
    ApplyChanges({chs_NeedFillVisibleY});
}

// --- selection ---

void TtvxSlice::InternalSetSelected(int ASelectedMeasure, int ASelectedCol, int ASelectedRow,
                                    int ASelectedColAdditionalTotal, int ASelectedRowAdditionalTotal)
{
    // No range checks here; LoadSteps clamps the selection when a load applies.
    FSelectedMeasure = ASelectedMeasure;
    FSelectedCol = ASelectedCol;
    FSelectedRow = ASelectedRow;
    FSelectedColAdditionalTotal = ASelectedColAdditionalTotal;
    FSelectedRowAdditionalTotal = ASelectedRowAdditionalTotal;
}

void TtvxSlice::InternalSetSelectedVis(int ASelectedMeasure, int ASelectedColVis, int ASelectedRowVis)
{
    const TtvxVisibleAxisNodes *xv = FXAxisContainer->VisibleAxisNodes();
    const TtvxVisibleAxisNodes *yv = FYAxisContainer->VisibleAxisNodes();
    // Visible positions are turned into cell indexes and additional totals through each axis'
    // visible node list.
    InternalSetSelected(ASelectedMeasure, xv->Index(ASelectedColVis), yv->Index(ASelectedRowVis),
                        xv->AdditionalTotalIndex(ASelectedColVis), yv->AdditionalTotalIndex(ASelectedRowVis));
}

// --- script ---

TStrings *TtvxSlice::GetScript() const
{
    // The slice script lives in the measures container; these accessors only pass through.
    return FMeasuresContainer->SliceScript()->Script();
}

void TtvxSlice::SetScript(TStrings *Value)
{
    FMeasuresContainer->SliceScript()->SetScript(Value);
}

QString TtvxSlice::GetScriptLanguage() const
{
    return FMeasuresContainer->SliceScript()->ScriptLanguage();
}

void TtvxSlice::SetScriptLanguage(const QString &Value)
{
    // The base class keeps the language too, then the slice script takes it.
    TtvxAbstractSlice::SetScriptLanguage(Value);
    FMeasuresContainer->SliceScript()->SetScriptLanguage(Value);
}

TStrings *TtvxSlice::GetCommonScript() const
{
    // The common script belongs to the filter manager: without one there is none, and the tick
    // below is 0.
    return FFilterManager ? FFilterManager->GetCommonScript() : nullptr;
}

QString TtvxSlice::GetCommonScriptLanguage() const
{
    return FFilterManager ? FFilterManager->GetScriptLanguage() : TtvxAbstractSlice::GetCommonScriptLanguage();
}

void TtvxSlice::SetCommonScriptLanguage(const QString &Value)
{
    // Without a manager the language is dropped.
    if (FFilterManager)
        FFilterManager->SetScriptLanguage(Value);
}

quint32 TtvxSlice::GetCommonScriptChangedTick() const
{
    return FFilterManager ? FFilterManager->GetCommonScriptChangedTick() : 0;
}

ItvInterpreter *TtvxSlice::Interpreter() const
{
    return &FMeasuresContainer->SliceScript()->Interpreter();
}

void TtvxSlice::SetOnScriptError(TtvxOnScriptError AHandler)
{
    FMeasuresContainer->SliceScript()->SetOnScriptError(std::move(AHandler));
}
