/*
 * Keeps the per-field value filter of a cube as a bitmap of excluded value indexes, or as one
 * chosen index in single mode, plus an optional bitmap of values that are still available.
 * TtvxNewFilterArray holds that state and wraps each public edit in the filter manager's
 * StartChange/EndChange. Its two subclasses only supply the value count and lookups, from either a
 * unique-value dictionary or a path processor. TtvxCubeFieldFilter owns one array and a tree of
 * sub-filters for attribute fields. Whenever a node's exclusion count moves between zero and
 * non-zero, it passes a +1 or -1 up the master chain to the UV filter, so every ancestor knows how
 * many filtered fields lie below it. XML save and load, snapshot and rollback, and record checks
 * all walk that tree recursively.
 */
#include "engine/tvxFilters.h"

#include "platform/rtl/Stream.h" // tvxCube.h needs TStream complete
#include "engine/tvxCube.h"
#include "engine/tvxError.h"
#include "engine/tvxRange.h"
#include "engine/tvxValueXml.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Variant.h"

#include <algorithm>

namespace {

// Bit i lives in byte i/8 at position i%8, so index 11 is bit 3 of byte 1. An index past the
// bitmap, including any index when the bitmap is empty, reads as clear.
inline bool bitSet(const std::vector<quint8> &bits, int i)
{
    const size_t byte = size_t(i) >> 3;
    return byte < bits.size() && (bits[byte] >> (i & 7)) & 1;
}

// Writes past the end of the bitmap are dropped without a word, so the caller must size the bitmap
// (BitmapBytes) before it sets bits.
inline void setBit(std::vector<quint8> &bits, int i, bool on)
{
    const size_t byte = size_t(i) >> 3;
    if (byte >= bits.size())
        return;
    if (on)
        bits[byte] = quint8(bits[byte] | (1u << (i & 7)));
    else
        bits[byte] = quint8(bits[byte] & ~(1u << (i & 7)));
}

} // namespace

// --- filter array ---

TtvxNewFilterArray::TtvxNewFilterArray(TtvxCubeFieldFilter *ACubeFieldFilter)
    : FCubeFieldFilter(ACubeFieldFilter)
{
    TtvxFilterManager *fm = ACubeFieldFilter->FilterManager();
    // Availability tracking is on only when a manager exists and asks for it. Without a manager
    // the flags stay empty, and GetAvailable then treats every value as available.
    FOnlyAvailableSupport = fm && fm->OnlyAvailableSupport();
}

void TtvxNewFilterArray::StartEdit() const
{
    if (TtvxFilterManager *fm = FCubeFieldFilter->FilterManager())
        fm->StartChange();
}

void TtvxNewFilterArray::EndEdit() const
{
    if (TtvxFilterManager *fm = FCubeFieldFilter->FilterManager())
        fm->EndChange({fm->ValueEditChange()});
}

// FFilterCount counts excluded values in set mode and is 1 in single mode. Only the move between
// "none" and "some" is reported upward. Going from 0 to 3 sends +1, and going from 3 to 1 sends
// nothing.
void TtvxNewFilterArray::SetFilterCount(int Value)
{
    const bool was = FFilterCount > 0;
    FFilterCount = Value;
    const bool now = FFilterCount > 0;
    if (was != now)
        FCubeFieldFilter->ChangeCountFilteredFields(now ? 1 : -1);
}

// Returns true when the value passes. In set mode a set bit means "excluded", and an empty bitmap
// means every value passes.
bool TtvxNewFilterArray::GetFilter(int AUVIndex) const
{
    if (FUVFilterType == uvft_Single)
        return AUVIndex == FUVSingleIndex;
    return FFilters.empty() || !bitSet(FFilters, AUVIndex);
}

// Value true clears the exclusion bit and false sets it. The count is not checked against the
// bit's old state, so callers check first, as SetFilter does through GetFilter. In single mode the
// index becomes the selection whatever Value is.
void TtvxNewFilterArray::SetFilterNoBracket(int AUVIndex, bool Value)
{
    if (AUVIndex < 0 || AUVIndex >= GetUVCount())
        return; // a stray index must not write past the bitmap nor become the single value
    if (FUVFilterType == uvft_Single) {
        FUVSingleIndex = AUVIndex;
        return;
    }
    if (Value) {
        setBit(FFilters, AUVIndex, false);
        SetFilterCount(FFilterCount - 1);
        // Once no exclusions are left, the bitmap is freed, so "nothing excluded" is always held
        // as an empty vector and GetFilter's fast path applies.
        if (FFilterCount <= 0) {
            FFilters.clear();
            SetFilterCount(0);
        }
    } else {
        if (FFilters.empty())
            FFilters.assign(size_t(BitmapBytes()), 0);
        setBit(FFilters, AUVIndex, true);
        SetFilterCount(FFilterCount + 1);
    }
}

void TtvxNewFilterArray::SetFilter(int AUVIndex, bool Value)
{
    // Skipping no-op changes keeps FFilterCount in step with the bits and avoids a pointless
    // change notification.
    if (Value == GetFilter(AUVIndex))
        return;
    if (FUVFilterType == uvft_Single && !Value)
        return; // a single selection can only move
    StartEdit();
    SetFilterNoBracket(AUVIndex, Value);
    EndEdit();
}

bool TtvxNewFilterArray::GetFilterByValue(const Variant &AUVVarValue) const
{
    // A value missing from the dictionary (-1) neither passes nor can be set.
    const int i = IndexOfValue(AUVVarValue);
    return i >= 0 && i < GetUVCount() && GetFilter(i);
}

void TtvxNewFilterArray::SetFilterByValue(const Variant &AUVVarValue, bool Value)
{
    const int i = IndexOfValue(AUVVarValue);
    if (i >= 0 && i < GetUVCount())
        SetFilter(i, Value);
}

bool TtvxNewFilterArray::GetAvailable(int AUVIndex) const
{
    // With tracking off the flags are empty, so every index counts as available.
    return FAvailableFlags.empty() || bitSet(FAvailableFlags, AUVIndex);
}

void TtvxNewFilterArray::SetAllFilterNoBracket()
{
    if (FUVFilterType != uvft_Set)
        return;
    FFilters.clear();
    SetFilterCount(0);
}

void TtvxNewFilterArray::SetAllFilter()
{
    if (FUVFilterType != uvft_Set)
        return;
    StartEdit();
    SetAllFilterNoBracket();
    EndEdit();
}

void TtvxNewFilterArray::SetNoneFilter()
{
    if (FUVFilterType != uvft_Set)
        return;
    StartEdit();
    // 0xFF marks every value as excluded, including padding bits past the last value. Those bits
    // are never read, because loops stop at GetUVCount.
    FFilters.assign(size_t(BitmapBytes()), 0xFF);
    SetFilterCount(GetUVCount());
    EndEdit();
}

void TtvxNewFilterArray::InverseFilter()
{
    if (FUVFilterType != uvft_Set)
        return;
    StartEdit();
    const int count = GetUVCount();
    // When everything is excluded, inverting simply drops the bitmap. When nothing is excluded, it
    // fills the bitmap instead of flipping an empty vector. Otherwise the bits are flipped and the
    // count becomes its complement: with 10 values and 3 excluded, 7 become excluded.
    if (FFilterCount >= count && !FFilters.empty()) {
        FFilters.clear();
        SetFilterCount(0);
    } else {
        if (FFilters.empty())
            FFilters.assign(size_t(BitmapBytes()), 0xFF);
        else
            for (quint8 &b : FFilters)
                b = quint8(~b);
        SetFilterCount(count - FFilterCount);
    }
    EndEdit();
}

void TtvxNewFilterArray::SetRangeFilter(const TtvxRanges &ARanges)
{
    if (FUVFilterType != uvft_Set)
        return;
    StartEdit();
    const int count = GetUVCount();
    // Each value passes exactly when it matches one of the ranges. Values that already have the
    // wanted state are left alone by SetFilter.
    for (int i = 0; i < count; ++i) {
        Variant v;
        GetValue(i, v);
        SetFilter(i, ARanges.Match(v));
    }
    EndEdit();
}

void TtvxNewFilterArray::SetUVFilterType(TtvxUVFilterType Value)
{
    if (Value == FUVFilterType || Value == uvft_None)
        return;
    TtvxFilterManager *fm = FCubeFieldFilter->FilterManager();
    if (fm)
        fm->StartChange();
    // When switching to single mode, the first passing value becomes the selection if anything was
    // excluded, and index 0 is used if nothing was. The bitmap is then dropped, because single
    // mode keeps only the index.
    if (Value == uvft_Single) {
        if (FFilterCount > 0) {
            const int count = GetUVCount();
            for (int i = 0; i < count; ++i)
                if (GetFilter(i)) {
                    FUVSingleIndex = i;
                    break;
                }
        } else {
            FUVSingleIndex = 0;
        }
        FFilters.clear();
        FUVFilterType = uvft_Single;
        SetFilterCount(1);
    } else {
        // Switching to set mode starts from "everything passes", and the former single selection
        // is forgotten.
        FFilters.clear();
        FUVFilterType = uvft_Set;
        SetFilterCount(0);
        FUVSingleIndex = -1;
    }
    if (fm)
        fm->EndChange({chf_UVFilterTypeChanged});
}

void TtvxNewFilterArray::SetUVSingleIndex(int Value)
{
    if (Value < 0 || Value >= GetUVCount())
        return; // a stray index would filter every value out
    if (FUVFilterType == uvft_Single) {
        SetFilter(Value, true);
        return;
    }
    // In set mode, choosing one value excludes all values and then re-enables that one. With 5
    // values and index 2, the count goes from 5 to 4 and only bit 2 is clear.
    StartEdit();
    SetNoneFilter();
    SetFilter(Value, true);
    EndEdit();
}

void TtvxNewFilterArray::ReleaseArrays()
{
    DropSnapshot();
    FFilters.clear();
    FAvailableFlags.clear();
}

void TtvxNewFilterArray::DropSnapshot()
{
    FSaveFilters.clear();
    FHasSnapshot = false;
}

void TtvxNewFilterArray::TakeSnapshot()
{
    // The bitmap is copied only when it holds exclusions in set mode. In every other case an empty
    // vector stands for "nothing excluded". The filter type is not part of the snapshot.
    FSaveFilters = (FUVFilterType == uvft_Set && FFilterCount > 0) ? FFilters : std::vector<quint8>();
    FSaveFilterCount = FFilterCount;
    FSaveSingleIndex = FUVSingleIndex;
    FHasSnapshot = true;
}

void TtvxNewFilterArray::RollBack()
{
    if (!FHasSnapshot)
        return;
    FFilters = FSaveFilters;
    // An empty saved bitmap in set mode means no exclusions, so the count is forced to 0 whatever
    // the saved count says. SetFilterCount still reports a zero/non-zero crossing upward.
    if (FUVFilterType == uvft_Set && FFilters.empty())
        SetFilterCount(0);
    else
        SetFilterCount(FSaveFilterCount);
    FUVSingleIndex = FSaveSingleIndex;
    DropSnapshot();
}

// Turning support on marks every value as available. Turning it off frees the flags, so
// GetAvailable answers true for all values.
void TtvxNewFilterArray::SetOnlyAvailableSupport(bool Value)
{
    FOnlyAvailableSupport = Value;
    if (Value)
        FAvailableFlags.assign(size_t(BitmapBytes()), 0xFF);
    else
        FAvailableFlags.clear();
}

void TtvxNewFilterArray::ResetAvailable(bool AAll)
{
    if (!FOnlyAvailableSupport)
        return;
    FAvailableFlags.assign(size_t(BitmapBytes()), AAll ? 0xFF : 0x00);
}

// Returns true only the first time an index is marked, so callers can count newly available
// values. It returns false when tracking is off, the index is out of range, or the index is
// already marked.
bool TtvxNewFilterArray::MarkAvailable(int AUVIndex)
{
    if (!FOnlyAvailableSupport || AUVIndex < 0 || AUVIndex >= GetUVCount() || bitSet(FAvailableFlags, AUVIndex))
        return false;
    setBit(FAvailableFlags, AUVIndex, true);
    return true;
}

// --- filter array: XML ---

void TtvxNewFilterArray::SaveToXML(TtvxXMLItem *AFieldItem) const
{
    TtvxFilterManager *fm = FCubeFieldFilter->FilterManager();
    const bool storeEnabled = fm && fm->StoreEnabledValues();
    const TtvxVarType varType = FCubeFieldFilter->Field()->tvxVarType();
    AFieldItem->SetProp(QStringLiteral("tvxVarType"), tvxVarTypeIdent(varType));
    // StoreEnabledValues says which side of the filter the list holds: the passing values (-1) or
    // the excluded ones (0). The list is written only when something is excluded, so a field with
    // no filter keeps just its properties.
    AFieldItem->SetProp(QStringLiteral("StoreEnabledValues"), storeEnabled ? QStringLiteral("-1") : QStringLiteral("0"));
    if (FFilterCount <= 0)
        return;
    TtvxXMLItem *values = AFieldItem->Add(QStringLiteral("values"));
    const int count = GetUVCount();
    for (int i = 0; i < count; ++i) {
        if (GetFilter(i) != storeEnabled)
            continue;
        TtvxXMLItem *value = values->Add(QStringLiteral("value"));
        // A null value is written as a bare "nullvalue" property, because it has no text form.
        if (GetIsNull(i)) {
            value->SetProp(QStringLiteral("nullvalue"), QString());
            continue;
        }
        value->SetProp(QStringLiteral("value"),
                       tvxValueToXML(FCubeFieldFilter->Field()->GetStoredValueAtIndex(i), varType));
    }
}

void TtvxNewFilterArray::LoadFromXML(TtvxXMLItem *AValuesItem, TtvxVarType AVarType, bool AStoreEnabledValues)
{
    // Loading always yields set mode. With an enabled-values list, everything is excluded first
    // and each listed value is then re-enabled. With an excluded-values list, each listed value is
    // excluded on top of the current state.
    if (FUVFilterType != uvft_Set)
        SetUVFilterType(uvft_Set);
    if (AStoreEnabledValues)
        SetNoneFilter();
    for (int i = 0; i < AValuesItem->Count(); ++i) {
        TtvxXMLItem *item = AValuesItem->Items(i);
        // A null entry is recognised by the presence of the property alone. Other entries are
        // converted with the stored var type and the field's data type.
        const Variant v = item->PropExists(QStringLiteral("nullvalue"))
                              ? Variant::Null()
                              : tvxValueFromXML(item->GetProp(QStringLiteral("value")), AVarType,
                                                FCubeFieldFilter->Field()->DataType());
        try {
            SetFilterByValue(v, AStoreEnabledValues);
        } catch (const Exception &) {
            // a value of the wrong kind names nothing in this dictionary
        }
    }
}

// --- value sources ---

int TtvxNewUVFilterArray::GetUVCount() const
{
    return FCubeFieldFilter->Field()->UVCount();
}

int TtvxNewUVFilterArray::IndexOfValue(const Variant &AValue) const
{
    // The cast matches the constructor's choice of this class for TtvxCommonUVField. A field
    // without a dictionary yields -1, so lookups by value then match nothing.
    auto *f = static_cast<TtvxCommonUVField *>(FCubeFieldFilter->Field());
    return f->UniqueValues() ? f->UniqueValues()->GetUVIndex(AValue) : -1;
}

bool TtvxNewUVFilterArray::GetValue(int AUVIndex, Variant &Value) const
{
    Value = FCubeFieldFilter->Field()->GetValueAsVariantAtIndex(AUVIndex);
    return true;
}

bool TtvxNewUVFilterArray::GetIsNull(int AUVIndex) const
{
    auto *f = static_cast<TtvxCommonUVField *>(FCubeFieldFilter->Field());
    return f->UniqueValues() && f->UniqueValues()->GetIsNull(AUVIndex);
}

int TtvxNewStdSplitFilterArray::GetUVCount() const
{
    return FCubeFieldFilter->Field()->UVCount();
}

int TtvxNewStdSplitFilterArray::IndexOfValue(const Variant &AValue) const
{
    return static_cast<TtvxCommonStdPathField *>(FCubeFieldFilter->Field())->PathProcessor()->GetUVIndex(AValue);
}

bool TtvxNewStdSplitFilterArray::GetValue(int AUVIndex, Variant &Value) const
{
    Value = FCubeFieldFilter->Field()->GetValueAsVariantAtIndex(AUVIndex);
    return true;
}

bool TtvxNewStdSplitFilterArray::GetIsNull(int AUVIndex) const
{
    return static_cast<TtvxCommonStdPathField *>(FCubeFieldFilter->Field())->PathProcessor()->GetIsNullAtIndex(AUVIndex);
}

// --- field filter ---

int TtvxCubeFieldFilters::FindField(const QString &AName, const QString &AType) const
{
    for (int i = 0; i < Count(); ++i) {
        TtvxCubeFieldFilter *f = Items(i);
        // A filter matches only when both the cube field name and the type name from FieldTypeName
        // agree, so a same-named field of another kind is not taken. The first match wins.
        if (f->Field()->CubeFieldName() == AName && f->FieldTypeName() == AType)
            return i;
    }
    return -1;
}

TtvxCubeFieldFilter::TtvxCubeFieldFilter(TtvxUVFilter *AUVFilter, TtvxCubeFieldFilter *AMasterCubeFieldFilter,
                                         TtvxCommonField *AField)
    : FUVFilter(AUVFilter), FMasterCubeFieldFilter(AMasterCubeFieldFilter), FField(AField),
      FCubeFieldFilters(std::make_unique<TtvxCubeFieldFilters>())
{
    // The kind of array follows the field's class: unique-value fields get a dictionary-backed
    // array, and any other field gets the path-processor one.
    if (dynamic_cast<TtvxCommonUVField *>(AField))
        FNewFilterArray = std::make_unique<TtvxNewUVFilterArray>(this);
    else
        FNewFilterArray = std::make_unique<TtvxNewStdSplitFilterArray>(this);
    if (FNewFilterArray->GetUVCount() >= 0 && FilterManager() && FilterManager()->OnlyAvailableSupport())
        FNewFilterArray->SetOnlyAvailableSupport(true);
    FUVAvailableCount = FNewFilterArray->GetUVCount();
    // Each attribute field gets its own sub-filter with this node as master. Sub-filters build
    // their own sub-filters in turn, so the whole attribute tree is mirrored at construction.
    if (TtvxAttributeFields *subs = AField->Fields())
        for (int i = 0; i < subs->Count(); ++i)
            FCubeFieldFilters->Add(std::make_unique<TtvxCubeFieldFilter>(AUVFilter, this, subs->Items(i)));
}

TtvxCubeFieldFilter::~TtvxCubeFieldFilter() = default;

TtvxFilterManager *TtvxCubeFieldFilter::FilterManager() const
{
    return FUVFilter ? FUVFilter->FilterManager() : nullptr;
}

int TtvxCubeFieldFilter::UVAvailableCount() const
{
    TtvxFilterManager *fm = FilterManager();
    // The tracked count is used only while the manager supports available values. Otherwise every
    // value counts.
    return fm && fm->OnlyAvailableSupport() ? FUVAvailableCount : UVCount();
}

// This name is stored in XML and compared by FindField on load. Date path fields are tested before
// time path fields, and anything else is "uvfield".
QString TtvxCubeFieldFilter::FieldTypeName() const
{
    if (dynamic_cast<const TtvxCommonDatePathField *>(FField))
        return QStringLiteral("datepathfield");
    if (dynamic_cast<const TtvxCommonTimePathField *>(FField))
        return QStringLiteral("timepathfield");
    return QStringLiteral("uvfield");
}

// FCountFilteredFields counts the filtered nodes in this subtree, this one included. The delta
// climbs through every master to the root, which hands it to the UV filter. A sub-filter gaining
// its first exclusion therefore adds 1 at itself, at each ancestor and at the UV filter.
void TtvxCubeFieldFilter::ChangeCountFilteredFields(int ADelta)
{
    FCountFilteredFields += ADelta;
    if (FMasterCubeFieldFilter)
        FMasterCubeFieldFilter->ChangeCountFilteredFields(ADelta);
    else if (FUVFilter)
        FUVFilter->ChangeCountFilteredFields(ADelta);
}

bool TtvxCubeFieldFilter::RecordPasses(int ARecIndex) const
{
    TtvxCube *cube = FField->Cube();
    // The own check runs only when something is excluded. A record whose value index is negative
    // is not rejected by this field.
    if (FNewFilterArray->FilterCount() > 0) {
        const int uv = cube->SourceHolder()->GetUniqueValueIndex(ARecIndex, FField);
        if (uv >= 0 && !FNewFilterArray->GetFilter(uv))
            return false;
    }
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i) {
        TtvxCubeFieldFilter *sub = FCubeFieldFilters->Items(i);
        // A record must pass every sub-filter that has filtered values, down the whole tree. The
        // first failure stops the walk.
        if (sub->HasFilteredValues() && !sub->RecordPasses(ARecIndex))
            return false;
    }
    return true;
}

void TtvxCubeFieldFilter::ResetFilter()
{
    FNewFilterArray->ResetFilter();
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->ResetFilter();
}

void TtvxCubeFieldFilter::BeginUpdate()
{
    FNewFilterArray->TakeSnapshot();
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->BeginUpdate();
}

bool TtvxCubeFieldFilter::EndUpdate()
{
    // Stops at the first part that fails. Sub-filters after it are not ended and keep their
    // snapshots.
    bool ok = FNewFilterArray->EndUpdate();
    for (int i = 0; ok && i < FCubeFieldFilters->Count(); ++i)
        ok = FCubeFieldFilters->Items(i)->EndUpdate();
    return ok;
}

void TtvxCubeFieldFilter::RollBack()
{
    FNewFilterArray->RollBack();
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->RollBack();
}

void TtvxCubeFieldFilter::BeginUpdateField()
{
    TtvxFilterManager *fm = FilterManager();
    if (!fm)
        return;
    // Only one field update may be open per manager. A second BeginUpdateField raises engine error
    // 15 before anything changes.
    if (fm->Updating())
        RaiseEngineError(15);
    fm->StartChange();
    fm->SetUpdating(true);
    // The snapshot is taken after StartChange, so RollBackField can restore exactly the state from
    // before this bracket.
    FNewFilterArray->TakeSnapshot();
}

bool TtvxCubeFieldFilter::EndUpdateField()
{
    TtvxFilterManager *fm = FilterManager();
    if (!fm || !fm->Updating())
        return false;
    // Ending keeps the edits and only discards the way back.
    FNewFilterArray->DropSnapshot();
    fm->SetUpdating(false);
    fm->EndChange({});
    return true;
}

void TtvxCubeFieldFilter::RollBackField()
{
    TtvxFilterManager *fm = FilterManager();
    if (!fm || !fm->Updating())
        return;
    FNewFilterArray->RollBack();
    fm->SetUpdating(false);
    // After the values are restored, the filter-change flags are removed, so the closing EndChange
    // does not report a change that was undone.
    TtvxChangesInFilters &changes = fm->Changes();
    changes -= chf_Changed;
    changes -= chf_ActivedFilterChanged;
    changes -= chf_NonActivedFilterChanged;
    fm->EndChange({});
}

void TtvxCubeFieldFilter::SaveToXML(TtvxXMLItem *AParent) const
{
    TtvxXMLItem *item = AParent->Add(QStringLiteral("field"));
    item->SetProp(QStringLiteral("name"), FField->CubeFieldName());
    item->SetProp(QStringLiteral("type"), FieldTypeName());
    FNewFilterArray->SaveToXML(item);
    if (FCubeFieldFilters->Count() > 0) {
        TtvxXMLItem *attributes = item->Add(QStringLiteral("attributes"));
        for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
            FCubeFieldFilters->Items(i)->SaveToXML(attributes);
        // The attributes node is dropped when no sub-filter wrote anything into it. The field node
        // is dropped the same way below. Properties do not count as children, so a field with no
        // filtered values and no saved sub-filters leaves no trace.
        if (attributes->Count() == 0)
            delete attributes; // leaves its parent's list
    }
    if (item->Count() == 0)
        delete item;
}

void TtvxCubeFieldFilter::LoadFromXML(TtvxXMLItem *AItem)
{
    // A missing or unknown var type falls back to string.
    TtvxVarType varType = tvvtString;
    if (!tvxVarTypeFromIdent(AItem->GetProp(QStringLiteral("tvxVarType")), varType))
        varType = tvvtString;
    const bool storeEnabled = AItem->GetBoolProp(QStringLiteral("StoreEnabledValues"));
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        // Child names are matched without regard to case. Unknown children are ignored, and so are
        // attribute entries with no matching sub-filter.
        if (child->Name().compare(QLatin1String("values"), Qt::CaseInsensitive) == 0) {
            FNewFilterArray->LoadFromXML(child, varType, storeEnabled);
        } else if (child->Name().compare(QLatin1String("attributes"), Qt::CaseInsensitive) == 0) {
            for (int j = 0; j < child->Count(); ++j) {
                TtvxXMLItem *sub = child->Items(j);
                const int k = FCubeFieldFilters->FindField(sub->GetProp(QStringLiteral("name")),
                                                           sub->GetProp(QStringLiteral("type")));
                if (k >= 0)
                    FCubeFieldFilters->Items(k)->LoadFromXML(sub);
            }
        }
    }
}

// --- field filter: structure ---

void TtvxCubeFieldFilter::RebuildSubFilters()
{
    // The subtree's counts are removed from every ancestor, leaving only this node's own
    // contribution. A filtered node whose count was 3 sends -2, and an unfiltered one with 2
    // filtered subs sends -2. The new sub-filters start with no exclusions.
    const int own = FNewFilterArray->FilterCount() > 0 ? 1 : 0;
    const int delta = own - FCountFilteredFields;
    if (delta != 0)
        ChangeCountFilteredFields(delta);
    FCubeFieldFilters->Clear();
    if (TtvxAttributeFields *subs = FField->Fields())
        for (int i = 0; i < subs->Count(); ++i)
            FCubeFieldFilters->Add(std::make_unique<TtvxCubeFieldFilter>(FUVFilter, this, subs->Items(i)));
}

void TtvxCubeFieldFilter::InsertSubFilter(int AIndex, TtvxCommonField *AField)
{
    // An out-of-range index is clamped, so -1 inserts at the front and a large index appends.
    AIndex = std::clamp(AIndex, 0, FCubeFieldFilters->Count());
    FCubeFieldFilters->Insert(AIndex, std::make_unique<TtvxCubeFieldFilter>(FUVFilter, this, AField));
}

void TtvxCubeFieldFilter::DeleteSubFilter(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCubeFieldFilters->Count())
        return;
    TtvxCubeFieldFilter *sub = FCubeFieldFilters->Items(AIndex);
    // The sub-filter's whole count is taken off the ancestors before it is destroyed. Otherwise
    // the UV filter would go on counting fields that no longer exist.
    if (sub->FCountFilteredFields != 0)
        ChangeCountFilteredFields(-sub->FCountFilteredFields);
    FCubeFieldFilters->Delete(AIndex);
}

// The search is depth-first, this node first, and returns the first filter whose field is AField
// by identity.
TtvxCubeFieldFilter *TtvxCubeFieldFilter::FindFilterOfField(const TtvxCommonField *AField)
{
    if (FField == AField)
        return this;
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        if (TtvxCubeFieldFilter *f = FCubeFieldFilters->Items(i)->FindFilterOfField(AField))
            return f;
    return nullptr;
}

// Appends nodes in pre-order: this node, then each sub-filter's subtree in turn.
void TtvxCubeFieldFilter::CollectArrays(std::vector<TtvxCubeFieldFilter *> &AList)
{
    AList.push_back(this);
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->CollectArrays(AList);
}

void TtvxCubeFieldFilter::ResetAvailable(bool AAll)
{
    FNewFilterArray->ResetAvailable(AAll);
    // With AAll the tracked count is the full value count, and without it the count is 0.
    // MarkAvailable's true results can then raise it.
    FUVAvailableCount = AAll ? UVCount() : 0;
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->ResetAvailable(AAll);
}

void TtvxCubeFieldFilter::SetOnlyAvailableSupport(bool Value)
{
    FNewFilterArray->SetOnlyAvailableSupport(Value);
    // Every node restarts with all values counted as available.
    FUVAvailableCount = UVCount();
    for (int i = 0; i < FCubeFieldFilters->Count(); ++i)
        FCubeFieldFilters->Items(i)->SetOnlyAvailableSupport(Value);
}
