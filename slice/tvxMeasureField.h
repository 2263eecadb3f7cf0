#pragma once

#include "slice/tvxRegionFields.h"

#include "engine/tvxDefaultSettings.h"

#include <memory>

class TtvxCellRanks;
class TtvxCellStatistics;
class TtvxCustomHighlights;
class TtvxMeasureHighlights;
class TtvxFormat;
class TtvxSliceField;

enum TtvxDisplayAs : quint8 {
    da_Value, da_RowPercentTotal, da_ColPercentTotal, da_RowPercentLevel, da_ColPercentLevel, da_GrandTotalPercent,
    da_RowRank, da_ColRank,
};
enum TtvxTotalsConflictResolve : quint8 { tcrEmptyValue, tcrUseXAxis, tcrUseYAxis };

// A measure: one aggregated value per data cell, from a slice field (or from
// none: a record counter or a calculated measure). Its setters store the value
// and ask the slice for the recomputation their change needs.
class TtvxMeasureField : public TtvxCommonFieldOfRegion {
public:
    TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxSliceField *ASliceField, const QString &AName,
                     const QString &ACaption, TtvxAgrFunc AAgrFunc);
    TtvxMeasureField(TtvxCommonFieldsOfRegion *AOwner, TtvxAgrFunc AAgrFunc, const QString &AName,
                     const QString &ACaption);
    ~TtvxMeasureField() override;

    TtvxSliceField *SliceField() const { return FSliceField; }
    void SetSliceField(TtvxSliceField *Value);
    TtvxAgrFunc AgrFunc() const { return FAgrFunc; }
    void SetAgrFunc(TtvxAgrFunc Value);
    bool Calculated() const { return FAgrFunc == af_Func || FAgrFunc == af_FormulaDetail; }
    bool CalculatedTotals() const { return FAgrFuncForTotals == af_Func || FAgrFuncForTotals == af_FormulaDetail; }

    bool CalcAllCells() const { return FCalcAllCells; }
    void SetCalcAllCells(bool Value);
    QString ScriptFunction() const { return FScriptFunction; }
    void SetScriptFunction(const QString &Value);
    qint32 ScriptOrder() const { return FScriptOrder; }
    void SetScriptOrder(qint32 Value);
    QString FilterScriptFunction() const { return FFilterScriptFunction; }
    void SetFilterScriptFunction(const QString &Value);

    TtvxTotalPosition DefaultTotalPosition() const { return FTotalPosition; }
    void SetDefaultTotalPosition(TtvxTotalPosition Value);
    bool UseDifferentAggForTotals() const { return FUseDifferentAggForTotals; }
    void SetUseDifferentAggForTotals(bool Value);
    TtvxAgrFunc AgrFuncForTotals() const { return FAgrFuncForTotals; }
    void SetAgrFuncForTotals(TtvxAgrFunc Value);
    bool CalcAllCellsForTotals() const { return FCalcAllCellsForTotals; }
    void SetCalcAllCellsForTotals(bool Value);
    QString ScriptFunctionForTotals() const { return FScriptFunctionForTotals; }
    void SetScriptFunctionForTotals(const QString &Value);
    qint32 ScriptOrderForTotals() const { return FScriptOrderForTotals; }
    void SetScriptOrderForTotals(qint32 Value);
    bool CalcTotalsOnTotals() const { return FCalcTotalsOnTotals; }
    void SetCalcTotalsOnTotals(bool Value);
    bool UseXAxisTotalsAsBase() const { return FUseXAxisTotalsAsBase; }
    void SetUseXAxisTotalsAsBase(bool Value);
    TtvxTotalsConflictResolve ConflictResolve() const { return FConflictResolve; }
    void SetConflictResolve(TtvxTotalsConflictResolve Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TtvxDisplayAs DisplayAs() const { return FDisplayAs; }
    void SetDisplayAs(TtvxDisplayAs Value);
    qint16 Width() const { return FWidth; }
    void SetWidth(qint16 Value);
    qint16 Height() const { return FHeight; }
    void SetHeight(qint16 Value);
    TtvxFormat *DisplayFormat() const override { return FDisplayFormat.get(); }
    void SetDisplayFormat(const TtvxFormat *Value) override;
    void SetCaptionWidth(qint16 Value) override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

    // The conditional formatting of the cells; a change of a rule repaints them.
    TtvxMeasureHighlights *Highlights() const { return FHighlights.get(); }
    // Copies the rules (the measure editor works on a copy).
    void SetHighlights(const TtvxCustomHighlights *Value);

    // Where this measure's totals stand on a level of an axis (-1: the grand total).
    TtvxTotalPosition GetTotalPositionByLevel(bool AXAxis, qint16 ALevelIndex) const;

    // Derived from the computed cells on demand (tvxCellRanks.h, tvxCellStatistics.h); each knows
    // the cells build it belongs to, so stale ones are never read.
    TtvxCellRanks *Ranks() const { return FRanks.get(); }
    void SetRanks(std::unique_ptr<TtvxCellRanks> Value);
    void FreeRanks();
    TtvxCellStatistics *CellStatistics() const { return FCellHighlights.get(); }
    void SetCellStatistics(std::unique_ptr<TtvxCellStatistics> Value);
    void FreeCellStatistics();

private:
    void Init(TtvxAgrFunc AAgrFunc);
    void Apply(TtvxChangesInSlice AChanges);
    void StructureChanged() { Apply({chs_CapMeasures}); }

    TtvxSliceField *FSliceField = nullptr; // not owned; nullptr for a counter or a calculated measure
    TtvxAgrFunc FAgrFunc = af_Sum;
    bool FCalcAllCells = false;
    QString FScriptFunction;
    qint32 FScriptOrder = -1;       // kept for the user; the computation does not read it
    QString FFilterScriptFunction;  // empty: every record counts
    TtvxTotalPosition FTotalPosition = tvtp_After;
    bool FUseDifferentAggForTotals = false;
    TtvxAgrFunc FAgrFuncForTotals = af_Sum;
    bool FCalcAllCellsForTotals = false;
    QString FScriptFunctionForTotals;
    qint32 FScriptOrderForTotals = 0;
    bool FCalcTotalsOnTotals = false;
    bool FUseXAxisTotalsAsBase = true;
    TtvxTotalsConflictResolve FConflictResolve = tcrEmptyValue;
    bool FVisible = true;
    TtvxDisplayAs FDisplayAs = da_Value;
    qint16 FHeight = 0, FWidth = 0; // header cell size; 0: the slice's default
    std::unique_ptr<TtvxFormat> FDisplayFormat;
    std::unique_ptr<TtvxMeasureHighlights> FHighlights;
    std::unique_ptr<TtvxCellRanks> FRanks;                // nullptr until a rank display asks
    std::unique_ptr<TtvxCellStatistics> FCellHighlights;  // nullptr until highlight bounds ask
};
