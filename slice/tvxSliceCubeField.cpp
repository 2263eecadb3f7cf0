/*
 * Adapts cube fields to the slice field interface and exposes the cube, through its filter
 * manager, as a slice source. TtvxCommonSliceCubeField forwards value, group and format calls to
 * the cube field or the cube's source holder. It forwards value-filter calls to the field's filter
 * inside the slice's filter manager; without that filter, reads report every value as passing and
 * available and writes do nothing. CreateSliceCubeField picks the subclass by the cube field's
 * class, and AddCubeField adds a field followed by its derived fields. TtvxSliceCubeSource maps
 * record counts and indexes through the filter manager while it is opened, and treats all records
 * as good otherwise.
 */
#include "slice/tvxSliceCubeField.h"

#include "slice/tvxSlice.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxFilters.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxUniqueValue.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <cstring>

// --- cube-backed slice field ---

TtvxCommonSliceCubeField::TtvxCommonSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
    : TtvxSliceField(ASlice), FCubeField(ACubeField), FCubeFieldFilter(nullptr)
{
    FCaption = ACubeField->CubeFieldDisplayLabel();
    // The filter is looked up only here. Without a filter manager, or with one holding no filters
    // yet, FCubeFieldFilter stays nullptr and the filter calls below fall back to their defaults.
    if (TtvxFilterManager *fm = ASlice->FilterManager(); fm && fm->FilterCount() > 0)
        FCubeFieldFilter = fm->UVFilter()->GetCubeFieldFilter(ACubeField);
}

QString TtvxCommonSliceCubeField::FieldName() const { return FCubeField->CubeFieldName(); }
int TtvxCommonSliceCubeField::UVCount() const { return FCubeField->UVCount(); }
QString TtvxCommonSliceCubeField::GetUVCaption(int AUVIndex) const { return FCubeField->GetCaptionValueAtIndex(AUVIndex); }
Variant TtvxCommonSliceCubeField::GetUVValue(int AUVIndex) const { return FCubeField->GetValueAsVariantAtIndex(AUVIndex); }
bool TtvxCommonSliceCubeField::CanGroup() const { return FCubeField->CanGroup(); }
bool TtvxCommonSliceCubeField::HasGroups() const { return FCubeField->HasGroups(); }
int TtvxCommonSliceCubeField::GroupCount() const { return FCubeField->GroupCount(); }
QString TtvxCommonSliceCubeField::GetGroupCaption(int AGroupIndex) const { return FCubeField->GetGroupCaption(AGroupIndex); }
int TtvxCommonSliceCubeField::GetGroupUVCount(int AGroupIndex) const { return FCubeField->GetGroupUVCount(AGroupIndex); }
int TtvxCommonSliceCubeField::GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const
{
    return FCubeField->GetGroupUVIndexByOrder(AGroupIndex, AOrder);
}
int TtvxCommonSliceCubeField::NonGroupUVCount() const { return FCubeField->NonGroupUVCount(); }
int TtvxCommonSliceCubeField::GetNonGroupUVIndexByOrder(int AOrder) const
{
    return FCubeField->GetNonGroupUVIndexByOrder(AOrder);
}

// Path fields keep groups in their path dictionary and dictionary fields in their own. The result
// is -1 for a field without groups, without a dictionary, or of neither class.
int TtvxCommonSliceCubeField::GetGroupIndexOfUV(int AUVIndex) const
{
    if (!HasGroups())
        return -1;
    if (auto *part = dynamic_cast<TtvxCommonStdPathField *>(FCubeField))
        return part->StdPathUniqueValues() ? part->StdPathUniqueValues()->GetGroupIndexOfUV(AUVIndex) : -1;
    if (auto *uv = dynamic_cast<TtvxCommonUVField *>(FCubeField))
        return uv->UniqueValues() ? uv->UniqueValues()->GetGroupIndexOfUV(AUVIndex) : -1;
    return -1;
}

bool TtvxCommonSliceCubeField::GetUVFilterOf(int AUVIndex) const
{
    // Without a filter every value passes.
    return FCubeFieldFilter ? FCubeFieldFilter->GetFilter(AUVIndex) : true;
}

void TtvxCommonSliceCubeField::SetUVFilterOf(int AUVIndex, bool Value)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetFilter(AUVIndex, Value);
}

bool TtvxCommonSliceCubeField::GetUVAvailable(int AUVIndex) const
{
    return FCubeFieldFilter ? FCubeFieldFilter->GetAvailable(AUVIndex) : true;
}

int TtvxCommonSliceCubeField::GetUVIndexFromRec(int ARecIndex) const
{
    return FCubeField->Cube()->SourceHolder()->GetUniqueValueIndex(ARecIndex, FCubeField);
}

void TtvxCommonSliceCubeField::FillUVIndexes(int ACount, qint32 *AOut) const
{
    FCubeField->Cube()->SourceHolder()->FillUniqueValueIndexes(FCubeField, ACount, AOut);
}

// A dictionary of doubles (with or without a null entry) is read straight from its entries, in
// parallel blocks: in value order the entries lie scattered through memory, and a read of each
// as a variant waits for one of them at a time.
bool TtvxCommonSliceCubeField::FillUVDoubles(int ACount, double *AOut, int &ANullIndex) const
{
    // ANullIndex is reset first, so a false return never leaves an earlier index in it.
    ANullIndex = -1;
    const auto *field = dynamic_cast<const TtvxCommonUVField *>(FCubeField);
    const TtvxBaseUniqueValues *values = field ? field->UniqueValues() : nullptr;
    // Only a dictionary field whose count equals ACount qualifies; a false return leaves AOut
    // untouched.
    if (!values || values->Count() != ACount)
        return false;
    const TtvxDataType type = values->DataTypeProcessor()->DataType();
    // Only double and currency dictionaries are read this way; any other type returns false.
    if (type != tvdt_Double && type != tvdt_Currency)
        return false;
    const PtvxCommonUV *entries = values->List().data();
    const PtvxCommonUV null = values->NullValue();
    // Prefetching 16 entries ahead overlaps the wait for each scattered entry with the reads of
    // earlier ones.
    constexpr int Ahead = 16; // entries asked for before they are read
    // Blocks of 65536 entries are filled independently, and each block writes only its own range
    // of AOut.
    RunInBlocks(ACount, 1 << 16, [&](qint64 AFrom, qint64 ATo) {
        for (qint64 i = AFrom; i < ATo; ++i) {
            // The i + Ahead < ATo test keeps prefetches inside the block; the null entry is not
            // prefetched because it is never read.
            if (i + Ahead < ATo && entries[i + Ahead] != null)
                __builtin_prefetch(UVValuePart(entries[i + Ahead]));
            // The null entry, if any, is written as 0.0 and its position is reported through
            // ANullIndex, so the caller can tell it from a real zero.
            if (entries[i] == null)
                AOut[i] = 0.0;
            else
                std::memcpy(&AOut[i], UVValuePart(entries[i]), sizeof(double));
        }
    });
    // null is nullptr for a dictionary without a null entry, and ANullIndex then stays -1.
    if (null)
        ANullIndex = null->Index;
    return true;
}

Variant TtvxCommonSliceCubeField::GetUVValueFromRec(int ARecIndex) const
{
    return FCubeField->Cube()->SourceHolder()->GetUniqueValueAsVariant(ARecIndex, FCubeField);
}

QString TtvxCommonSliceCubeField::GetUVCaptionFromRec(int ARecIndex) const
{
    return FCubeField->Cube()->SourceHolder()->GetUniqueValueCaption(ARecIndex, FCubeField);
}

int TtvxCommonSliceCubeField::GetUVIndexAndVariantFromRec(int ARecIndex, Variant &AVariantValue) const
{
    return FCubeField->Cube()->SourceHolder()->GetUniqueValueIndexAndAsVariant(ARecIndex, FCubeField, AVariantValue);
}

void TtvxCommonSliceCubeField::SetCanGroup(bool Value) { FCubeField->SetCanGroup(Value); }
void TtvxCommonSliceCubeField::SetGroupCaption(int AGroupIndex, const QString &Value)
{
    FCubeField->SetGroupCaption(AGroupIndex, Value);
}
int TtvxCommonSliceCubeField::GetGroupIndexByOrder(int AOrder) const
{
    return FCubeField->GetGroupIndexByOrder(AOrder);
}
QString TtvxCommonSliceCubeField::GetUVCaptionInGroup(int AGroupIndex, int AOrder) const
{
    return FCubeField->GetUVCaptionInGroup(AGroupIndex, AOrder);
}
QString TtvxCommonSliceCubeField::GetUVCaptionInNonGroups(int AOrder) const
{
    return FCubeField->GetUVCaptionInNonGroups(AOrder);
}
TtvxCommonGroupManager *TtvxCommonSliceCubeField::GroupManager() const { return FCubeField->GroupManager(); }
TtvxFormat *TtvxCommonSliceCubeField::DisplayFormat() const { return FCubeField->DisplayFormat(); }
void TtvxCommonSliceCubeField::SetDisplayFormat(const TtvxFormat *Value) { FCubeField->SetDisplayFormat(Value); }
TtvxDataType TtvxCommonSliceCubeField::DataType() const { return FCubeField->DataType(); }

// --- the value filter ---

bool TtvxCommonSliceCubeField::UVFilterActive() const
{
    // True only with a filter manager that holds filters and whose value filter is active. A field
    // without its own filter may still report true.
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->FilterCount() > 0 && fm->UVFilter()->Active();
}

TtvxUVFilterType TtvxCommonSliceCubeField::UVFilterType() const
{
    // Without a filter the answer is uvft_Set.
    return FCubeFieldFilter ? FCubeFieldFilter->UVFilterType() : uvft_Set;
}

void TtvxCommonSliceCubeField::SetUVFilterType(TtvxUVFilterType Value)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetUVFilterType(Value);
}

int TtvxCommonSliceCubeField::UVSingleIndex() const
{
    return FCubeFieldFilter ? FCubeFieldFilter->UVSingleIndex() : -1;
}

void TtvxCommonSliceCubeField::SetUVSingleIndex(int Value)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetUVSingleIndex(Value);
}

bool TtvxCommonSliceCubeField::GetUVFilterOfValue(const Variant &AVarValue) const
{
    return FCubeFieldFilter ? FCubeFieldFilter->GetFilterByValue(Variant(AVarValue)) : true;
}

void TtvxCommonSliceCubeField::SetUVFilterOfValue(const Variant &AVarValue, bool Value)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetFilterByValue(Variant(AVarValue), Value);
}

// Counts the passing members. Of 3 members, 0 passing gives cbUnchecked, 3 gives cbChecked, and 1
// or 2 give cbGrayed. An empty group gives cbUnchecked because the zero test comes first.
TCheckBoxState TtvxCommonSliceCubeField::GetUVFilterStateOfGroup(int AGroupIndex) const
{
    const int n = GetGroupUVCount(AGroupIndex);
    int passing = 0;
    for (int j = 0; j < n; ++j)
        passing += GetUVFilterOf(GetGroupUVIndexByOrder(AGroupIndex, j)) ? 1 : 0;
    return passing == 0 ? cbUnchecked : passing == n ? cbChecked : cbGrayed;
}

void TtvxCommonSliceCubeField::SetGroupMembersFilter(int AGroupIndex, bool Value)
{
    // Callers wrap this loop in StartChange and EndChange, so the manager sees one change for the
    // whole group.
    for (int j = 0; j < GetGroupUVCount(AGroupIndex); ++j)
        SetUVFilterOf(GetGroupUVIndexByOrder(AGroupIndex, j), Value);
}

void TtvxCommonSliceCubeField::SetUVFilterStateOfGroup(int AGroupIndex, TCheckBoxState Value)
{
    TtvxFilterManager *fm = FSlice->FilterManager();
    // cbGrayed names no single state to set, and a group index outside 0..GroupCount()-1 is
    // ignored.
    if (Value == cbGrayed || !FCubeFieldFilter || !fm || AGroupIndex < 0 || AGroupIndex >= GroupCount())
        return;
    // The bracket reports the whole group edit to the manager as one value-edit change.
    fm->StartChange();
    SetGroupMembersFilter(AGroupIndex, Value == cbChecked);
    fm->EndChange({fm->ValueEditChange()});
}

void TtvxCommonSliceCubeField::SetUVGroupSingleIndex(int AGroupIndex)
{
    TtvxFilterManager *fm = FSlice->FilterManager();
    // A stray group index would filter every value out.
    if (UVFilterType() == uvft_Single || !FCubeFieldFilter || !fm || AGroupIndex < 0 || AGroupIndex >= GroupCount())
        return;
    fm->StartChange();
    // SetNoneFilter runs before the members are set, so the members' passing state is the last
    // thing written.
    SetNoneFilter();
    SetGroupMembersFilter(AGroupIndex, true);
    fm->EndChange({fm->ValueEditChange()});
}

int TtvxCommonSliceCubeField::UVAvailableCount() const
{
    // Without a filter every value counts as available.
    return FCubeFieldFilter ? FCubeFieldFilter->UVAvailableCount() : UVCount();
}

void TtvxCommonSliceCubeField::SetAllFilter()
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetAllFilter();
}

void TtvxCommonSliceCubeField::InverseFilter()
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->InverseFilter();
}

void TtvxCommonSliceCubeField::SetNoneFilter()
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetNoneFilter();
}

void TtvxCommonSliceCubeField::SetRangeFilter(const TtvxRanges &ARanges)
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->SetRangeFilter(ARanges);
}

void TtvxCommonSliceCubeField::BeginUpdateFieldFilter()
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->BeginUpdateField();
}

bool TtvxCommonSliceCubeField::EndUpdateFieldFilter()
{
    // With no filter there is nothing to commit, and the call reports true.
    return FCubeFieldFilter ? FCubeFieldFilter->EndUpdateField() : true;
}

void TtvxCommonSliceCubeField::RollBackFieldFilter()
{
    if (FCubeFieldFilter)
        FCubeFieldFilter->RollBackField();
}

TObject *TtvxCommonSliceCubeField::CubeField() const { return FCubeField; }
TObject *TtvxCommonSliceCubeField::MasterCubeField() const { return FCubeField->MasterField(); }

// --- the classes by kind of cube field ---

TtvxBaseUniqueValues *TtvxCommonUVSliceCubeField::UniqueValues() const
{
    // nullptr for a cube field that is not a TtvxCommonUVField.
    auto *uv = dynamic_cast<TtvxCommonUVField *>(FCubeField);
    return uv ? uv->UniqueValues() : nullptr;
}

TtvxSplitManager *TtvxCommonUVSliceCubeField::SplitManager() const
{
    TtvxBaseUniqueValues *uv = UniqueValues();
    return uv ? uv->SplitManager() : nullptr;
}

TtvxSliceAttributeCubeField::TtvxSliceAttributeCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
    : TtvxCommonUVSliceCubeField(ASlice, ACubeField)
{
    // The name comes from the field's own dictionary when it is an attribute dictionary. The index
    // is then looked up by that name in the master field's split manager, and it stays -1 when any
    // link of that chain is missing.
    if (auto *attribute = dynamic_cast<TtvxAttributeUniqueValues *>(UniqueValues()))
        FAttributeName = attribute->AttributeName();
    const TtvxCommonUVField *master = ACubeField->MasterField();
    const TtvxBaseUniqueValues *masterValues = master ? master->UniqueValues() : nullptr;
    const TtvxSplitManager *split = masterValues ? masterValues->SplitManager() : nullptr;
    if (split && split->AttributesManager())
        FAttributeIndex = split->AttributesManager()->FindAttribute(FAttributeName);
}

// The unchecked cast relies on CreateSliceCubeField building this class only for a
// TtvxCommonDatePathField.
TtvxSliceDateSplitCubeField::TtvxSliceDateSplitCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
    : TtvxSliceStdSplitCubeField(ASlice, ACubeField),
      FDateType(static_cast<TtvxCommonDatePathField *>(ACubeField)->DateType())
{
}

// The cast relies on this class being built only for a TtvxCommonTimePathField.
TtvxSliceTimeSplitCubeField::TtvxSliceTimeSplitCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
    : TtvxSliceStdSplitCubeField(ASlice, ACubeField),
      FTimeType(static_cast<TtvxCommonTimePathField *>(ACubeField)->TimeType())
{
}

std::unique_ptr<TtvxSliceField> CreateSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField)
{
    // The first matching class wins: date path, then time path, then attribute, with a plain
    // dictionary field for every other class.
    if (dynamic_cast<TtvxCommonDatePathField *>(ACubeField))
        return std::make_unique<TtvxSliceDateSplitCubeField>(ASlice, ACubeField);
    if (dynamic_cast<TtvxCommonTimePathField *>(ACubeField))
        return std::make_unique<TtvxSliceTimeSplitCubeField>(ASlice, ACubeField);
    if (dynamic_cast<TtvxAttributeField *>(ACubeField))
        return std::make_unique<TtvxSliceAttributeCubeField>(ASlice, ACubeField);
    return std::make_unique<TtvxCommonUVSliceCubeField>(ASlice, ACubeField);
}

int AddCubeField(TtvxSliceFields *AFields, TtvxCommonField *ACubeField)
{
    // Example: a field A with derived fields B and C, where B has a derived field D, adds A, B, D,
    // C in that order.
    const int before = AFields->Count();
    AFields->AddField(CreateSliceCubeField(AFields->Slice(), ACubeField));
    if (TtvxAttributeFields *derived = ACubeField->Fields())
        for (int i = 0; i < derived->Count(); ++i)
            AddCubeField(AFields, derived->Items(i));
    return before;
}

// --- the cube through its filter manager ---

bool TtvxSliceCubeSource::Active() const
{
    return FSlice->Cube() && FSlice->Cube()->Active();
}

int TtvxSliceCubeSource::RecordCount() const
{
    // An inactive cube reports no records.
    return Active() ? FSlice->Cube()->SourceHolder()->RecordsCount() : 0;
}

int TtvxSliceCubeSource::GoodRecordCount() const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    // While the filter manager is opened, its good records are counted. Otherwise every record
    // counts as good, and the two index maps below return their argument unchanged.
    return fm && fm->Opened() ? fm->GoodRecCount() : RecordCount();
}

int TtvxSliceCubeSource::GetGoodIndex(int ARecIndex) const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->Opened() ? fm->GetGoodIndex(ARecIndex) : ARecIndex;
}

int TtvxSliceCubeSource::GetAbsoluteIndex(int AGoodIndex) const
{
    const TtvxFilterManager *fm = FSlice->FilterManager();
    return fm && fm->Opened() ? fm->GetAbsIndex(AGoodIndex) : AGoodIndex;
}

void TtvxSliceCubeSource::AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields)
{
    // Fields come from FSlice's cube; the ASlice argument is not used.
    Q_UNUSED(ASlice);
    TtvxCube *cube = FSlice->Cube();
    if (!cube)
        return;
    // Each top-level cube field is added together with its derived fields, depth first.
    for (int i = 0; i < cube->Fields()->Count(); ++i)
        AddCubeField(AFields, cube->Fields()->Items(i));
}

TObject *TtvxSliceCubeSource::SplitField(TObject *AMasterField, int ASplitIndex) const
{
    const auto *master = dynamic_cast<const TtvxCommonField *>(AMasterField);
    const TtvxAttributeFields *derived = master ? master->Fields() : nullptr;
    // nullptr for an object that is not a TtvxCommonField, for one without derived fields, or for
    // an out-of-range index.
    return derived && ASplitIndex >= 0 && ASplitIndex < derived->Count() ? derived->Items(ASplitIndex) : nullptr;
}

void TtvxSliceCubeSource::AddSliceField(TtvxSliceFields *AFields, TObject *AField)
{
    // Objects of other classes are ignored and add nothing.
    if (auto *field = dynamic_cast<TtvxCommonField *>(AField))
        AddCubeField(AFields, field);
}
