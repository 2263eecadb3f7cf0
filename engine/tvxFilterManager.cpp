/*
 * Filters a cube's records for a filter manager. The manager holds a list of filters: the
 * constructor puts the unique-values filter first, and DeleteFilter never removes index 0. From
 * the active filters it keeps a bitset of rejected records and two maps between absolute record
 * indexes and good (passing) indexes. Every change runs inside a StartChange/EndChange bracket.
 * EndChange merges the change flags, reopens the filters when the cube was set, and recomputes
 * through CalcFilter, which runs FilterRecords, then PlanField for each base field, then
 * PassRecords, then MarkAvailable. EndChange then sends a TtvxFiltersChangeAlert. Cube alerts
 * arrive through ExecuteAction, and the filters are saved and loaded as a "filters" XML element of
 * version 2.
 */
#include "engine/tvxFilters.h"

#include "platform/rtl/Stream.h" // tvxCube.h needs TStream complete
#include "engine/tvxCube.h"
#include "engine/tvxError.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <algorithm>

// --- filters ---

TtvxFilter::TtvxFilter(TtvxFilterManager *AFilterManager, const QString &AName, const QString &ACaption)
    : FFilterManager(AFilterManager), FCaption(ACaption), FName(AName)
{
}

void TtvxFilter::SetActive(bool Value)
{
    // Returns early on no change, so no bracket is opened and no alert is sent.
    if (Value == FActive)
        return;
    // The bracket's chf_Changed flag makes EndChange call CalcFilter, so toggling a filter
    // re-passes the records.
    FFilterManager->StartChange();
    FActive = Value;
    FFilterManager->EndChange({chf_Changed});
}

void TtvxFilter::SetName(const QString &Value)
{
    // Names stay unique by a case-insensitive comparison. A name already in use is refused
    // silently, with no error.
    if (Value == FName || FFilterManager->GetFilterIndexByName(Value) >= 0)
        return;
    FName = Value;
}

TtvxUVFilter::TtvxUVFilter(TtvxFilterManager *AFilterManager)
    : TtvxFilter(AFilterManager, QStringLiteral("#UVFilter"), QStringLiteral("Unique values filter")),
      FCubeFieldFilters(std::make_unique<TtvxCubeFieldFilters>())
{
    FFilterType = ft_ByUniqueValue;
}

TtvxUVFilter::~TtvxUVFilter() = default;

void TtvxUVFilter::Open()
{
    // Open rebuilds the field filters from scratch: clearing first makes AddFieldFilters start at
    // index 0, giving one field filter per cube field.
    FCubeFieldFilters->Clear();
    FCountFilteredFields = 0;
    AddFieldFilters();
}

void TtvxUVFilter::Close()
{
    FCubeFieldFilters->Clear();
    FCountFilteredFields = 0;
}

void TtvxUVFilter::AddFieldFilters()
{
    TtvxCube *cube = FFilterManager->Cube();
    if (!cube)
        return;
    TtvxMasterFields *fields = cube->Fields();
    // Starts at the current count, so only fields beyond those already covered get a filter.
    // Existing filters keep their positions, matched to fields by index.
    for (int i = FCubeFieldFilters->Count(); i < fields->Count(); ++i)
        FCubeFieldFilters->Add(std::make_unique<TtvxCubeFieldFilter>(this, nullptr, fields->Items(i)));
}

void TtvxUVFilter::DeleteFieldFilter(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCubeFieldFilters->Count())
        return;
    TtvxCubeFieldFilter *f = FCubeFieldFilters->Items(AIndex);
    // Subtracts this filter's count before deleting it, so FCountFilteredFields stays the sum over
    // the remaining field filters.
    FCountFilteredFields -= f->CountFilteredFields();
    FCubeFieldFilters->Delete(AIndex);
}

bool TtvxUVFilter::RecordPasses(int ARecIndex)
{
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i) {
        TtvxCubeFieldFilter *f = FCubeFieldFilters->Items(i);
        // Field filters with nothing filtered are skipped. With no field filters at all, every
        // record passes.
        if (f->HasFilteredValues() && !f->RecordPasses(ARecIndex))
            return false;
    }
    return true;
}

void TtvxUVFilter::BeginUpdate()
{
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->BeginUpdate();
}

bool TtvxUVFilter::EndUpdate()
{
    bool ok = true;
    // Stops at the first field filter whose EndUpdate fails, leaving the later ones unended. The
    // manager's EndUpdate then rolls back every filter.
    for (int i = 0; ok && i < FCubeFieldFilters->Count(); ++i)
        ok = FCubeFieldFilters->Items(i)->EndUpdate();
    return ok;
}

void TtvxUVFilter::RollBack()
{
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->RollBack();
}

void TtvxUVFilter::ResetFilter()
{
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->ResetFilter();
}

void TtvxUVFilter::SaveToXML(TtvxXMLItem *AItem)
{
    // Writes nothing when no field is filtered, so an unfiltered unique-values filter leaves no
    // "filter" element in the file.
    if (FCountFilteredFields <= 0)
        return;
    TtvxXMLItem *filter = AItem->Add(QStringLiteral("filter"));
    filter->SetProp(QStringLiteral("name"), Name());
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->SaveToXML(filter);
}

void TtvxUVFilter::LoadFromXML(TtvxXMLItem *AItem)
{
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        // Children are matched to field filters by both name and type. Children that match no
        // field filter are skipped.
        const int k = FCubeFieldFilters->FindField(child->GetProp(QStringLiteral("name")),
                                                   child->GetProp(QStringLiteral("type")));
        if (k >= 0)
            FCubeFieldFilters->Items(k)->LoadFromXML(child);
    }
}

TtvxCubeFieldFilter *TtvxUVFilter::GetCubeFieldFilter(const TtvxCommonField *AField) const
{
    // Each top-level field filter searches itself and its sub-filters; the first match wins.
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        if (TtvxCubeFieldFilter *f = FCubeFieldFilters->Items(i)->FindFilterOfField(AField))
            return f;
    return nullptr;
}

// --- filter manager: life ---

TtvxFilterManager::TtvxFilterManager(TComponent *AOwner)
    : TtvxComponent(AOwner), FFilters(std::make_unique<TtvxFilters>(this))
{
    // Index 0 is the unique-values filter. DeleteFilter, FilterRecords and the loop over the other
    // filters all rely on this position.
    FFilters->Add(std::make_unique<TtvxUVFilter>(this));
    AfterConstruction();
}

TtvxFilterManager::~TtvxFilterManager()
{
    // Set before detaching, so SetCube and DropFieldUpdate skip their change brackets if they are
    // reached during teardown.
    FDestroying = true;
    if (FCube) {
        FCube->ListnersManager()->RemoveListner(this);
        FCube->RemoveFreeNotification(this);
        FCube = nullptr;
    }
    FFilters.reset();
}

void TtvxFilterManager::Notification(TComponent *AComponent, TOperation Operation)
{
    // Closing the filters drops the field filters and maps that point into the departing cube,
    // before FCube is cleared.
    if (Operation == opRemove && AComponent == FCube) {
        // The cube is going: drop everything that points into it.
        CloseFilters();
        FCube = nullptr;
    }
    TtvxComponent::Notification(AComponent, Operation);
}

void TtvxFilterManager::SetCube(TtvxCube *Value)
{
    if (Value == FCube)
        return;
    // When the owner is a slice working on another cube, the manager does not take the new cube.
    // It only stops listening to its current cube, and keeps FCube and the free notification.
    if (auto *slice = dynamic_cast<TtvxAbstractSlice *>(Owner()); slice && Value && !slice->CubeIsEqual(Value)) {
        if (FCube)
            FCube->ListnersManager()->RemoveListner(this);
        return;
    }
    // No bracket is opened during destruction, so no alert is sent then.
    if (!FDestroying)
        StartChange();
    if (FCube) {
        FCube->ListnersManager()->RemoveListner(this);
        FCube->RemoveFreeNotification(this);
    }
    // The order matters: the filters must close before FCube changes, and the held field update
    // ends inside this same bracket.
    CloseFilters(); // the value filters point into the old cube's fields
    DropFieldUpdate();
    FCube = Value;
    // Listening slices whose cube differs from the new one are detached from this manager.
    for (int i = 0; i < FListnersManager->Count(); ++i)
        if (auto *slice = dynamic_cast<TtvxAbstractSlice *>(FListnersManager->GetListner(i)))
            if (!slice->CubeIsEqual(Value))
                slice->ClearFilterManager();
    if (FCube) {
        FCube->FreeNotification(this);
        FCube->ListnersManager()->AddListner(this);
    }
    // chf_SetCube makes EndChange close the filters and reopen them against the new cube, then
    // recompute.
    if (!FDestroying)
        EndChange({chf_SetCube});
}

TStrings *TtvxFilterManager::GetCommonScript() const
{
    return FCube ? FCube->GetCommonScript() : nullptr;
}

quint32 TtvxFilterManager::GetCommonScriptChangedTick() const
{
    return FCube ? FCube->GetCommonScriptChangedTick() : 0;
}

void TtvxFilterManager::DropMaps()
{
    // Empty maps mean no record is filtered. GetGoodIndex and GetAbsIndex then return their
    // argument, and GetRecFilter returns false.
    FFilterArray.clear();
    FGoodIndexes.clear();
    FAbsIndexes.clear();
}

void TtvxFilterManager::OpenFilters()
{
    if (FOpened || !FCube || !FCube->Active())
        return;
    DropMaps();
    // Without a source holder the record count is 0, so every later pass covers no records.
    FRecCount = FCube->SourceHolder() ? FCube->SourceHolder()->RecordsCount() : 0;
    FFieldCount = FCube->Fields()->Count();
    // Every record counts as good until a pass rejects some.
    FGoodRecCount = FRecCount;
    FFilterRecCount = 0;
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->Open();
    FOpened = true;
}

// A value filter popup holds one field's update open until it closes. When the filters close
// under it (the cube closes, changes or goes), the slice rebuilds its fields, so the popup
// closes without ending it: it ends here, inside the cube change, and the changes made under it
// go with those filters. Held on, it would keep the cube's change from the slice.
void TtvxFilterManager::DropFieldUpdate()
{
    if (!FUpdating || FDestroying)
        return;
    // Clearing the three edit flags keeps EndChange from recomputing for edits made under the
    // dropped update. EndChange({}) closes the bracket that BeginUpdate opened.
    FUpdating = false;
    FChanges -= chf_Changed;
    FChanges -= chf_ActivedFilterChanged;
    FChanges -= chf_NonActivedFilterChanged;
    EndChange({});
}

void TtvxFilterManager::CloseFilters()
{
    if (!FOpened)
        return;
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->Close();
    DropMaps();
    // All counts return to 0, matching the empty maps.
    FRecCount = FFieldCount = FGoodRecCount = FFilterRecCount = 0;
    FOpened = false;
}

// --- filter manager: maps ---

int TtvxFilterManager::GetGoodIndex(int ARecIndex) const
{
    // With an empty map the index is returned unchecked, even when it is out of range. Example:
    // with record 3 of 10 filtered, the map reads 0,1,2,-1,3,…, so GetGoodIndex(4) is 3 and
    // GetGoodIndex(3) is -1.
    if (FGoodIndexes.empty())
        return ARecIndex;
    if (ARecIndex < 0 || ARecIndex >= FRecCount)
        return -1;
    return FGoodIndexes[size_t(ARecIndex)];
}

int TtvxFilterManager::GetAbsIndex(int AGoodIndex) const
{
    // The range check comes before the identity case, so an index past the good count gives -1
    // even when nothing is filtered. In the example above, GetAbsIndex(3) is 4.
    if (AGoodIndex < 0 || AGoodIndex >= FGoodRecCount)
        return -1;
    if (FAbsIndexes.empty())
        return AGoodIndex;
    return FAbsIndexes[size_t(AGoodIndex)];
}

bool TtvxFilterManager::GetRecFilter(int ARecIndex) const
{
    if (FFilterArray.empty() || ARecIndex < 0 || ARecIndex >= FRecCount)
        return false;
    // Record r lives in bit r&7 of byte r>>3: record 11 is bit 3 of byte 1. A set bit means the
    // record was rejected.
    return (FFilterArray[size_t(ARecIndex) >> 3] >> (ARecIndex & 7)) & 1;
}

// --- filter manager: filters ---

TtvxFilter *TtvxFilterManager::GetFilterByName(const QString &AName) const
{
    const int i = GetFilterIndexByName(AName);
    return i < 0 ? nullptr : GetFilter(i);
}

int TtvxFilterManager::GetFilterIndexByName(const QString &AName) const
{
    // The comparison ignores letter case, matching SetName and AddFilter.
    for (int i = 0; i < FFilters->Count(); ++i)
        if (FFilters->Items(i)->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TtvxFilterManager::AddFilter(std::unique_ptr<TtvxFilter> AFilter)
{
    // A duplicate name returns -1 and opens no bracket; the filter passed in is destroyed on
    // return.
    if (GetFilterIndexByName(AFilter->Name()) >= 0)
        return -1;
    StartChange();
    const int index = FFilters->Add(std::move(AFilter));
    EndChange({chf_ActivedFilterChanged});
    return index;
}

int TtvxFilterManager::CreateEventFilter(const QString &AName, const QString &ACaption)
{
    // The three Create methods differ only in the filter type passed to TtvxEventFilter.
    return AddFilter(std::make_unique<TtvxEventFilter>(this, AName, ACaption, ft_ByEvent));
}

int TtvxFilterManager::CreateScriptFilter(const QString &AName, const QString &ACaption, const QString &)
{
    return AddFilter(std::make_unique<TtvxEventFilter>(this, AName, ACaption, ft_ByScript));
}

int TtvxFilterManager::CreateExpressionFilter(const QString &AName, const QString &ACaption, const QString &)
{
    return AddFilter(std::make_unique<TtvxEventFilter>(this, AName, ACaption, ft_BySimpleExpression));
}

void TtvxFilterManager::DeleteFilter(const QString &AName)
{
    const int i = GetFilterIndexByName(AName);
    if (i <= 0)
        return; // none, or the unique-values filter, which always stays
    StartChange();
    // Read before deleting: removing an inactive filter sends chf_NonActivedFilterChanged, for
    // which EndChange skips the record pass.
    const bool active = FFilters->Items(i)->Active();
    FFilters->Delete(i);
    EndChange({active ? chf_ActivedFilterChanged : chf_NonActivedFilterChanged});
}

void TtvxFilterManager::ResetAllFilters()
{
    StartChange();
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->ResetFilter();
    // chf_ResetAllFilters alone takes EndChange's shortcut: no record pass, all records good,
    // every value available.
    EndChange({chf_ResetAllFilters});
}

TtvxChangeInFilters TtvxFilterManager::ValueEditChange() const
{
    // Value edits change the records only when the unique-values filter is active. Otherwise
    // EndChange skips the pass.
    return UVFilter()->Active() ? chf_ActivedFilterChanged : chf_NonActivedFilterChanged;
}

void TtvxFilterManager::SetOnlyAvailableSupport(bool Value)
{
    if (Value == FOnlyAvailableSupport)
        return;
    FOnlyAvailableSupport = Value;
    TtvxCubeFieldFilters *ff = UVFilter()->CubeFieldFilters();
    for (int i = 0; i < ff->Count(); ++i)
        ff->Items(i)->SetOnlyAvailableSupport(Value);
    // Switching support on runs a pass to compute availability. Switching it off leaves the
    // current marks as they are.
    if (Value)
        CalcFilter();
}

// --- filter manager: change bracket and transactions ---

void TtvxFilterManager::StartChange()
{
    TtvxComponent::StartChange();
}

void TtvxFilterManager::EndChange(TtvxChangesInFilters AChanges)
{
    // Continues only when EndChangeMerge returns true. From here FChanges holds the flags the rest
    // of the method acts on.
    if (!EndChangeMerge(FChanges, AChanges))
        return;
    if (FChanges.IsEmpty())
        return;
    // A cube set in the bracket reopens the filters, and chf_Changed forces the record pass below.
    if (FChanges.Contains(chf_SetCube)) {
        CloseFilters();
        if (FCube)
            OpenFilters();
        FChanges += chf_Changed;
    }
    // Only an exact reset-only set takes the shortcut. A reset combined with other flags goes
    // through CalcFilter.
    if (FChanges == TtvxChangesInFilters{chf_ResetAllFilters}) {
        FFilterRecCount = 0;
        FGoodRecCount = FRecCount;
        DropMaps();
        TtvxCubeFieldFilters *ff = UVFilter()->CubeFieldFilters();
        for (int i = 0; i < ff->Count(); ++i)
            ff->Items(i)->ResetAvailable(true);
    } else if (!(FChanges == TtvxChangesInFilters{chf_NonActivedFilterChanged})) {
        CalcFilter();
    }
    // FChanges is copied before clearing, so the alert carries the flags while the manager starts
    // empty.
    const TtvxChangesInFilters sent = FChanges;
    FChanges.Clear();
    SendChange(std::make_unique<TtvxFiltersChangeAlert>(FiltersChangeTypeOf(sent), sent, -1));
    FinishChange();
}

void TtvxFilterManager::BeginUpdate()
{
    if (!FCube)
        return;
    // A nested BeginUpdate raises engine error 15 instead of nesting.
    if (FUpdating)
        RaiseEngineError(15);
    // This bracket stays open until EndUpdate, RollBack or DropFieldUpdate closes it.
    StartChange();
    FUpdating = true;
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->BeginUpdate();
}

void TtvxFilterManager::EndUpdate()
{
    if (!FCube || !FUpdating)
        return;
    bool ok = true;
    for (int i = 0; ok && i < FFilters->Count(); ++i)
        ok = FFilters->Items(i)->EndUpdate();
    // One failing filter undoes the update for all filters. RollBack clears the flags and closes
    // the bracket.
    if (!ok) {
        RollBack();
        return;
    }
    FUpdating = false;
    EndChange({});
}

void TtvxFilterManager::RollBack()
{
    if (!FCube || !FUpdating)
        return;
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->RollBack();
    FUpdating = false;
    // The rolled-back edits must not trigger a pass. Other merged flags, such as chf_SetCube,
    // still act in EndChange.
    FChanges -= chf_Changed;
    FChanges -= chf_ActivedFilterChanged;
    FChanges -= chf_NonActivedFilterChanged;
    EndChange({});
}

// --- filter manager: the record pass ---

// What one base field's value filters say about each of its values. Every
// value filter of the subtree depends on the base value only, so the verdict
// is computed once per distinct value (by entry id) instead of per record.
struct TtvxFilterManager::FieldPlan {
    const TtvxIdColumn *Column = nullptr;
    std::vector<quint32> Ids;                  // the ids of the block of records being passed
    std::vector<TtvxCubeFieldFilter *> Arrays; // the subtree, depth first
    std::vector<qint32> Rep;                   // a record holding each id; -1 when none
    std::vector<quint8> Rejections;            // per id: rejecting arrays, capped at 2
    std::vector<qint16> Rejector;              // per id: the one rejecting array
    std::vector<quint8> Marks;                 // per id: 1 passed all, 2 only this rejected
    // Set when the unique-values filter is active and this field has filtered values. Only then
    // are Rejections and Rejector filled, and Marks only when availability is kept.
    bool Filtered = false;
};

void TtvxFilterManager::CalcFilter()
{
    // The loop stops at the first active filter that filters values. Counters are reset only for
    // the filters before that point.
    bool any = false;
    for (int i = 0; i < FFilters->Count() && !any; ++i) {
        TtvxFilter *f = FFilters->Items(i);
        f->FFilterRecCount = 0;
        any = f->Active() && f->HasFilteredValues();
    }
    // The bit array keeps its size; only its bits are cleared, and PassRecords sets the rejected
    // ones again.
    std::fill(FFilterArray.begin(), FFilterArray.end(), 0);
    FFilterRecCount = 0;
    TtvxCubeFieldFilters *ff = UVFilter()->CubeFieldFilters();
    for (int i = 0; i < ff->Count(); ++i)
        ff->Items(i)->ResetAvailable(!any);
    if (any && FCube && FOpened)
        FilterRecords();

    // Example: 10 records with 3 rejected leave 7 good.
    FGoodRecCount = FRecCount - FFilterRecCount;
    if (FFilterRecCount == 0) {
        DropMaps();
    } else if (FGoodRecCount == 0) {
        // When all records are rejected, FAbsIndexes stays empty and GetAbsIndex's range check
        // returns -1 for any index.
        FAbsIndexes.clear();
    } else {
        // Inverts the good-index map: with record 3 of 10 filtered, FAbsIndexes reads
        // 0,1,2,4,5,…,9.
        FAbsIndexes.assign(size_t(FGoodRecCount), 0);
        for (int r = 0; r < FRecCount; ++r)
            if (const int g = FGoodIndexes[size_t(r)]; g >= 0)
                FAbsIndexes[size_t(g)] = r;
    }
}

// Passes the records through the active filters: the value filters by a plan
// of each base field, then the other filters record by record.
void TtvxFilterManager::FilterRecords()
{
    TtvxSourceHolder *holder = FCube->SourceHolder();
    // The minimum guards against a holder that now has fewer records than were counted at open.
    const int recCount = holder ? std::min(FRecCount, holder->RecordsCount()) : 0;
    TtvxUVFilter *uv = UVFilter();
    TtvxCubeFieldFilters *ff = uv->CubeFieldFilters();
    const bool useUV = uv->Active() && uv->HasFilteredValues();
    std::vector<TtvxFilter *> others;
    // Starts at 1 because index 0, the unique-values filter, is handled through the plans.
    for (int i = 1; i < FFilters->Count(); ++i)
        if (FFilters->Items(i)->Active())
            others.push_back(FFilters->Items(i));

    // Plans: filtered base fields always; every base field when availability is kept.
    std::vector<FieldPlan> plans;
    // Only base fields get plans. The value filters of their parts and attributes are evaluated
    // inside each base field's plan.
    const int baseCount = holder ? std::min(ff->Count(), holder->BaseFieldsCount()) : 0;
    for (int b = 0; b < baseCount; ++b) {
        TtvxCubeFieldFilter *f = ff->Items(b);
        const bool filtered = useUV && f->HasFilteredValues();
        if (!filtered && !FOnlyAvailableSupport)
            continue;
        auto *field = dynamic_cast<TtvxCommonUVField *>(f->Field());
        // A field without unique values has no ids to plan on and is left out.
        if (!field || !field->UniqueValues())
            continue;
        plans.push_back(PlanField(b, f, field->UniqueValues()->IdCount(), filtered, recCount));
    }
    PassRecords(plans, others, useUV, recCount);
    if (FOnlyAvailableSupport)
        MarkAvailable(plans);
}

// The plan of the base field AIndex, whose values have AIds entry ids: a
// record holding each id and, when the field is filtered, the value filters
// of its subtree that reject each id.
TtvxFilterManager::FieldPlan TtvxFilterManager::PlanField(int AIndex, TtvxCubeFieldFilter *AFilter, quint32 AIds,
                                                          bool AFiltered, int ARecCount) const
{
    TtvxSourceHolder *holder = FCube->SourceHolder();
    FieldPlan p;
    p.Column = &holder->Ids(AIndex);
    p.Filtered = AFiltered;
    AFilter->CollectArrays(p.Arrays);
    // Each id maps to the first record holding it, and ids at or past AIds are ignored. Example:
    // column 5,2,5,0 with 6 ids gives Rep[5]=0, Rep[2]=1, Rep[0]=3, and -1 elsewhere.
    p.Rep.assign(AIds, -1);
    p.Column->Visit([&](const auto *AColumn) {
        for (int r = 0; r < ARecCount; ++r)
            if (const quint32 id = TtvxIdColumn::IdOf(AColumn[r]); id < AIds && p.Rep[id] < 0)
                p.Rep[id] = r;
    });
    // Each present id is judged once, at its representative record, by every array of the subtree.
    // This is enough because those arrays depend on the base value only.
    if (AFiltered) {
        p.Rejections.assign(AIds, 0);
        p.Rejector.assign(AIds, -1);
        for (quint32 id = 0; id < AIds; ++id) {
            if (p.Rep[id] < 0)
                continue;
            int n = 0;
            for (size_t a = 0; a < p.Arrays.size(); ++a) {
                TtvxNewFilterArray *arr = p.Arrays[a]->NewFilterArray();
                // Arrays with nothing filtered cannot reject, so they are skipped.
                if (arr->FilterCount() <= 0)
                    continue;
                const int pos = holder->GetUniqueValueIndex(p.Rep[id], p.Arrays[a]->Field());
                // A position below 0 is not counted as a rejection.
                if (pos >= 0 && !arr->GetFilter(pos)) {
                    // Only the first rejecting array is remembered; it matters only when it is the
                    // sole rejector.
                    if (n == 0)
                        p.Rejector[id] = qint16(a);
                    ++n;
                }
            }
            // Capped at 2 because the pass only needs to tell none, one, and more than one apart.
            p.Rejections[id] = quint8(std::min(n, 2));
        }
    }
    if (FOnlyAvailableSupport)
        p.Marks.assign(AIds, 0);
    return p;
}

// Passes the first ARecCount records, writing the rejected ones into the
// filter array and the good-index map, and marking in the plans the values
// of the records that pass.
void TtvxFilterManager::PassRecords(std::vector<FieldPlan> &APlans, const std::vector<TtvxFilter *> &AOthers,
                                    bool AUseUV, int ARecCount)
{
    TtvxUVFilter *uv = UVFilter();
    // The plans' ids are read a block of records at a time, whatever the width of their columns.
    constexpr int Block = 4096;
    // Example with Block 4096: at r = 5000 the ids come from the block read at 4096, at index 904.
    // The last block is only ARecCount - r long.
    for (FieldPlan &p : APlans)
        p.Ids.resize(size_t(std::min(ARecCount, Block)));
    for (int r = 0; r < ARecCount; ++r) {
        if (r % Block == 0)
            for (FieldPlan &p : APlans)
                p.Column->Read(size_t(r), size_t(std::min(ARecCount - r, Block)), p.Ids.data());
        int total = 0;
        FieldPlan *single = nullptr;
        quint32 singleId = 0;
        // Sums the rejections over the filtered plans and stops once the total passes 1. When the
        // total is exactly 1, single and singleId name the only rejecting plan and id.
        if (AUseUV)
            for (FieldPlan &p : APlans) {
                if (!p.Filtered)
                    continue;
                const quint32 id = p.Ids[size_t(r % Block)];
                if (id >= p.Rejections.size() || p.Rejections[id] == 0)
                    continue;
                total += p.Rejections[id];
                single = &p;
                singleId = id;
                if (total > 1)
                    break;
            }
        // The unique-values filter's counter counts every record it rejects.
        if (total > 0)
            ++uv->FFilterRecCount;
        bool otherRejected = false;
        // The other filters are consulted only when the value filters passed, unless availability
        // is kept. Availability needs to know whether another filter rejects the record. Only the
        // first rejecting filter's counter is raised.
        if (total == 0 || FOnlyAvailableSupport)
            for (TtvxFilter *f : AOthers)
                if (!f->RecordPasses(r)) {
                    ++f->FFilterRecCount;
                    otherRejected = true;
                    break;
                }
        // A value is available when a record holding it passes every value
        // filter but possibly its own: no rejection marks every field, one
        // rejection only the rejecting filter, two or more nothing.
        if (FOnlyAvailableSupport && !otherRejected) {
            if (total == 0) {
                for (FieldPlan &p : APlans) {
                    const quint32 id = p.Ids[size_t(r % Block)];
                    // The bound check skips ids outside a plan's Marks, which are sized to the
                    // field's id count.
                    if (id < p.Marks.size())
                        p.Marks[id] |= 1;
                }
            } else if (total == 1) {
                // Only the single rejecting plan's value gets mark 2, and MarkAvailable later
                // makes it available only in its rejector.
                single->Marks[singleId] |= 2;
            }
        }
        if (total > 0 || otherRejected) {
            // Allocated on the first rejection, with one bit per record rounded up: 10 records
            // take 2 bytes.
            if (FFilterArray.empty())
                FFilterArray.assign(size_t((FRecCount - 1) / 8 + 1), 0);
            FFilterArray[size_t(r) >> 3] = quint8(FFilterArray[size_t(r) >> 3] | (1u << (r & 7)));
            // The first rejection builds the map, giving the earlier records identity indexes
            // because none of them was rejected.
            if (FGoodIndexes.size() != size_t(FRecCount)) {
                FGoodIndexes.assign(size_t(FRecCount), 0);
                for (int k = 0; k < r; ++k)
                    FGoodIndexes[size_t(k)] = k;
            }
            FGoodIndexes[size_t(r)] = -1;
            ++FFilterRecCount;
        } else if (!FGoodIndexes.empty()) {
            // Once the map exists, a good record's index is r minus the rejections so far: with
            // record 3 rejected, record 4 gets 3.
            FGoodIndexes[size_t(r)] = r - FFilterRecCount;
        }
    }
}

// Marks available, in each plan's value filters, the values the record pass
// marked: every filter for a value that passed all, the rejecting one for a
// value only it rejected.
void TtvxFilterManager::MarkAvailable(const std::vector<FieldPlan> &APlans)
{
    TtvxSourceHolder *holder = FCube->SourceHolder();
    for (const FieldPlan &p : APlans)
        for (size_t id = 0; id < p.Marks.size(); ++id) {
            const quint8 m = p.Marks[id];
            if (!m || p.Rep[id] < 0)
                continue;
            for (size_t a = 0; a < p.Arrays.size(); ++a) {
                // Mark 1 covers every array of the plan; mark 2 covers only the recorded rejector.
                if (!(m & 1) && !((m & 2) && p.Rejector[id] == qint16(a)))
                    continue;
                const int pos = holder->GetUniqueValueIndex(p.Rep[id], p.Arrays[a]->Field());
                // AddAvailable is called only when MarkAvailable returns true for the position.
                if (p.Arrays[a]->NewFilterArray()->MarkAvailable(pos))
                    p.Arrays[a]->AddAvailable(1);
            }
        }
}

// --- filter manager: cube alerts ---

bool TtvxFilterManager::ExecuteAction(TtvxAction *Action)
{
    // Actions from anything but this manager's cube are ignored. The method always returns true.
    if (!Action || Action->Owner() != FCube || !FCube)
        return true;
    auto *alert = dynamic_cast<TtvxCubeChangeAlert *>(Action->ChangeAlert());
    if (!alert) {
        // Actions without a cube alert are forwarded to the listeners unchanged.
        FListnersManager->SendAction(Action);
        return true;
    }
    // A splits alert updates the sub-filters first, then is forwarded to the listeners.
    if (auto *splits = dynamic_cast<TtvxCubeSplitsChangeAlert *>(alert)) {
        HandleSplitsAlert(splits);
        FListnersManager->SendAction(Action);
        return true;
    }
    switch (alert->CubeChangeType()) {
    // A whole-cube change rebuilds the filters from scratch and ends any held field update inside
    // the same bracket.
    case ccht_All:
        StartChange();
        CloseFilters();
        DropFieldUpdate();
        if (FCube)
            OpenFilters();
        EndChange({chf_Changed});
        break;
    case ccht_FieldList:
        StartChange();
        HandleFieldList(alert);
        EndChange({chf_Changed});
        break;
    // New data changes the record count, so the filters are reopened. OpenFilters returns early
    // when the cube is not active.
    case ccht_ChangesInData:
        StartChange();
        CloseFilters();
        DropFieldUpdate();
        OpenFilters();
        EndChange({chf_Changed});
        break;
    default:
        // Only unhandled change types are forwarded. The handled ones reach the listeners as the
        // filters alert sent by EndChange.
        FListnersManager->SendAction(Action);
        break;
    }
    return true;
}

void TtvxFilterManager::HandleFieldList(TtvxCubeChangeAlert *AAlert)
{
    // Closed filters have nothing to adjust, since OpenFilters builds them anew.
    if (!FOpened)
        return;
    TtvxUVFilter *uv = UVFilter();
    const TtvxChangesInCube changes = AAlert->ChangesInCube();
    // Only one change is handled, by precedence: added fields, then a deleted field, then changed
    // splits.
    if (changes.Contains(chc_AddedFields)) {
        uv->AddFieldFilters();
    } else if (changes.Contains(chc_DeletedField)) {
        uv->DeleteFieldFilter(AAlert->FieldIndex());
    } else if (changes.Contains(chc_ChangedSplits)) {
        const int i = AAlert->FieldIndex();
        if (i >= 0 && i < uv->CubeFieldFilters()->Count())
            uv->CubeFieldFilters()->Items(i)->RebuildSubFilters();
    }
    FFieldCount = FCube->Fields()->Count();
}

void TtvxFilterManager::HandleSplitsAlert(TtvxCubeSplitsChangeAlert *AAlert)
{
    if (!FOpened)
        return;
    TtvxUVFilter *uv = UVFilter();
    // The owning field filter is found by the master field, or else by the alert's field index.
    auto *master = dynamic_cast<TtvxCommonField *>(AAlert->MasterField());
    TtvxCubeFieldFilter *owner = master ? uv->GetCubeFieldFilter(master) : nullptr;
    if (!owner && AAlert->FieldIndex() >= 0 && AAlert->FieldIndex() < uv->CubeFieldFilters()->Count())
        owner = uv->CubeFieldFilters()->Items(AAlert->FieldIndex());
    const TtvxChangesInCube changes = AAlert->ChangesInCube();
    if (AAlert->CubeChangeType() == ccht_OneSplit) {
        if (!owner)
            return;
        const int k = AAlert->SplitFieldIndex();
        if (changes.Contains(chc_AddedOneSplit)) {
            TtvxAttributeFields *subs = owner->Field()->Fields();
            if (subs && k >= 0 && k < subs->Count())
                owner->InsertSubFilter(k, subs->Items(k));
        } else if (changes.Contains(chc_DeletedOneSplit)) {
            // Read before deleting: losing a filtered sub-filter drops an exclusion, so the
            // records are recomputed through an empty bracket.
            const bool filtered = k >= 0 && k < owner->CubeFieldFilters()->Count() &&
                                  owner->CubeFieldFilters()->Items(k)->HasFilteredValues();
            owner->DeleteSubFilter(k);
            if (filtered) {
                StartChange();
                EndChange({ValueEditChange()});
            }
        }
        return;
    }
    if (AAlert->CubeChangeType() == ccht_FieldList || AAlert->CubeChangeType() == ccht_All) {
        // Part fields or attributes were replaced (date parts set, an attribute
        // removed): the sub-filters must not keep pointing at freed fields. The
        // slices keep their layouts; only a lost exclusion changes the records.
        if (!owner)
            return;
        // Counts filtered fields beyond the owner's own. When the owner filters values itself, it
        // accounts for 1. Example: the owner plus one attribute filtered gives 2 > 1, so a
        // recompute runs; the owner alone gives 1 > 1, so none does.
        const bool filtered = owner->CountFilteredFields() > (owner->FilteredValuesCount() > 0 ? 1 : 0);
        owner->RebuildSubFilters();
        if (filtered) {
            StartChange();
            EndChange({ValueEditChange()});
        }
    }
}

// --- filter manager: XML ---

void TtvxFilterManager::SaveToXMLItem(TtvxXMLItem *AItem)
{
    AItem->SetName(QStringLiteral("filters"));
    // Loading accepts only version 2.
    AItem->SetIntProp(QStringLiteral("version"), 2);
    AItem->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
    for (int i = 0; i < FFilters->Count(); ++i)
        FFilters->Items(i)->SaveToXML(AItem);
}

bool TtvxFilterManager::LoadFromXMLItem(TtvxXMLItem *AItem)
{
    if (!AItem || AItem->Name() != QLatin1String("filters"))
        return false;
    bool complete = false;
    // Both the parse must be complete and the value must be 2; otherwise false is returned before
    // any filter changes.
    if (tvxParseInt(AItem->GetProp(QStringLiteral("version")), complete) != 2 || !complete)
        return false;
    StartChange();
    // Runs inside the outer bracket, so its flags merge there. Filters the file does not name stay
    // reset.
    ResetAllFilters();
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        if (TtvxFilter *f = GetFilterByName(child->GetProp(QStringLiteral("name"))))
            f->LoadFromXML(child);
    }
    // Closes the bracket, acting on the flags merged from the reset and the loaded filters.
    EndChange({});
    return true;
}

void TtvxFilterManager::SaveToXML(TtvxXMLDocument &AXMLDoc)
{
    SaveToXMLItem(AXMLDoc.Root());
}

bool TtvxFilterManager::LoadFromXML(TtvxXMLDocument &AXMLDoc)
{
    return LoadFromXMLItem(AXMLDoc.Root());
}

void TtvxFilterManager::SaveToStream(TStream &AStream)
{
    TtvxXMLDocument doc;
    doc.SetAutoIndent(true);
    SaveToXML(doc);
    doc.SaveToStream(AStream);
}

bool TtvxFilterManager::LoadFromStream(TStream &AStream)
{
    char head[2];
    // Requires the stream to start with "<?" and returns false otherwise. The seek back lets the
    // document read from its first byte.
    if (AStream.Read(head, 2) != 2 || head[0] != '<' || head[1] != '?')
        return false;
    AStream.Seek(-2, soCurrent);
    TtvxXMLDocument doc;
    doc.LoadFromStream(AStream);
    return LoadFromXML(doc);
}

void TtvxFilterManager::SaveToFile(const QString &AFileName)
{
    // fmCreate creates the file, or overwrites an existing one.
    TFileStream stream(AFileName, fmCreate);
    SaveToStream(stream);
}

bool TtvxFilterManager::LoadFromFile(const QString &AFileName)
{
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(stream);
}
