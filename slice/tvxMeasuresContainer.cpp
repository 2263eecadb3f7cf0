#include "slice/tvxMeasuresContainer.h"

#include "slice/tvxPlainTextCells.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include "engine/tvxList.h"
#include "engine/tvxRes.h"

#include <QStringList>

// --- measures container ---

TtvxMeasuresContainer::TtvxMeasuresContainer(TtvxSlice *ASlice)
    : TtvxSliceContainer(ASlice, rf_CapFacts), FMeasureFields(std::make_unique<TtvxCommonFieldsOfRegion>(this)),
      FCaption(GetResources()->Get(QStringLiteral("sMeasures"))), FCells(std::make_unique<TtvxMeasureCells>())
{
}

TtvxMeasuresContainer::~TtvxMeasuresContainer()
{
    ClearCells();
}

// --- measure list ---

int TtvxMeasuresContainer::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetMeasure(i)->Visible() ? 1 : 0;
    return n;
}

int TtvxMeasuresContainer::GetVisibleIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count() || !GetMeasure(AIndex)->Visible())
        return -1;
    int n = 0;
    for (int i = 0; i < AIndex; ++i)
        n += GetMeasure(i)->Visible() ? 1 : 0;
    return n;
}

TtvxMeasureField *TtvxMeasuresContainer::GetVisibleMeasures(int AVisibleIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetMeasure(i)->Visible() && AVisibleIndex-- == 0)
            return GetMeasure(i);
    return nullptr;
}

int TtvxMeasuresContainer::AddMeasure(TtvxSliceField *ASliceField, const QString &AName, TtvxAgrFunc AAgrFunc,
                                      const QString &ACaption)
{
    const int i = Count();
    InsertMeasure(ASliceField, AName, ACaption.isEmpty() && ASliceField ? ASliceField->Caption() : ACaption,
                  AAgrFunc, qint16(i));
    return i;
}

int TtvxMeasuresContainer::AddMeasure(TtvxMeasureField *AField)
{
    const int i = Count();
    InsertMeasure(AField, qint16(i));
    return i;
}

void TtvxMeasuresContainer::InsertMeasure(TtvxSliceField *ASliceField, const QString &AName, const QString &ACaption,
                                          TtvxAgrFunc AAgrFunc, qint16 AIndex)
{
    CheckInsertIndex(AIndex);
    InsertMeasure(new TtvxMeasureField(FMeasureFields.get(), ASliceField, AName, ACaption, AAgrFunc), AIndex);
}

// Checked before the change opens: a bad index must not leave the slice's change open.
void TtvxMeasuresContainer::CheckInsertIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex > Count())
        TtvxList::Error(QStringLiteral("List index out of bounds (%d)"), AIndex);
}

void TtvxMeasuresContainer::InsertMeasure(TtvxMeasureField *AField, qint16 AIndex)
{
    CheckInsertIndex(AIndex); // the field stays the caller's
    std::unique_ptr<TtvxMeasureField> owned(AField);
    FSlice->StartChange();
    AField->SetOwner(FMeasureFields.get());
    FMeasureFields->InsertAt(AIndex, owned.release());
    if (TtvxAxisContainer *axis = Axis()) {
        axis->AxisSourceTree()->InsertMeasureLists(AIndex);
        axis->MeasuresChanged();
    }
    FollowSortKeys([AIndex](int m) { return m >= AIndex ? m + 1 : m; });
    FSlice->ApplyChanges({chs_CapMeasures});
}

TtvxAxisContainer *TtvxMeasuresContainer::Axis() const
{
    return InAxis() ? static_cast<TtvxAxisContainer *>(FContainer) : nullptr;
}

// Sorting by a measure's value keeps pointing at the same measure: each axis's recorded key
// goes where AMap sends it; a key whose measure is gone (-1) returns the other axis to the
// order of its values.
void TtvxMeasuresContainer::FollowSortKeys(const std::function<int(int AMeasure)> &AMap)
{
    for (TtvxAxisContainer *axis : {FSlice->XAxisContainer(), FSlice->YAxisContainer()}) {
        if (!axis || axis->SelectedMeasureIndex() < 0)
            continue;
        const int m = AMap(axis->SelectedMeasureIndex());
        axis->RecordSortKey(qint16(m), axis->SelectedLevelIndex(), axis->SelectedIndexInLevel(),
                            axis->SelectedAdditionalTotalIndex());
        TtvxAxisContainer *sorted = axis->OtherAxis();
        if (m < 0 && sorted->DefaultTypeSort() != md_tsa_ByAxisValue)
            sorted->SetDefaultTypeSort(md_tsa_ByAxisValue);
    }
}

void TtvxMeasuresContainer::DeleteMeasure(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    FSlice->StartChange();
    if (TtvxTopNs *topNs = FSlice->TopNs())
        topNs->RemoveMeasure(GetMeasure(AIndex));
    FreeMeasureCells(AIndex);
    FMeasureFields->DeleteAt(AIndex);
    if (TtvxAxisContainer *axis = Axis()) {
        axis->AxisSourceTree()->DeleteMeasureLists(AIndex);
        axis->MeasuresChanged();
    }
    FollowSortKeys([AIndex](int m) { return m == AIndex ? -1 : m > AIndex ? m - 1 : m; });
    FSlice->ApplyChanges({chs_CapMeasures});
}

void TtvxMeasuresContainer::DeleteMeasures()
{
    if (Count() == 0)
        return;
    FSlice->StartChange();
    for (int i = Count() - 1; i >= 0; --i) {
        if (TtvxTopNs *topNs = FSlice->TopNs())
            topNs->RemoveMeasure(GetMeasure(i));
        FreeMeasureCells(i);
        FMeasureFields->DeleteAt(i);
    }
    for (TtvxAxisContainer *axis : {FSlice->YAxisContainer(), FSlice->XAxisContainer()})
        if (axis && axis->DefaultTypeSort() != md_tsa_ByAxisValue)
            axis->SetDefaultTypeSort(md_tsa_ByAxisValue);
    if (TtvxAxisContainer *axis = Axis())
        axis->MeasuresChanged();
    FSlice->ApplyChanges({chs_CapMeasures});
}

bool TtvxMeasuresContainer::MoveMeasure(qint16 AFromIndex, qint16 AToIndex)
{
    if (AFromIndex < 0 || AFromIndex >= Count() || AToIndex < 0 || AToIndex >= Count() || AFromIndex == AToIndex)
        return false;
    FSlice->StartChange();
    FMeasureFields->Move(AFromIndex, AToIndex);
    // The computed cells, the axis's per-measure node states and the sort keys move with it.
    if (!FIsCleared && AFromIndex < FSaveCountMeasures && AToIndex < FSaveCountMeasures) {
        FCells->MoveMeasureCells(AFromIndex, AToIndex);
        FSlice->NoteCellsChanged();
    }
    TtvxChangesInSlice s{chs_Fact};
    if (TtvxAxisContainer *axis = Axis()) {
        axis->AxisSourceTree()->MoveMeasureLists(AFromIndex, AToIndex);
        axis->MeasuresChanged();
        s |= axis->Region() == rf_CapXAx ? TtvxChangesInSlice{chs_NeedFillVisibleX, chs_XAxis}
                                         : TtvxChangesInSlice{chs_NeedFillVisibleY, chs_YAxis};
    }
    FollowSortKeys([AFromIndex, AToIndex](int m) {
        if (m == AFromIndex)
            return int(AToIndex);
        if (AFromIndex < m && m <= AToIndex)
            return m - 1;
        if (AToIndex <= m && m < AFromIndex)
            return m + 1;
        return m;
    });
    FSlice->ApplyChanges(s);
    return true;
}

void TtvxMeasuresContainer::SetAllVisible()
{
    FSlice->StartChange();
    for (int i = 0; i < Count(); ++i)
        GetMeasure(i)->SetVisible(true);
    FSlice->ApplyChanges({});
}

void TtvxMeasuresContainer::SetNoneVisible()
{
    FSlice->StartChange();
    for (int i = 0; i < Count(); ++i)
        GetMeasure(i)->SetVisible(false);
    FSlice->ApplyChanges({});
}

void TtvxMeasuresContainer::InverseVisible()
{
    FSlice->StartChange();
    for (int i = 0; i < Count(); ++i)
        GetMeasure(i)->SetVisible(!GetMeasure(i)->Visible());
    FSlice->ApplyChanges({});
}

// --- the measures pseudo-field ---

// The measures level of an axis (or the page) changed: the axis brings its levels in line and
// refills its visible cells; the page repaints.
void TtvxMeasuresContainer::PlaceChanged(TtvxFieldsContainer *AContainer, TtvxChangesInSlice &AChanges) const
{
    if (!AContainer)
        return;
    switch (AContainer->Region()) {
    case rf_CapXAx:
        static_cast<TtvxAxisContainer *>(AContainer)->MeasuresChanged();
        AChanges |= {chs_NeedFillVisibleX, chs_XAxis};
        break;
    case rf_CapYAx:
        static_cast<TtvxAxisContainer *>(AContainer)->MeasuresChanged();
        AChanges |= {chs_NeedFillVisibleY, chs_YAxis};
        break;
    default:
        AChanges += chs_Page;
        break;
    }
}

void TtvxMeasuresContainer::MoveToContainer(TtvxFieldsContainer *AContainer)
{
    if (!FSlice->Active() || AContainer == FContainer)
        return;
    FSlice->StartChange();
    TtvxFieldsContainer *old = FContainer;
    FContainer = AContainer;
    // Both axes fill their cells again: which nodes hide as empty depends on where the measures sit.
    TtvxChangesInSlice s{chs_MeasuresFieldPosition, chs_Fact, chs_NeedFillVisibleX, chs_NeedFillVisibleY};
    PlaceChanged(old, s);
    PlaceChanged(FContainer, s);
    FSlice->ApplyChanges(s);
}

void TtvxMeasuresContainer::SetPosition(qint16 Value)
{
    if (Value == FPosition)
        return;
    FSlice->StartChange();
    FPosition = Value;
    TtvxChangesInSlice s{chs_MeasuresFieldPosition, chs_Fact};
    PlaceChanged(FContainer, s);
    FSlice->ApplyChanges(s);
}

// --- the measures header ---

TtvxRegionOfField TtvxMeasuresContainer::CaptionRegion() const
{
    return FContainer ? FContainer->Region() : rf_None;
}

qint16 TtvxMeasuresContainer::CaptionWidth() const
{
    return FCaptionWidth ? FCaptionWidth : qint16(FSlice->DefaultColWidth());
}

void TtvxMeasuresContainer::SetCaptionWidth(qint16 Value)
{
    if (Value == FSlice->DefaultColWidth())
        Value = 0;
    if (Value == FCaptionWidth)
        return;
    FSlice->StartChange();
    FCaptionWidth = Value;
    FSlice->ApplyChanges({chs_None});
}

void TtvxMeasuresContainer::SetWidth(qint16 Value)
{
    if (Value == FSlice->DefaultColWidth())
        Value = 0;
    if (Value == FWidth)
        return;
    FSlice->StartChange();
    FWidth = Value;
    FSlice->ApplyChanges({chs_YWidth});
}

void TtvxMeasuresContainer::SetHeight(qint16 Value)
{
    if (Value == FSlice->DefaultRowHeight())
        Value = 0;
    if (Value == FHeight)
        return;
    FSlice->StartChange();
    FHeight = Value;
    FSlice->ApplyChanges({chs_XHeight});
}

// --- cells ---

TtvxAxisContainer *TtvxMeasuresContainer::BaseContainer() const
{
    return FBaseAxisIsX ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
}

TtvxAxisContainer *TtvxMeasuresContainer::SecondContainer() const
{
    return FBaseAxisIsX ? FSlice->YAxisContainer() : FSlice->XAxisContainer();
}

void TtvxMeasuresContainer::ReleaseCellStorage()
{
    ClearCells();
    FCells->ReleaseStorage();
    FRecordValues.clear();
    FRecordValues.shrink_to_fit();
}

void TtvxMeasuresContainer::ClearCells()
{
    if (FIsCleared)
        return;
    FCells->Clear();
    FIsCleared = true;
    FSaveCountMeasures = 0;
}

void TtvxMeasuresContainer::FreeMeasureCells(int AMeasureIndex)
{
    if (FIsCleared || AMeasureIndex < 0 || AMeasureIndex >= FSaveCountMeasures)
        return;
    FCells->FreeMeasureCells(AMeasureIndex);
    --FSaveCountMeasures;
}

namespace {

// What the cell store reads of an axis container.
// Fills AOut in place (its storage is reused from build to build).
void FillCellAxis(const TtvxAxisContainer &AAxis, int AGoodCount, TtvxCellAxis &AOut)
{
    TtvxCellAxis &a = AOut;
    a.LevelCount = AAxis.LevelCount();
    const size_t levels = size_t(a.LevelCount + 1);
    while (a.Parents.size() > levels) {
        a.SpareLevels.push_back(std::move(a.Parents.back()));
        a.Parents.pop_back();
    }
    while (a.Parents.size() < levels) {
        a.Parents.emplace_back();
        if (!a.SpareLevels.empty()) {
            a.Parents.back() = std::move(a.SpareLevels.back());
            a.SpareLevels.pop_back();
        }
    }
    a.AdditionalTotals.resize(size_t(a.LevelCount + 1));
    for (int l = -1; l < a.LevelCount; ++l) {
        const TtvxAxisTreeLevel &level = AAxis.AxisTreeLevel(l);
        auto &parents = a.Parents[size_t(l + 1)];
        parents.resize(size_t(level.Count()));
        for (size_t n = 0; n < parents.size(); ++n)
            parents[n] = level.Nodes[n].IndParent;
        a.AdditionalTotals[size_t(l + 1)].clear();
        if (l < a.LevelCount - 1)
            for (qint16 k = 0; k < AAxis.GetCountAdditionalTotalFunctionsInLevel(l); ++k)
                a.AdditionalTotals[size_t(l + 1)].push_back(AAxis.GetAdditionalTotalFunctionInLevel(l, k));
    }
    ReserveBulk(a.LeafOfRecord, size_t(AGoodCount));
    a.LeafOfRecord.resize(size_t(AGoodCount));
    AAxis.FillLeafOfGoodRecords(AGoodCount, a.LeafOfRecord.data());
}

// A measure field's values by dictionary index, one more at the end for a record without an
// entry (Empty): typed, and as variants too unless every value a record reads is a plain double
// or the one no value (a large dictionary of amounts, with or without its null, then makes no
// variant at all).
void FillMeasureValues(const TtvxSliceField &AField, int AUVCount, bool AWithoutEntry, TtvxCellMeasure &AOut)
{
    const size_t count = size_t(AUVCount) + 1;
    ReserveBulk(AOut.UVDoubles, count);
    ReserveBulk(AOut.UVKinds, count);
    AOut.UVDoubles.resize(count);
    AOut.UVKinds.resize(count);
    AOut.UVKinds[size_t(AUVCount)] = 0;
    AOut.UVDoubles[size_t(AUVCount)] = 0.0;
    AOut.UVValues.clear();
    AOut.NoValue = Variant();
    // The variants from the first value that is not a plain double on; those before it are doubles.
    auto startVariants = [&](int AUpTo) {
        AOut.UVValues.resize(count);
        for (int uv = 0; uv < AUpTo; ++uv)
            AOut.UVValues[size_t(uv)] = Variant(AOut.UVDoubles[size_t(uv)]);
    };
    // A field of plain doubles hands them over at once; its null value, if any, is the one
    // value that is not a double. It goes as NoValue, unless it differs from the Empty of a
    // record without an entry: every value then goes as a variant too.
    int nullIndex = -1;
    if (AField.FillUVDoubles(AUVCount, AOut.UVDoubles.data(), nullIndex)) {
        std::fill_n(AOut.UVKinds.begin(), AUVCount, quint8(2));
        if (nullIndex < 0)
            return;
        AOut.UVKinds[size_t(nullIndex)] = 0;
        Variant null = AField.GetUVValue(nullIndex);
        if (null.IsNullOrEmpty() && (!AWithoutEntry || null.IsEmpty())) {
            AOut.NoValue = std::move(null);
        } else {
            startVariants(AUVCount);
            AOut.UVValues[size_t(nullIndex)] = std::move(null);
        }
        return;
    }
    for (int uv = 0; uv < AUVCount; ++uv) {
        Variant v = AField.GetUVValue(uv);
        const quint8 kind = v.IsNullOrEmpty() ? 0 : v.VarType() == varDouble ? 2 : 1;
        AOut.UVKinds[size_t(uv)] = kind;
        AOut.UVDoubles[size_t(uv)] = kind == 2 ? v.RawDouble() : 0.0;
        if (kind != 2 && AOut.UVValues.empty())
            startVariants(uv);
        if (!AOut.UVValues.empty())
            AOut.UVValues[size_t(uv)] = std::move(v);
    }
    if (AWithoutEntry && AOut.UVValues.empty())
        startVariants(AUVCount);
}

} // namespace

void TtvxMeasuresContainer::BuildCells()
{
    ClearCells();
    FIsCleared = false;
    FSaveCountMeasures = Count();
    TtvxAxisContainer *x = FSlice->XAxisContainer(), *y = FSlice->YAxisContainer();
    FBaseAxisIsX = x->CellsCount() < y->CellsCount();
    const TtvxAxisContainer *base = BaseContainer(), *second = SecondContainer();
    TtvxSliceSource *source = FSlice->Source();
    if (base->CellsCount() == 0 || second->CellsCount() == 0 || !base->HasAxisTree() || !second->HasAxisTree()
        || !source || !FSlice->Active())
        return;

    const int good = FSlice->GoodRecordCount();
    // The input lives in the store so that its storage serves the next build again.
    TtvxMeasureCells::TBuildInput &in = FCells->BuildInput();
    const bool allGood = FillAbsOfGood(good);
    std::vector<qint32> &absOfGood = in.AbsOfGood;

    std::vector<TtvxCellMeasure> &measures = in.Measures;
    measures.resize(size_t(Count()));
    for (int m = 0; m < Count(); ++m) {
        const TtvxMeasureField *f = GetMeasure(m);
        TtvxCellMeasure &d = measures[size_t(m)];
        d.AgrFunc = f->AgrFunc();
        d.UseDifferentAggForTotals = f->UseDifferentAggForTotals();
        d.AgrFuncForTotals = f->AgrFuncForTotals();
        d.CalcTotalsOnTotals = f->CalcTotalsOnTotals();
        d.UseXAxisTotalsAsBase = f->UseXAxisTotalsAsBase();
        // Only calculated pairs evaluate every node combination; the store checks the aggregate per pair.
        auto calculated = [](TtvxAgrFunc F) { return F == af_Func || F == af_FormulaDetail; };
        d.CreateAllCells = f->CalcAllCells() && calculated(d.AgrFunc);
        d.CreateAllCellsForTotals = f->CalcAllCellsForTotals() && calculated(d.AgrFuncForTotals);
        PrepareMeasureValues(m, good, allGood);
    }
    TtvxCellAxis &baseAxis = in.Base, &secondAxis = in.Second;
    FillCellAxis(*base, good, baseAxis);
    FillCellAxis(*second, good, secondAxis);
    const TtvxMeasureCells::TRecordFilter filter =
        SliceScript()->BeforeBuild(*FCells, baseAxis, secondAxis, absOfGood, FBaseAxisIsX);
    FCells->Build(baseAxis, secondAxis, measures, absOfGood, FBaseAxisIsX, filter);
    FSliceScript->AfterBuild();
}

// The good records' record numbers into the build input; true when every record is good (good
// index and record number then coincide, as the axes read them too).
bool TtvxMeasuresContainer::FillAbsOfGood(int AGood)
{
    std::vector<qint32> &absOfGood = FCells->BuildInput().AbsOfGood;
    // Every record good: the numbers of the last build stand when it had every record good too.
    const bool allGood = AGood == FSlice->Source()->RecordCount();
    if (allGood && FAbsOfGoodIdentity && absOfGood.size() == size_t(AGood))
        return true;
    bool same = !FAbsOfGoodIdentity && !allGood && absOfGood.size() == size_t(AGood);
    ReserveBulk(absOfGood, size_t(AGood));
    absOfGood.resize(size_t(AGood));
    for (int g = 0; g < AGood; ++g) {
        const qint32 r = allGood ? g : FSlice->GetAbsoluteIndex(g);
        same = same && absOfGood[size_t(g)] == r;
        absOfGood[size_t(g)] = r;
    }
    if (!same)
        ++FAbsOfGoodSerial;
    FAbsOfGoodIdentity = allGood;
    return allGood;
}

// Every record's value index, and the typed dictionary values, into the build input.
void TtvxMeasuresContainer::ReadRecordValues(const TtvxSliceField &AField, const TValueTableKey &AKey,
                                             TRecordValues &AValues, TtvxCellMeasure &AInput)
{
    const int records = AKey.Records, uvCount = AKey.Values;
    ReserveBulk(AInput.UVOfRecord, size_t(records));
    AInput.UVOfRecord.resize(size_t(records));
    AField.FillUVIndexes(records, AInput.UVOfRecord.data());
    bool withoutEntry = false; // some record has no entry (it reads as Empty)
    for (qint32 &uv : AInput.UVOfRecord) {
        withoutEntry = withoutEntry || uv < 0 || uv >= uvCount;
        uv = uv >= 0 && uv < uvCount ? uv : uvCount;
    }
    FillMeasureValues(AField, uvCount, withoutEntry, AInput);
    AValues.Key = AKey;
    AValues.AllSerial = ++FValuesSerial;
    AValues.InputHoldsAll = true;
    AValues.SubsetSerial = 0;
}

// One measure's record values and typed dictionary values in the build input, kept from the last
// build where they stand. A subset of the records reads the values of every record by number
// (a value the cells read as a variant where some record lacks an entry is the same value).
void TtvxMeasuresContainer::PrepareMeasureValues(int AMeasure, int AGood, bool AAllGood)
{
    TtvxMeasureCells::TBuildInput &in = FCells->BuildInput();
    TtvxCellMeasure &d = in.Measures[size_t(AMeasure)];
    const TtvxSliceField *sf = GetMeasure(AMeasure)->SliceField();
    if (FRecordValues.size() < size_t(Count()))
        FRecordValues.resize(size_t(Count()));
    TRecordValues &rv = FRecordValues[size_t(AMeasure)];
    d.HasSource = sf != nullptr;
    if (!sf) {
        d.UVValues.clear();
        d.UVDoubles.clear();
        d.UVKinds.clear();
        d.UVOfRecord.clear();
        d.ValuesSerial = 0;
        rv = TRecordValues();
        return;
    }
    // A field keeps its values while it lives (the slice replaces its fields when the cube
    // changes); the input holds what was put there unless the store started afresh.
    const TValueTableKey key{sf->Serial(), sf->UVCount(), FSlice->Source()->RecordCount()};
    const quint64 held = rv.InputHoldsAll ? rv.AllSerial : rv.SubsetSerial;
    if (rv.Key != key || held == 0 || d.ValuesSerial != held)
        ReadRecordValues(*sf, key, rv, d);
    if (rv.InputHoldsAll != AAllGood) {
        std::swap(d.UVOfRecord, rv.Aside);
        rv.InputHoldsAll = AAllGood;
    }
    if (AAllGood) {
        d.ValuesSerial = rv.AllSerial;
        return;
    }
    if (rv.SubsetSerial == 0 || rv.SubsetOfGood != FAbsOfGoodSerial) {
        const std::vector<qint32> &absOfGood = in.AbsOfGood;
        const qint32 *all = rv.Aside.data();
        ReserveBulk(d.UVOfRecord, size_t(AGood));
        d.UVOfRecord.resize(size_t(AGood));
        for (int g = 0; g < AGood; ++g)
            d.UVOfRecord[size_t(g)] = all[absOfGood[size_t(g)]];
        rv.SubsetSerial = ++FValuesSerial;
        rv.SubsetOfGood = FAbsOfGoodSerial;
    }
    d.ValuesSerial = rv.SubsetSerial;
}

const TtvxCellMeasure *TtvxMeasuresContainer::MeasureValues(int AMeasure)
{
    if (AMeasure < 0 || AMeasure >= Count() || !FSlice->Source() || !FSlice->Active())
        return nullptr;
    const int good = FSlice->GoodRecordCount();
    // The record numbers are read for a subset of the records alone.
    const bool allGood = good == FSlice->Source()->RecordCount();
    if (!allGood)
        FillAbsOfGood(good);
    std::vector<TtvxCellMeasure> &measures = FCells->BuildInput().Measures;
    if (measures.size() < size_t(Count()))
        measures.resize(size_t(Count()));
    PrepareMeasureValues(AMeasure, good, allGood);
    return measures[size_t(AMeasure)].HasSource ? &measures[size_t(AMeasure)] : nullptr;
}

TtvxSliceScript *TtvxMeasuresContainer::SliceScript()
{
    if (!FSliceScript)
        FSliceScript = std::make_unique<TtvxSliceScript>(FSlice);
    return FSliceScript.get();
}

bool TtvxMeasuresContainer::GetCell(int ABaseLevel, int ASecondLevel, int AMeasure, int ASecondIndex, int ABaseIndex,
                                    Variant &AValue) const
{
    if (FIsCleared) {
        AValue.Clear();
        return false;
    }
    return FCells->GetCell(ABaseLevel, ASecondLevel, ABaseIndex, ASecondIndex, AMeasure, AValue);
}

// --- plain text ---

QStringList TtvxMeasuresContainer::GetRowCaptions(int ARow, int AStartCol, int AStopCol) const
{
    // Built as Unicode text throughout, so that no character of a caption is lost.
    QStringList cells;
    for (int c = AStartCol; c <= AStopCol; ++c)
        cells.append(FSlice->GetMeasureValueCaption(c, ARow));
    return cells;
}

QString TtvxMeasuresContainer::GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol) const
{
    QString text;
    for (int r = AStartRow; r <= AStopRow; ++r)
        text += PlainTextLine(GetRowCaptions(r, AStartCol, AStopCol)) + QStringLiteral("\r\n");
    return text;
}
