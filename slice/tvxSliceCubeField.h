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
    void FillUVIndexes(int ACount, qint32 *AOut) const override;
    TObject *CubeField() const override;
    TObject *MasterCubeField() const override;

    TtvxCommonField *CommonCubeField() const { return FCubeField; }
    TtvxCubeFieldFilter *CubeFieldFilter() const { return FCubeFieldFilter; }

protected:
    TtvxCommonField *FCubeField;             // not owned
    TtvxCubeFieldFilter *FCubeFieldFilter;   // not owned; nullptr without a filter manager
};

// Values from the field's own dictionary (stored, calculated and attribute fields).
class TtvxCommonUVSliceCubeField : public TtvxCommonSliceCubeField {
public:
    using TtvxCommonSliceCubeField::TtvxCommonSliceCubeField;
};

class TtvxSliceAttributeCubeField : public TtvxCommonUVSliceCubeField {
public:
    using TtvxCommonUVSliceCubeField::TtvxCommonUVSliceCubeField;
};

// A date or time part: values from a fixed path dictionary.
class TtvxSliceStdSplitCubeField : public TtvxCommonSliceCubeField {
public:
    using TtvxCommonSliceCubeField::TtvxCommonSliceCubeField;
};
class TtvxSliceDateSplitCubeField : public TtvxSliceStdSplitCubeField {
public:
    using TtvxSliceStdSplitCubeField::TtvxSliceStdSplitCubeField;
};
class TtvxSliceTimeSplitCubeField : public TtvxSliceStdSplitCubeField {
public:
    using TtvxSliceStdSplitCubeField::TtvxSliceStdSplitCubeField;
};

// The slice field of a cube field, by the cube field's class.
TtvxSliceField *CreateSliceCubeField(TtvxSlice *ASlice, TtvxCommonField *ACubeField);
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

private:
    TtvxSlice *FSlice; // not owned
};
