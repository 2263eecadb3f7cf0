#pragma once

#include "engine/tvxDataSource.h"
#include "engine/tvxUniqueValue.h"

#include <vector>

class TtvxXMLItem;

// The attributes of one master dictionary: per attribute its dictionary and a
// map from each master entry (by position) to one attribute entry.
class TtvxAttributesManager : public TObject {
public:
    explicit TtvxAttributesManager(TtvxBaseUniqueValues *AUniqueValues) : FBaseUniqueValues(AUniqueValues) {}
    ~TtvxAttributesManager() override;

    int AttributesCount() const { return int(FListUValues.size()); }
    TtvxBaseUniqueValues *BaseUniqueValues() const { return FBaseUniqueValues; }
    int FindAttribute(const QString &AAttributeName) const;
    TtvxAttributeUniqueValues *GetAttribute(int AAttributeIndex) const { return FListUValues[size_t(AAttributeIndex)]; }
    TtvxAttributeUniqueValues *GetAttributeByName(const QString &AAttributeName) const;
    int GetAttributeUVIndex(int AAttributeIndex, int AMasterUVIndex) const;
    PtvxCommonUV MapEntry(int AAttributeIndex, int AMasterUVIndex) const
    {
        return FListUVofPaths[size_t(AAttributeIndex)][size_t(AMasterUVIndex)];
    }
    void SetMapEntry(int AAttributeIndex, int AMasterUVIndex, PtvxCommonUV AUValue);

    TtvxBaseUniqueValues *AddSourceAttribute(TtvxSourceField *ASourceField);
    TtvxBaseUniqueValues *AddStreamAttribute(const TtvxFieldProperties &AFieldProperties, TtvxAttributeType AAttributeType);
    void LinkAttributeField(TtvxCommonField *AField);
    void RemoveAttribute(int AAttributeIndex);

    bool ExistsDateAttribute() const { return ExistsOfType(tvxsft_Date); }
    void SetExistsDateAttribute(bool Value) { SetExistsOfType(tvxsft_Date, Value); }
    bool ExistsTimeAttribute() const { return ExistsOfType(tvxsft_Time); }
    void SetExistsTimeAttribute(bool Value) { SetExistsOfType(tvxsft_Time, Value); }

    // --- passes driven by the master ---
    void AddLoadingValue(PtvxCommonUV AUValue, int APosition);
    void InsertSlot(int APosition);
    // InsertSlot for the master values that came in at once, DeleteSlot for
    // those taken out at once (see tvxFollowNewPositions).
    void InsertSlots(const std::vector<int> &ANewToOld, int AOldCount);
    void DeleteSlots(const std::vector<int> &ANewToOld, int AOldCount);
    // The entries a value new to the master maps to, one per attribute in
    // attribute order, added to AEntries (the attribute values are added now).
    void NewValueAttributes(PtvxCommonUV AUValue, std::vector<PtvxCommonUV> &AEntries);
    void DeleteSlot(int APosition);
    void ResizeMaps(bool AClear, bool AOnlyNotSaved);
    void RecapacityAttributes(bool AOnlyNotSaved);
    void Reorder(const std::vector<int> &AOrder, bool AOnlyMasterFilled);
    void SetLoadingAttributes(bool Value, bool AAfterAll, bool AOnlyNotSaved);
    void SortAttributes(bool AFirstStep, bool AAfterAll, bool AOnlyNotSaved);
    void SetIndexAttributes(bool AAfterAll, bool AOnlyNotSaved);
    void SortMasterFilled();
    void SetIndexMasterFilled();
    void ClearGroups();
    // The value of one attribute for one master entry (custom, date, time kinds).
    void ComputeAttributeValue(int AAttributeIndex, PtvxCommonUV AUValue, int APosition);
    // The attribute's entry of that value (added to the attribute's values when new).
    PtvxCommonUV AttributeEntryOf(int AAttributeIndex, PtvxCommonUV AUValue);
    void ComputeAttributeValues(PtvxCommonUV AUValue, int APosition, bool AAfterAll, bool AOnlyNotSaved);
    // Reads every second dataset of reference attributes; AFillNulls maps what stayed unmapped to null.
    void LoadReferenceAttributes(bool AFillNulls);
    void FillNullMaps(int AAttributeIndex);
    bool Selected(int AAttributeIndex, bool AAfterAll, bool AOnlyNotSaved) const;

    void SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields) const;
    void LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending);

private:
    bool ExistsOfType(TtvxAttributeType AType) const;
    void SetExistsOfType(TtvxAttributeType AType, bool Value);
    bool ReadReferenceValue(TtvxReferenceDataField *AField, TtvxDataType ACubeType, TtvxValueBuffer &ABuffer);
    size_t MapSize() const;

    TtvxBaseUniqueValues *FBaseUniqueValues;                 // not owned
    std::vector<std::vector<PtvxCommonUV>> FListUVofPaths;    // one map per attribute
    std::vector<TtvxAttributeUniqueValues *> FListUValues;    // owned by the attribute fields
};
