#pragma once

#include "slice/tvxSliceField.h"
#include "slice/tvxSliceSource.h"

class TtvxCube;
class TtvxCommonField;
class TtvxCubeFieldFilter;
class TtvxFilterManager;

// A slice field standing on a cube field, its value filter inside the slice's filter manager.
class TtvxCommonSliceCubeField : public TtvxSliceField {
public:
    TtvxCommonSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);

    QString FieldName() const override;
    int UVCount() const override;
    QString GetUVCaption(int AUVIndex) const override;
    Variant GetUVValue(int AUVIndex) const override;
    bool CanGroup() const override;
    bool HasGroups() const override;
    int GroupCount() const override;
    QString GetGroupCaption(int AGroupIndex) const override;
    int GetGroupUVCount(int AGroupIndex) const override;
    int GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const override;
    int NonGroupUVCount() const override;
    int GetNonGroupUVIndexByOrder(int AOrder) const override;
    int GetGroupIndexOfUV(int AUVIndex) const override;
    bool GetUVFilterOf(int AUVIndex) const override;
    void SetUVFilterOf(int AUVIndex, bool Value) override;
    bool GetUVAvailable(int AUVIndex) const override;
    int GetUVIndexFromRec(int ARecIndex) const override;
    Variant GetUVValueFromRec(int ARecIndex) const override;
    QString GetUVCaptionFromRec(int ARecIndex) const override;
    int GetUVIndexAndVariantFromRec(int ARecIndex, Variant &AVariantValue) const override;
    void FillUVIndexes(int ACount, qint32 *AOut) const override;
    bool FillUVDoubles(int ACount, double *AOut, int &ANullIndex) const override;
    void SetCanGroup(bool Value) override;
    void SetGroupCaption(int AGroupIndex, const QString &Value) override;
    int GetGroupIndexByOrder(int AOrder) const override;
    QString GetUVCaptionInGroup(int AGroupIndex, int AOrder) const override;
    QString GetUVCaptionInNonGroups(int AOrder) const override;
    TtvxCommonGroupManager *GroupManager() const override;
    TtvxFormat *DisplayFormat() const override;
    void SetDisplayFormat(const TtvxFormat *Value) override;
    TtvxDataType DataType() const override;

    bool UVFilterActive() const override;
    TtvxUVFilterType UVFilterType() const override;
    void SetUVFilterType(TtvxUVFilterType Value) override;
    int UVSingleIndex() const override;
    void SetUVSingleIndex(int Value) override;
    void SetUVGroupSingleIndex(int AGroupIndex) override;
    bool GetUVFilterOfValue(const Variant &AVarValue) const override;
    void SetUVFilterOfValue(const Variant &AVarValue, bool Value) override;
    TCheckBoxState GetUVFilterStateOfGroup(int AGroupIndex) const override;
    void SetUVFilterStateOfGroup(int AGroupIndex, TCheckBoxState Value) override;
    int UVAvailableCount() const override;
    void SetAllFilter() override;
    void InverseFilter() override;
    void SetNoneFilter() override;
    void SetRangeFilter(const TtvxRanges &ARanges) override;
    void BeginUpdateFieldFilter() override;
    bool EndUpdateFieldFilter() override;
    void RollBackFieldFilter() override;
    TObject *CubeField() const override;
    TObject *MasterCubeField() const override;

    TtvxCommonField *CommonCubeField() const { return FCubeField; }
    TtvxCubeFieldFilter *CubeFieldFilter() const { return FCubeFieldFilter; }

protected:
    // The members of a group pass, inside one change of the filter manager.
    void SetGroupMembersFilter(int AGroupIndex, bool Value);

    TtvxCommonField *FCubeField;             // not owned
    TtvxCubeFieldFilter *FCubeFieldFilter;   // not owned; nullptr without a filter manager
};

// Values from the field's own dictionary (stored, calculated and attribute fields).
class TtvxCommonUVSliceCubeField : public TtvxCommonSliceCubeField {
public:
    using TtvxCommonSliceCubeField::TtvxCommonSliceCubeField;
    TtvxBaseUniqueValues *UniqueValues() const override;
    TtvxSplitManager *SplitManager() const override;
};

class TtvxSliceAttributeCubeField : public TtvxCommonUVSliceCubeField {
public:
    TtvxSliceAttributeCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);
    // The position of the attribute among those of its master's dictionary; -1 when absent.
    qint32 AttributeIndex() const { return FAttributeIndex; }
    QString AttributeName() const { return FAttributeName; }

private:
    qint32 FAttributeIndex = -1;
    QString FAttributeName;
};

// A date or time part: values from a fixed path dictionary.
class TtvxSliceStdSplitCubeField : public TtvxCommonSliceCubeField {
public:
    using TtvxCommonSliceCubeField::TtvxCommonSliceCubeField;
};
class TtvxSliceDateSplitCubeField : public TtvxSliceStdSplitCubeField {
public:
    TtvxSliceDateSplitCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);
    TtvxDateType DateType() const { return FDateType; }

private:
    TtvxDateType FDateType;
};
class TtvxSliceTimeSplitCubeField : public TtvxSliceStdSplitCubeField {
public:
    TtvxSliceTimeSplitCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);
    TtvxTimeType TimeType() const { return FTimeType; }

private:
    TtvxTimeType FTimeType;
};

// The slice field of a cube field, by the cube field's class.
std::unique_ptr<TtvxSliceField> CreateSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);
// Adds the slice field of a cube field and, depth first, those of its derived fields;
// returns the count before the call.
int AddCubeField(TtvxSliceFields *AFields, TtvxCommonField *ACubeField);

// A cube seen through a filter manager.
class TtvxSliceCubeSource : public TtvxSliceSource {
public:
    explicit TtvxSliceCubeSource(TtvxSlice *ASlice) : FSlice(ASlice) {}
    bool Active() const override;
    int RecordCount() const override;
    int GoodRecordCount() const override;
    int GetGoodIndex(int ARecIndex) const override;
    int GetAbsoluteIndex(int AGoodIndex) const override;
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override;
    TObject *SplitField(TObject *AMasterField, int ASplitIndex) const override;
    void AddSliceField(TtvxSliceFields *AFields, TObject *AField) override;

private:
    TtvxSlice *FSlice; // not owned
};
