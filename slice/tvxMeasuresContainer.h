#pragma once

#include "slice/tvxFieldsContainer.h"

#include "platform/rtl/Variant.h"

#include <memory>

class TtvxAxisContainer;

// A measure: a slice field with its aggregate.
class TtvxMeasureField : public TtvxCommonFieldOfRegion {
public:
    TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField, const QString &AName,
                     const QString &ACaption, TtvxAgrFunc AAgrFunc);

    TtvxSliceField *SliceField() const { return FSliceField; }
    TtvxAgrFunc AgrFunc() const { return FAgrFunc; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TtvxTotalPosition DefaultTotalPosition() const { return FDefaultTotalPosition; }

private:
    TtvxSliceField *FSliceField; // not owned; nullptr for a script aggregate
    TtvxAgrFunc FAgrFunc;
    bool FVisible = true;
    TtvxTotalPosition FDefaultTotalPosition = tvtp_Before;
};

// The measures region: the measure list and where the measures pseudo-field
// stands. The cell store arrives with the cell computation; until then no cell exists.
class TtvxMeasuresContainer : public TtvxSliceContainer {
public:
    explicit TtvxMeasuresContainer(TtvxSlice *ASlice);
    ~TtvxMeasuresContainer() override;

    TtvxCommonFieldsOfRegion *MeasureFields() const { return FMeasureFields.get(); }
    int Count() const { return FMeasureFields->Count(); }
    TtvxMeasureField *GetMeasure(int AIndex) const
    {
        return static_cast<TtvxMeasureField *>(FMeasureFields->GetItem(AIndex));
    }
    int VisibleCount() const;
    int GetVisibleIndex(int AIndex) const;
    TtvxMeasureField *GetVisibleMeasures(int AVisibleIndex) const;
    int AddMeasure(TtvxSliceField *ASliceField, const QString &AName, TtvxAgrFunc AAgrFunc,
                   const QString &ACaption = {});
    void DeleteMeasure(int AIndex);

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

    QString Caption() const { return FCaption; }
    bool BaseAxisIsX() const { return FBaseAxisIsX; }
    void InvertBaseAxis() { FBaseAxisIsX = !FBaseAxisIsX; }
    bool IsCleared() const { return FIsCleared; }
    int SaveCountMeasures() const { return FSaveCountMeasures; }
    void ClearCells();
    void BuildCells();
    // The stored cell of (base level, second level, measure, second index, base index); false when
    // no cell is stored there, which differs from a cell holding Null.
    virtual bool GetCell(int ABaseLevel, int ASecondLevel, int AMeasure, int ASecondIndex, int ABaseIndex,
                         Variant &AValue) const;

private:
    std::unique_ptr<TtvxCommonFieldsOfRegion> FMeasureFields;
    TtvxFieldsContainer *FContainer = nullptr; // holds the measures pseudo-field; not owned
    qint16 FPosition = 0;
    QString FCaption;
    bool FBaseAxisIsX = true;
    bool FIsCleared = true;
    int FSaveCountMeasures = 0;
};
