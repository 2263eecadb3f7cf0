/*
 * Keeps, for one master dictionary, a list of attribute dictionaries and, per attribute, a map
 * from each master position to that attribute's entry, so that each master value can carry a date,
 * time, custom or reference attribute. Attributes are created as fields under the master field.
 * Their dictionaries and maps stay in step, one index k in both lists. The master drives the maps
 * through slot inserts, deletes, reorders and resizes. Loading passes fill, sort and index the
 * attribute dictionaries, with separate passes for attributes fed from the master source and for
 * the others, the latter split by their after-all flag.
 */
#include "engine/tvxAttributes.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Clock.h"

#include <algorithm>

namespace {
// Names match when the locale-aware text comparison reports equality, so attribute lookup follows
// whatever that comparison treats as equal.
bool sameName(const QString &A, const QString &B)
{
    return tvxCompareTextLocale(A, B) == 0;
}
} // namespace

TtvxAttributesManager::~TtvxAttributesManager() = default;

size_t TtvxAttributesManager::MapSize() const
{
    // Maps are sized to the master's capacity when that exceeds its count, so later master values
    // fit without growing the map; e.g. Count 10 and Capacity 16 give 16 slots.
    return size_t(std::max(FBaseUniqueValues->Count(), FBaseUniqueValues->Capacity()));
}

int TtvxAttributesManager::FindAttribute(const QString &AAttributeName) const
{
    // Linear search in attribute order; with duplicate names the first one wins, and -1 means no
    // attribute has that name.
    for (int k = 0; k < AttributesCount(); ++k)
        if (sameName(FListUValues[size_t(k)]->AttributeName(), AAttributeName))
            return k;
    return -1;
}

TtvxAttributeUniqueValues *TtvxAttributesManager::GetAttributeByName(const QString &AAttributeName) const
{
    const int k = FindAttribute(AAttributeName);
    return k < 0 ? nullptr : FListUValues[size_t(k)];
}

int TtvxAttributesManager::GetAttributeUVIndex(int AAttributeIndex, int AMasterUVIndex) const
{
    const auto &map = FListUVofPaths[size_t(AAttributeIndex)];
    // Positions outside the map and slots never filled both give -1; AAttributeIndex itself must
    // be a valid attribute index.
    if (AMasterUVIndex < 0 || size_t(AMasterUVIndex) >= map.size() || !map[size_t(AMasterUVIndex)])
        return -1;
    return map[size_t(AMasterUVIndex)]->Index;
}

void TtvxAttributesManager::SetMapEntry(int AAttributeIndex, int AMasterUVIndex, PtvxCommonUV AUValue)
{
    auto &map = FListUVofPaths[size_t(AAttributeIndex)];
    // A position past the end grows the map to at least MapSize, padding with nulls; e.g. size 4,
    // MapSize 8 and position 10 give 11 slots, with slots 4 to 9 null. AMasterUVIndex must not be
    // negative.
    if (size_t(AMasterUVIndex) >= map.size())
        map.resize(std::max(MapSize(), size_t(AMasterUVIndex) + 1), nullptr);
    map[size_t(AMasterUVIndex)] = AUValue;
}

// --- adding and removing ---

TtvxBaseUniqueValues *TtvxAttributesManager::AddSourceAttribute(TtvxSourceField *ASourceField)
{
    // A name already present returns the existing dictionary and adds no field and no map.
    const int existing = FindAttribute(ASourceField->DataField()->CubeFieldName());
    if (existing >= 0)
        return FListUValues[size_t(existing)];
    const int k = AttributesCount();
    // k is the old count, so the new map and the dictionary pushed below both land at index k, the
    // index handed to the new field.
    FListUVofPaths.emplace_back(MapSize(), nullptr);
    auto *master = static_cast<TtvxCommonUVField *>(FBaseUniqueValues->tvField());
    const int index = master->Fields()->AddAttributeField(ASourceField, k, ASourceField->SourceFieldType());
    auto *field = static_cast<TtvxCommonUVField *>(master->Fields()->Items(index));
    // The dictionary belongs to the field; the manager keeps only a pointer to it.
    auto *dict = static_cast<TtvxAttributeUniqueValues *>(field->UniqueValues());
    FListUValues.push_back(dict);
    return dict;
}

TtvxBaseUniqueValues *TtvxAttributesManager::AddStreamAttribute(const TtvxFieldProperties &AFieldProperties,
                                                                 TtvxAttributeType AAttributeType)
{
    const int existing = FindAttribute(AFieldProperties.CubeFieldName);
    if (existing >= 0)
        return FListUValues[size_t(existing)];
    const int k = AttributesCount();
    FListUVofPaths.emplace_back(MapSize(), nullptr);
    auto *master = static_cast<TtvxCommonUVField *>(FBaseUniqueValues->tvField());
    // Unlike AddSourceAttribute, the attribute index is set on the field after it is created.
    const int index = master->Fields()->AddAttributeStreamField(AFieldProperties, AAttributeType);
    auto *field = static_cast<TtvxCommonUVField *>(master->Fields()->Items(index));
    field->SetAttributeIndex(k);
    auto *dict = static_cast<TtvxAttributeUniqueValues *>(field->UniqueValues());
    FListUValues.push_back(dict);
    return dict;
}

void TtvxAttributesManager::LinkAttributeField(TtvxCommonField *AField)
{
    // No duplicate check: an already built field becomes the last attribute, with the next index
    // and an all-null map.
    auto *f = static_cast<TtvxCommonUVField *>(AField);
    f->SetAttributeIndex(AttributesCount());
    FListUVofPaths.emplace_back(MapSize(), nullptr);
    FListUValues.push_back(static_cast<TtvxAttributeUniqueValues *>(f->UniqueValues()));
}

void TtvxAttributesManager::RemoveAttribute(int AAttributeIndex)
{
    // Out-of-range indices are ignored.
    if (AAttributeIndex < 0 || AAttributeIndex >= AttributesCount())
        return;
    TtvxAttributeUniqueValues *dict = FListUValues[size_t(AAttributeIndex)];
    auto *field = static_cast<TtvxCommonUVField *>(dict->tvField());
    // The dictionary is taken from the field before the field is deleted and freed only at the
    // end, so it is still alive while DeleteField runs and both lists have dropped it before it
    // dies.
    std::unique_ptr<TtvxBaseUniqueValues> owned = field->ReleaseUniqueValues();
    FListUVofPaths.erase(FListUVofPaths.begin() + AAttributeIndex);
    FListUValues.erase(FListUValues.begin() + AAttributeIndex);
    static_cast<TtvxCommonUVField *>(FBaseUniqueValues->tvField())->Fields()->DeleteField(field);
    owned.reset();
    // Later attributes move down one place and their fields get the new index; e.g. removing 1 of
    // 4 renumbers the old 2 and 3 as 1 and 2.
    for (int k = AAttributeIndex; k < AttributesCount(); ++k)
        FListUValues[size_t(k)]->tvField()->SetAttributeIndex(k);
}

bool TtvxAttributesManager::ExistsOfType(TtvxAttributeType AType) const
{
    return std::any_of(FListUValues.begin(), FListUValues.end(),
                       [AType](const TtvxAttributeUniqueValues *a) { return a->AttributeType() == AType; });
}

void TtvxAttributesManager::SetExistsOfType(TtvxAttributeType AType, bool Value)
{
    // Nothing happens when the attribute is already present or already absent, so the removal
    // branch below always finds one.
    if (Value == ExistsOfType(AType))
        return;
    auto *master = static_cast<TtvxCommonUVField *>(FBaseUniqueValues->tvField());
    TtvxCube *cube = FBaseUniqueValues->Cube();
    if (Value) {
        TtvxFieldProperties p;
        const bool date = AType == tvxsft_Date;
        // E.g. a master field named Order gets a date attribute named #Date_Order.
        p.CubeFieldName = (date ? QStringLiteral("#Date_") : QStringLiteral("#Time_")) + master->CubeFieldName();
        p.CubeFieldDisplayLabel =
            GetResources()->Get(date ? QStringLiteral("sDateAttributeLabelPrefix") : QStringLiteral("sTimeAttributeLabelPrefix")) +
            master->CubeFieldDisplayLabel();
        p.DataType = date ? tvdt_Date : tvdt_Time;
        // The attribute takes the master's case rule and null caption.
        p.CaseSensitive = !FBaseUniqueValues->IgnoreCase();
        p.NullStr = FBaseUniqueValues->NullCaption();
        if (cube)
            cube->StartChange();
        auto *dict = static_cast<TtvxAttributeUniqueValues *>(AddStreamAttribute(p, AType));
        const int k = AttributesCount() - 1;
        // Every existing master position i is mapped to the entry of master value i while loading,
        // then the dictionary is sorted and indexed once.
        dict->SetLoading(true);
        for (int i = 0; i < FBaseUniqueValues->Count(); ++i)
            ComputeAttributeValue(k, FBaseUniqueValues->GetUValue(i), i);
        dict->Sort(true);
        dict->SetIndex();
        dict->SetLoading(false);
        if (cube)
            cube->EndChange({chc_AddedOneSplit}, master->Index(), master, dict->tvField()->Index());
    } else {
        int k = 0;
        // Only the first attribute of that type is removed.
        while (FListUValues[size_t(k)]->AttributeType() != AType)
            ++k;
        // The field index is read before removal, because RemoveAttribute deletes the field.
        const int split = FListUValues[size_t(k)]->tvField()->Index();
        if (cube) {
            cube->StartChange();
            // Listeners get the deleting alert in its own finished change while the split still
            // exists; a second change then wraps the removal and ends with the deleted alert.
            cube->EndChange({chc_DeletingOneSplit}, master->Index(), master, split);
            cube->StartChange();
        }
        RemoveAttribute(k);
        if (cube)
            cube->EndChange({chc_DeletedOneSplit}, master->Index(), master, split);
    }
}

// --- values ---

bool TtvxAttributesManager::ReadReferenceValue(TtvxReferenceDataField *AField, TtvxDataType ACubeType,
                                               TtvxValueBuffer &ABuffer)
{
    // A missing field gives a null buffer and false.
    if (!AField) {
        ABuffer.SetNull();
        return false;
    }
    TtvxCube *cube = FBaseUniqueValues->Cube();
    const quint32 t0 = GetTickCount();
    // A failed read counts as null.
    if (!AField->GetData(ABuffer))
        ABuffer.SetNull();
    const quint32 t1 = GetTickCount();
    // A non-null value read in the field's own type is converted to the cube type through a
    // Variant.
    if (!ABuffer.IsNull() && AField->DataFieldType() != ACubeType) {
        const Variant v = ProcessorClass(AField->DataFieldType())->PointerAsVariant(ABuffer.Data());
        ProcessorClass(ACubeType)->ToPointer(v, ABuffer);
    }
    if (cube) {
        // Read time and conversion time are added separately to the cube's time statistics.
        cube->TimeStat()->DBGetDataTime += t1 - t0;
        cube->TimeStat()->ConvertTime += GetTickCount() - t1;
    }
    return !ABuffer.IsNull();
}

void TtvxAttributesManager::ComputeAttributeValue(int AAttributeIndex, PtvxCommonUV AUValue, int APosition)
{
    SetMapEntry(AAttributeIndex, APosition, AttributeEntryOf(AAttributeIndex, AUValue));
}

PtvxCommonUV TtvxAttributesManager::AttributeEntryOf(int AAttributeIndex, PtvxCommonUV AUValue)
{
    TtvxAttributeUniqueValues *a = FListUValues[size_t(AAttributeIndex)];
    TtvxValueBuffer buf;
    // A null master value leaves the buffer as constructed, so it maps to the entry AddNewValue
    // gives for that untouched buffer.
    const bool masterNull = AUValue == FBaseUniqueValues->NullValue();
    if (!masterNull) {
        switch (a->AttributeType()) {
        // Reads the data field's current row; AUValue is not consulted, so the field's dataset
        // must stand on the row that belongs to this master value.
        case tvxsft_Reference:
            ReadReferenceValue(a->DataField(), a->DataType(), buf);
            break;
        case tvxsft_Custom: {
            Variant out;
            const Variant mv = FBaseUniqueValues->GetValueAsVariant(AUValue);
            TtvxCube *cube = FBaseUniqueValues->Cube();
            // Without a cube, or when the cube's callback reports false, the buffer stays
            // untouched.
            if (cube && cube->GetCustomAttributeValue(FBaseUniqueValues->tvField()->CubeFieldName(), a->AttributeName(),
                                                      mv, out))
                a->VarValueToPointer(out, buf);
            break;
        }
        case tvxsft_Date:
        case tvxsft_Time:
            // Date and time attributes come from the master value itself, converted by the
            // attribute's own type processor.
            a->DataTypeProcessor()->ToPointer(FBaseUniqueValues->GetValueAsVariant(AUValue), buf);
            break;
        }
    }
    PtvxCommonUV e = nullptr;
    // AddNewValue hands back the attribute's entry for the buffer in e.
    a->AddNewValue(&buf, e);
    return e;
}

void TtvxAttributesManager::AddLoadingValue(PtvxCommonUV AUValue, int APosition)
{
    // Per loaded value, only attributes fed from the master source are computed; the others are
    // left to ComputeAttributeValues or LoadReferenceAttributes.
    for (int k = 0; k < AttributesCount(); ++k)
        if (FListUValues[size_t(k)]->FromMasterSource())
            ComputeAttributeValue(k, AUValue, APosition);
}

void TtvxAttributesManager::InsertSlot(int APosition)
{
    for (auto &map : FListUVofPaths) {
        // A position past the end first pads the map with nulls; e.g. size 3 and position 5 pad to
        // 5, and the insert gives 6 slots with slot 5 null.
        if (size_t(APosition) > map.size())
            map.resize(size_t(APosition), nullptr);
        map.insert(map.begin() + APosition, nullptr);
    }
}

void TtvxAttributesManager::InsertSlots(const std::vector<int> &ANewToOld, int AOldCount)
{
    // Each map is remapped by tvxFollowNewPositions, with null for new positions that have no old
    // one.
    for (auto &map : FListUVofPaths)
        tvxFollowNewPositions(map, ANewToOld, size_t(AOldCount), PtvxCommonUV(nullptr));
}

void TtvxAttributesManager::DeleteSlots(const std::vector<int> &ANewToOld, int AOldCount)
{
    // The same remapping as InsertSlots; what was taken out is expressed only through ANewToOld.
    for (auto &map : FListUVofPaths)
        tvxFollowNewPositions(map, ANewToOld, size_t(AOldCount), PtvxCommonUV(nullptr));
}

void TtvxAttributesManager::NewValueAttributes(PtvxCommonUV AUValue, std::vector<PtvxCommonUV> &AEntries)
{
    // Entries are not stored in the maps here; AEntries is appended to and not cleared, one entry
    // per attribute.
    for (int k = 0; k < AttributesCount(); ++k) {
        TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
        PtvxCommonUV e = nullptr;
        // Non-reference attributes and master-fed reference attributes get their value computed
        // now.
        if (a->AttributeType() != tvxsft_Reference || a->FromMasterSource())
            e = AttributeEntryOf(k, AUValue);
        else // read from a second dataset later; until then the value maps to null, never to nothing
            a->AddNewValue(nullptr, e);
        AEntries.push_back(e);
    }
}

void TtvxAttributesManager::ComputeAttributeValues(PtvxCommonUV AUValue, int APosition, bool AAfterAll,
                                                   bool AOnlyNotSaved)
{
    for (int k = 0; k < AttributesCount(); ++k) {
        TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
        // Reference attributes are skipped entirely, and only attributes whose after-all flag
        // equals AAfterAll are computed.
        if (a->AttributeType() == tvxsft_Reference || a->CalculateAfterAll() != AAfterAll)
            continue;
        if (AOnlyNotSaved && a->tvField()->Saved())
            continue;
        ComputeAttributeValue(k, AUValue, APosition);
    }
}

void TtvxAttributesManager::DeleteSlot(int APosition)
{
    // Positions past a map's end leave that map unchanged, since maps may be shorter than the
    // master.
    for (auto &map : FListUVofPaths)
        if (size_t(APosition) < map.size())
            map.erase(map.begin() + APosition);
}

void TtvxAttributesManager::ResizeMaps(bool AClear, bool AOnlyNotSaved)
{
    // MapSize is never below Count, so each treated map ends up exactly MapSize long, cut or
    // padded with nulls.
    const size_t size = MapSize();
    const size_t count = size_t(FBaseUniqueValues->Count());
    for (int k = 0; k < AttributesCount(); ++k) {
        TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
        if (AOnlyNotSaved && a->tvField()->Saved())
            continue;
        auto &map = FListUVofPaths[size_t(k)];
        map.resize(std::max(size, count), nullptr);
        // Clearing nulls only the first Count slots; master-fed reference attributes keep their
        // entries unless AOnlyNotSaved is set.
        if (AClear && count > 0 &&
            (AOnlyNotSaved || a->AttributeType() != tvxsft_Reference || !a->FromMasterSource()))
            std::fill_n(map.begin(), count, nullptr);
    }
}

void TtvxAttributesManager::RecapacityAttributes(bool AOnlyNotSaved)
{
    const size_t count = size_t(FBaseUniqueValues->Count());
    for (int k = 0; k < AttributesCount(); ++k) {
        TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
        if (AOnlyNotSaved && a->tvField()->Saved())
            continue;
        a->Recapacity();
        // Maps are cut or padded to exactly the master's Count, dropping any capacity slack.
        FListUVofPaths[size_t(k)].resize(count, nullptr);
    }
}

void TtvxAttributesManager::Reorder(const std::vector<int> &AOrder, bool AOnlyMasterFilled)
{
    for (int k = 0; k < AttributesCount(); ++k) {
        if (AOnlyMasterFilled && !FListUValues[size_t(k)]->FromMasterSource())
            continue;
        auto &map = FListUVofPaths[size_t(k)];
        // The new map keeps the old size with m[i] = old[AOrder[i]]; positions that are not listed
        // or out of range stay null. E.g. [a,b,c] with AOrder {2,0} becomes [c,a,null].
        std::vector<PtvxCommonUV> m(map.size(), nullptr);
        for (size_t i = 0; i < AOrder.size(); ++i)
            if (size_t(AOrder[i]) < map.size())
                m[i] = map[size_t(AOrder[i])];
        map.swap(m);
    }
}

bool TtvxAttributesManager::Selected(int AAttributeIndex, bool AAfterAll, bool AOnlyNotSaved) const
{
    TtvxAttributeUniqueValues *a = FListUValues[size_t(AAttributeIndex)];
    // Picks attributes not fed from the master source whose after-all flag equals AAfterAll,
    // leaving out saved fields when AOnlyNotSaved is set.
    return !a->FromMasterSource() && a->CalculateAfterAll() == AAfterAll && !(AOnlyNotSaved && a->tvField()->Saved());
}

void TtvxAttributesManager::SetLoadingAttributes(bool Value, bool AAfterAll, bool AOnlyNotSaved)
{
    for (int k = 0; k < AttributesCount(); ++k)
        if (Selected(k, AAfterAll, AOnlyNotSaved))
            FListUValues[size_t(k)]->SetLoading(Value);
}

void TtvxAttributesManager::SortAttributes(bool AFirstStep, bool AAfterAll, bool AOnlyNotSaved)
{
    for (int k = 0; k < AttributesCount(); ++k)
        if (Selected(k, AAfterAll, AOnlyNotSaved)) {
            TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
            // The first step sorts only attributes still loading; SetIndex runs only in the later
            // step and only when Sort reports true.
            if (AFirstStep && !a->Loading())
                continue;
            if (a->Sort(AFirstStep) && !AFirstStep)
                a->SetIndex();
        }
}

void TtvxAttributesManager::SetIndexAttributes(bool AAfterAll, bool AOnlyNotSaved)
{
    for (int k = 0; k < AttributesCount(); ++k)
        if (Selected(k, AAfterAll, AOnlyNotSaved))
            FListUValues[size_t(k)]->SetIndex();
}

void TtvxAttributesManager::SortMasterFilled()
{
    // The master-fed counterpart of the first sort step: only attributes still loading are sorted.
    for (auto *a : FListUValues)
        if (a->FromMasterSource() && a->Loading())
            a->Sort(true);
}

void TtvxAttributesManager::SetIndexMasterFilled()
{
    for (auto *a : FListUValues)
        if (a->FromMasterSource())
            a->SetIndex();
}

void TtvxAttributesManager::ClearGroups()
{
    for (auto *a : FListUValues)
        a->ClearGroups();
}

void TtvxAttributesManager::FillNullMaps(int AAttributeIndex)
{
    TtvxAttributeUniqueValues *a = FListUValues[size_t(AAttributeIndex)];
    auto &map = FListUVofPaths[size_t(AAttributeIndex)];
    // Each master position without an entry, past the map's end or null, gets the attribute's null
    // entry, so afterwards positions 0 to Count-1 are all mapped.
    for (int i = 0; i < FBaseUniqueValues->Count(); ++i)
        if (size_t(i) >= map.size() || !map[size_t(i)]) {
            PtvxCommonUV e = nullptr;
            a->AddNewValue(nullptr, e);
            SetMapEntry(AAttributeIndex, i, e);
        }
}

void TtvxAttributesManager::LoadReferenceAttributes(bool AFillNulls)
{
    // Reference attributes read from second datasets, grouped by dataset in attribute order.
    std::vector<std::pair<TtvxDataSet *, std::vector<int>>> groups;
    for (int k = 0; k < AttributesCount(); ++k) {
        TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
        if (a->AttributeType() != tvxsft_Reference || a->FromMasterSource() || !a->DataField())
            continue;
        TtvxDataSet *ds = a->DataField()->DataSet();
        // The linear search keeps groups in first-seen order; a null dataset forms a group too.
        auto it = std::find_if(groups.begin(), groups.end(), [ds](const auto &g) { return g.first == ds; });
        if (it == groups.end())
            groups.push_back({ds, {k}});
        else
            it->second.push_back(k);
    }
    TtvxCube *cube = FBaseUniqueValues->Cube();
    const TtvxDataType masterType = FBaseUniqueValues->DataType();
    for (auto &[ds, members] : groups) {
        // Inactive or missing datasets are not read, but their members are still null-filled below
        // when AFillNulls is set.
        if (ds && ds->Active()) {
            // The whole group is keyed by the first member's ID field.
            TtvxReferenceDataField *keyField = FListUValues[size_t(members[0])]->IDDataField();
            ds->First();
            if (cube)
                cube->InternalOnProgressStart(tvxpFetchingData);
            int row = 0;
            TtvxValueBuffer key, value;
            while (!ds->Eof()) {
                if (cube)
                    cube->InternalOnProgress(tvxpFetchingData, row++);
                // The key is converted to the master's type so that FindUValue compares values of
                // the same type.
                ReadReferenceValue(keyField, masterType, key);
                PtvxCommonUV master = nullptr;
                int pos = 0;
                // A null key is looked up as nullptr; found is false when no master value matches.
                const bool found = FBaseUniqueValues->FindUValue(key.IsNull() ? nullptr : key.Data(), master, pos);
                for (int k : members) {
                    TtvxAttributeUniqueValues *a = FListUValues[size_t(k)];
                    // Rows without a master match are still added to attributes that load all
                    // values, but they are never mapped.
                    if (!found && !a->LoadAllValues())
                        continue;
                    ReadReferenceValue(a->DataField(), a->DataType(), value);
                    PtvxCommonUV e = nullptr;
                    a->AddNewValue(&value, e);
                    // The master entry's Index serves as the map position.
                    if (found)
                        SetMapEntry(k, master->Index, e);
                }
                ds->Next();
            }
            if (cube)
                cube->InternalOnProgressStop(tvxpFetchingData);
        }
        if (AFillNulls)
            for (int k : members)
                FillNullMaps(k);
    }
}

// --- groups XML ---

void TtvxAttributesManager::SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const
{
    // Without attributes nothing is added.
    if (FListUValues.empty())
        return;
    TtvxXMLItem *attrs = AItem->Add(QStringLiteral("Attributes"));
    for (auto *a : FListUValues)
        a->SaveGroupsToXML(attrs, AOnlyForNotSavedFields);
    // An Attributes item that no attribute wrote to is deleted again, so no empty node remains.
    if (attrs->Count() == 0)
        delete attrs;
}

void TtvxAttributesManager::LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending)
{
    // Each child is matched to an attribute by its name property; children with unknown names are
    // ignored.
    for (int i = 0; i < AItem->Count(); ++i)
        if (TtvxAttributeUniqueValues *a = GetAttributeByName(AItem->Items(i)->GetProp(QStringLiteral("name"))))
            a->LoadGroupsFromXML(AItem->Items(i), AAppending);
}
