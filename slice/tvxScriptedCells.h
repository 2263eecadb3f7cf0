#pragma once

#include "slice/tvxMeasureCells.h"
#include "slice/tvxScriptRunner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// --- what the script paths know of a slice being computed ---

// The scripts of one measure.
struct TtvxScriptedMeasure {
    QString Name, Caption;
    TtvxAgrFunc AgrFunc = af_Sum;
    bool UseDifferentAggForTotals = false;
    TtvxAgrFunc AgrFuncForTotals = af_Sum;
    QString ScriptFunction;          // af_Func / af_FormulaDetail at the leaves (and the totals without own settings)
    QString ScriptFunctionForTotals; // with UseDifferentAggForTotals, at the totals
    QString FilterScriptFunction;    // empty: every record counts
};

// One axis as scripts see it, beside the tree the cell store was built from.
struct TtvxScriptedAxis {
    const TtvxCellAxis *Tree = nullptr;  // not owned; alive during the computation
    QStringList Names, Captions;         // per level: the region field's name and caption
    std::vector<bool> HasGroup;          // per level: an expandable group level
    QStringList AdditionalTotalScripts;  // [level+1]: the procedure of af_Func additional totals (-1: grand total)
    // The value (caption) of a node; empty when not given.
    std::function<Variant(int ALevel, qint32 ANode, bool ACaption)> NodeValue;
    // Moves a node AOffset places among the siblings of its ancestor on AOffsetLevel, then down
    // again along the same path (-1: none). Not given: siblings in node order, the path matched
    // by node values.
    std::function<qint32(int AStartLevel, int AOffsetLevel, qint32 AIndexInLevel, int AOffset)> CellIndexWithOffset;
    // The same move to the sibling whose value is AValue. Not given: by node values.
    std::function<qint32(int AStartLevel, int AOffsetLevel, qint32 AIndexInLevel, const Variant &AValue)>
        CellIndexWithOffsetOnValue;
    // The node on level size-1 whose header values from level 0 down are AValues (-1: none).
    // Not given: by node values.
    std::function<qint32(const std::vector<Variant> &AValues)> NodeWithValues;
};

// The slice fields and the page.
struct TtvxScriptedFields {
    QStringList Names, Captions;
    std::vector<int> FilterCounts;
    // The value (caption) of field AField in cube record ARecord.
    std::function<Variant(int AField, int ARecord, bool ACaption)> Value;
    QStringList PageNames, PageCaptions;
};

// The script paths of one computation over a cell store: measure filters
// during the build (through the store's record filter), then, once every
// other cell is finished, the per-record formulas (each cell's records in
// good-record order, then the final call), the calculated cells and the
// formula additional totals, so scripts read finished values (an average as
// an average, a variance as a variance).
class TtvxScriptedCells : public TtvxScriptSliceAccess {
public:
    explicit TtvxScriptedCells(TtvxScriptRunner &ARunner);
    ~TtvxScriptedCells() override;

    // Before the store's Build: binds the store, the measures and the axes, compiles the
    // script. AAbsOfGood maps good records to cube records
    // and must stay alive until Finish.
    void Prepare(TtvxMeasureCells &ACells, std::vector<TtvxScriptedMeasure> AMeasures, TtvxScriptedAxis ABase,
                 TtvxScriptedAxis ASecond, TtvxScriptedFields AFields, const std::vector<qint32> &AAbsOfGood,
                 bool ABaseAxisIsX);
    // The measure filter for the store's Build; empty when no measure has one.
    TtvxMeasureCells::TRecordFilter RecordFilter();
    // After the store's Build.
    void Finish();
    // The display text of a cell as the slice shows it (its display format); not given: the
    // value's text.
    std::function<QString(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                          qint32 AIndexInSecondLevel, int ABaseAdditionalTotal, int ASecondAdditionalTotal)>
        CellText;

    // Whether any measure or additional total needs the scripts at all.
    bool HasScripts() const { return HasScripts(FMeasures, {&FBase, &FSecond}); }
    static bool HasScripts(const std::vector<TtvxScriptedMeasure> &AMeasures,
                           std::initializer_list<const TtvxScriptedAxis *> AAxes);

    // --- TtvxScriptSliceAccess ---
    int PageFieldCount() const override { return int(FFields.PageNames.size()); }
    int AxisLevelCount(bool AXAxis) const override;
    QString DimensionName(const TtvxScriptDimensionRef &ADim) const override;
    QString DimensionCaption(const TtvxScriptDimensionRef &ADim) const override;
    bool DimensionHasGroup(const TtvxScriptDimensionRef &ADim) const override;
    Variant AxisNodeValue(bool AXAxis, int ALevel, int AIndex, int ATargetLevel, bool ACaption) const override;
    int MeasureCount() const override { return int(FMeasures.size()); }
    QString MeasureName(int AMeasure) const override;
    QString MeasureCaption(int AMeasure) const override;
    Variant CellValue(int AMeasure, const TCommonScriptItems &APos) const override;
    QString CellCaption(int AMeasure, const TCommonScriptItems &APos) const override;
    Variant OffsetValue(int AMeasure, const TCommonScriptItems &APos, int ACol, int ARow, int AColLevel,
                        int ARowLevel) const override;
    Variant SiblingValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                         const Variant &AValue) const override;
    Variant PathValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                      const std::vector<Variant> &APath) const override;
    Variant TotalValueForDims(int AMeasure, const TCommonScriptItems &APos,
                              const QStringList &AFieldNames) const override;
    int RecordCount(const TCommonScriptItems &APos) const override;
    Variant DetailValue(const TCommonScriptItems &APos, int ARecIndex, const QString &AFieldName) const override;
    int SliceFieldCount() const override { return int(FFields.Names.size()); }
    QString SliceFieldName(int AField) const override;
    QString SliceFieldCaption(int AField) const override;
    Variant SliceFieldValue(int AField, int ARecord, bool ACaption) const override;
    int SliceFieldFilterCount(int AField) const override;

private:
    // The cells of one level pair as the store lists them.
    struct PairCells {
        bool Made = false;
        std::vector<std::pair<qint32, qint32>> Nodes; // [cell]: (base node, second node)
        std::vector<quint8> HoldsRecords;             // [cell]
        qint32 FirstWithoutRecords = -1;              // -1: every cell holds records
    };

    const TtvxScriptedAxis &Axis(bool AXAxis) const { return AXAxis == FBaseAxisIsX ? FBase : FSecond; }
    int PairIndex(int ABaseLevel, int ASecondLevel) const;
    void SetPosition(TCommonScriptItems &APos, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                     qint32 AIndexInSecondLevel, int AMeasure) const;
    TtvxScriptScope &Scope(int AMeasure, int ABaseLevel, int ASecondLevel);
    void DetailFormulas();
    std::vector<int> DetailAdditionalTotals(bool ABaseAxis, int ALevel) const;
    const PairCells &CellsOf(int ABaseLevel, int ASecondLevel);
    bool HasAllCells(int AMeasure, int ABaseLevel, int ASecondLevel, const PairCells &APair) const;
    void CalculatedCells();
    void TotalsFromCalculatedLeaves(int AMeasure);
    void FormulaAdditionalTotals();
    qint32 AncestorOf(bool ABaseAxis, int AFromLevel, qint32 ANode, int AToLevel) const;
    qint32 MoveNode(bool AXAxis, int ALevel, int AOffsetLevel, qint32 AIndex, int AOffset) const;
    qint32 MoveNodeToValue(bool AXAxis, int ALevel, qint32 AIndex, const Variant &AValue) const;
    qint32 DescendAlong(const TtvxScriptedAxis &AAxis, int AOffsetLevel, qint32 ATarget,
                        const std::vector<qint32> &AChain) const;
    std::vector<qint32> SiblingsOf(const TtvxScriptedAxis &AAxis, int ALevel, qint32 AIndex) const;
    Variant ValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ABaseIndex, qint32 ASecondIndex) const;

    TtvxScriptRunner &FRunner;
    TtvxMeasureCells *FCells = nullptr; // not owned
    std::vector<TtvxScriptedMeasure> FMeasures;
    TtvxScriptedAxis FBase, FSecond;
    TtvxScriptedFields FFields;
    const std::vector<qint32> *FAbsOfGood = nullptr; // not owned
    bool FBaseAxisIsX = true;
    std::vector<std::unique_ptr<TtvxScriptScope>> FScopes;       // [measure * pairs + pair], made on demand
    std::vector<TtvxScriptScope> FFilterScopes;                  // per measure
    std::vector<TtvxScriptScope> FBaseAddScopes, FSecondAddScopes; // [level+1]
    std::vector<std::vector<quint8>> FPassed;                    // [measure][good record]: the filter's verdicts
    std::vector<PairCells> FPairCells;                           // [pair], made on demand
    TCommonScriptItems FPos{nullptr};                            // the position handed to the scripts
};
