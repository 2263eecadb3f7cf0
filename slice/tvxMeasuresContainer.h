#pragma once

#include "slice/tvxFieldsContainer.h"
#include "slice/tvxMeasureCells.h"
#include "slice/tvxMeasureField.h"

#include "platform/rtl/Variant.h"

#include <QStringList>

#include <functional>
#include <memory>

class TtvxAxisContainer;
class TtvxSliceScript;

// The measures region: the measure list, where the measures pseudo-field
// stands (the page or one axis), the measures header, and the computed cells.
class TtvxMeasuresContainer : public TtvxSliceContainer {
public:
    explicit TtvxMeasuresContainer(TtvxSlice *ASlice);
    ~TtvxMeasuresContainer() override;

    // --- measure list ---
    TtvxCommonFieldsOfRegion *MeasureFields() const { return FMeasureFields.get(); }
    int Count() const { return FMeasureFields->Count(); }
    TtvxMeasureField *GetMeasure(int AIndex) const
    {
        return static_cast<TtvxMeasureField *>(FMeasureFields->GetItem(AIndex));
    }
    TtvxMeasureField *Measures(int AIndex) const { return GetMeasure(AIndex); }
    // Counted on each call, so it cannot drift from the measures' own flags.
    int VisibleCount() const;
    int GetVisibleIndex(int AIndex) const;
    // nullptr past the last visible measure.
    TtvxMeasureField *GetVisibleMeasures(int AVisibleIndex) const;
    int AddMeasure(TtvxSliceField *ASliceField, const QString &AName, TtvxAgrFunc AAgrFunc,
                   const QString &ACaption = {});
    int AddMeasure(TtvxMeasureField *AField);
    void InsertMeasure(TtvxSliceField *ASliceField, const QString &AName, const QString &ACaption,
                       TtvxAgrFunc AAgrFunc, qint16 AIndex);
    void InsertMeasure(TtvxMeasureField *AField, qint16 AIndex);
    // Nothing for an index out of range.
    void DeleteMeasure(int AIndex);
    void DeleteMeasures();
    // False (and no change) for an index out of range or equal indexes.
    bool MoveMeasure(qint16 AFromIndex, qint16 AToIndex);
    void SetAllVisible();
    void SetNoneVisible();
    void InverseVisible();

    // --- the measures pseudo-field ---
    // The page or axis container holding the measures pseudo-field, and its position there.
    TtvxFieldsContainer *Container() const { return FContainer; }
    qint16 Position() const { return FPosition; }
    bool InAxis() const { return FContainer && FContainer->Region() != rf_Page; }
    // Moves the pseudo-field into another container (at its current position).
    void MoveToContainer(TtvxFieldsContainer *AContainer);
    void SetPosition(qint16 Value);
    // Written directly by the region operations: no change kind of its own.
    void StorePosition(qint16 Value) { FPosition = Value; }
    void StoreContainer(TtvxFieldsContainer *Value) { FContainer = Value; }

    // --- the measures header ---
    // The measures' captions stand in the region that holds the measures.
    TtvxRegionOfField CaptionRegion() const override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    qint16 CaptionWidth() const;
    void SetCaptionWidth(qint16 Value);
    qint16 Width() const { return FWidth; }
    void SetWidth(qint16 Value);
    qint16 Height() const { return FHeight; }
    void SetHeight(qint16 Value);
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value) { FCollapsed = Value; }

    // --- cells ---
    bool BaseAxisIsX() const { return FBaseAxisIsX; }
    void InvertBaseAxis() { FBaseAxisIsX = !FBaseAxisIsX; }
    TtvxAxisContainer *BaseContainer() const;
    TtvxAxisContainer *SecondContainer() const;
    bool IsCleared() const { return FIsCleared; }
    int SaveCountMeasures() const { return FSaveCountMeasures; }
    void ClearCells();
    // ClearCells, and the memory the cell store keeps for its next build given back.
    void ReleaseCellStorage();
    void BuildCells();
    // Forgets one measure's cells; the other measures' cells stay readable at their new indexes.
    void FreeMeasureCells(int AMeasureIndex);
    const TtvxMeasureCells &Cells() const { return *FCells; }
    // A measure's values as the next build reads them, made now or kept from the last build:
    // per good record its dictionary index, per index the double and its kind. nullptr for a
    // measure without a field, or without an active source.
    const TtvxCellMeasure *MeasureValues(int AMeasure);
    // The slice's script, made on first use; its handlers run inside BuildCells.
    TtvxSliceScript *SliceScript();
    // The stored cell of (base level, second level, measure, second index, base index); false when
    // no cell is stored there, which differs from a cell holding Null.
    virtual bool GetCell(int ABaseLevel, int ASecondLevel, int AMeasure, int ASecondIndex, int ABaseIndex,
                         Variant &AValue) const;
    int GetDetailRecordsCount(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                              qint32 AIndexInSecondLevel) const
    {
        return FCells->GetDetailRecordsCount(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel);
    }
    int GetDetailRecords(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                         int ARecIndex) const
    {
        return FCells->GetDetailRecords(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, ARecIndex);
    }

    // The display texts of a block of data cells: one line per row, each ending in CR LF, its cells
    // written as tvxPlainTextCells.h writes them (a text with a tab or a line break in quotes).
    QString GetAsPlainText(int AStartRow, int AStopRow, int AStartCol, int AStopCol) const;
    // The display texts of row ARow's cells AStartCol .. AStopCol, as they stand.
    QStringList GetRowCaptions(int ARow, int AStartCol, int AStopCol) const;

private:
    void CheckInsertIndex(int AIndex) const;
    // The axis holding the measures; nullptr when they stand on the page.
    TtvxAxisContainer *Axis() const;
    void FollowSortKeys(const std::function<int(int AMeasure)> &AMap);
    void PlaceChanged(TtvxFieldsContainer *AContainer, TtvxChangesInSlice &AChanges) const;
    bool FillAbsOfGood(int AGood);
    void PrepareMeasureValues(int AMeasure, int AGood, bool AAllGood);

    std::unique_ptr<TtvxCommonFieldsOfRegion> FMeasureFields;
    TtvxFieldsContainer *FContainer = nullptr; // holds the measures pseudo-field; not owned
    qint16 FPosition = 0;
    QString FCaption;
    qint16 FCaptionWidth = 0, FWidth = 0, FHeight = 0; // 0: the slice's default
    bool FCollapsed = false;
    bool FBaseAxisIsX = true;
    bool FIsCleared = true;
    int FSaveCountMeasures = 0;
    // Per measure, the values read for every record of the source: the build input holds them
    // while every record is good, and keeps them while their field, its value count and the record
    // count stay. A build on fewer good records takes its record values from them (set aside
    // meanwhile), and keeps that subset while the good records stay the same.
    struct TValueTableKey {
        quint64 Field = 0;
        int Values = -1, Records = -1;
        bool operator==(const TValueTableKey &) const = default;
    };
    struct TRecordValues {
        TValueTableKey Key;
        quint64 AllSerial = 0;         // ValuesSerial of the input with every record's values
        bool InputHoldsAll = true;     // else it holds a subset, and Aside every record's values
        std::vector<qint32> Aside;     // the list the input does not hold at the moment
        quint64 SubsetSerial = 0;      // ValuesSerial of the subset last taken (0: none)
        quint64 SubsetOfGood = 0;      // FAbsOfGoodSerial of the good records it was taken for
    };
    void ReadRecordValues(const TtvxSliceField &AField, const TValueTableKey &AKey, TRecordValues &AValues,
                          TtvxCellMeasure &AInput);
    std::vector<TRecordValues> FRecordValues;
    quint64 FValuesSerial = 0;
    // The build input's record numbers are 0, 1, 2, ... (every record good at the last build).
    bool FAbsOfGoodIdentity = false;
    // Names the contents of the build input's record numbers: it moves on whenever they change.
    quint64 FAbsOfGoodSerial = 0;
    std::unique_ptr<TtvxMeasureCells> FCells;
    std::unique_ptr<TtvxSliceScript> FSliceScript; // the slice's script and its part of the computation
};
