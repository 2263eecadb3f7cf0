#pragma once

#include "slice/tvxRegionFields.h"

#include <memory>

class TtvxSlice;

// A region of the slice.
class TtvxSliceContainer : public TObject {
public:
    TtvxSliceContainer(TtvxSlice *ASlice, TtvxRegionOfField ARegion) : FSlice(ASlice), FRegion(ARegion) {}

    TtvxSlice *Slice() const { return FSlice; }
    TtvxRegionOfField Region() const { return FRegion; }
    void SetRegion(TtvxRegionOfField Value) { FRegion = Value; } // Transpose swaps the axes
    TAlignment Alignment() const { return FAlignment; }
    // Repaints the captions of the region (CaptionRegion).
    void SetAlignment(TAlignment Value);
    virtual TtvxRegionOfField CaptionRegion() const { return FRegion; }
    // The region's element of a layout (tvxSliceLayoutXml.cpp), named after the region.
    virtual void SaveToXML(TtvxXMLItem *AItem) const;
    virtual void LoadFromXML(TtvxXMLItem *AItem);

protected:
    TtvxSlice *FSlice; // the owner
    TtvxRegionOfField FRegion;
    TAlignment FAlignment = taLeftJustify; // of the region's caption items
};

// The page or an axis: a container of placed fields, with the measures
// pseudo-field standing among them when it sits here.
class TtvxFieldsContainer : public TtvxSliceContainer {
public:
    TtvxFieldsContainer(TtvxSlice *ASlice, TtvxRegionOfField ARegion);
    ~TtvxFieldsContainer() override;

    TtvxAxisFields *Fields() const { return FFields.get(); }
    virtual qint16 MeasuresLevel() const = 0;
    virtual qint16 MeasuresLevelVisibleIndex() const = 0;
    // -1 when the measures pseudo-field is elsewhere; otherwise its field index, the field count for a
    // stored -1 or a position past the last field.
    virtual qint16 MeasuresPosition() const;
    virtual qint16 LevelCount() const { return FFields->Count(); }
    bool HoldsMeasures() const;

    int AddMeasuresField() { return InsertMeasuresField(FFields->Count()); }
    int InsertMeasuresField(qint16 AIndex);
    void DeleteMeasuresField();
    void InsertFieldAtPos(TtvxSliceField *ASliceField, qint16 ALevel, const QString &AName = {},
                          const QString &ACaption = {});
    int InsertMeasuresFieldAtPos(qint16 ALevel);
    void InsertField(TtvxSliceField *ASliceField, qint16 AIndex, const QString &AName, const QString &ACaption,
                     bool AFieldBeforeMeasures);
    void RemoveSliceField(TtvxSliceField *ASliceField);
    void DeleteField(qint16 AIndex);
    // A drop level as a field index, and whether the field goes in front of the measures.
    qint16 LevelToFieldIndex(qint16 ALevel, bool &AFieldBeforeMeasures) const;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

protected:
    std::unique_ptr<TtvxAxisFields> FFields;
};

// The filter page.
class TtvxPageContainer : public TtvxFieldsContainer {
public:
    explicit TtvxPageContainer(TtvxSlice *ASlice) : TtvxFieldsContainer(ASlice, rf_Page) {}

    int AddFilterField(TtvxSliceField *ASliceField, const QString &AName = {}, const QString &ACaption = {});
    void InsertFilterField(TtvxSliceField *ASliceField, qint16 AIndex, const QString &AName = {},
                           const QString &ACaption = {});
    void DeleteFilterField(qint16 AIndex) { DeleteField(AIndex); }
    qint16 MeasuresLevel() const override;
    qint16 MeasuresLevelVisibleIndex() const override { return MeasuresLevel(); }
};
