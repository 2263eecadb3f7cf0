#pragma once

#include "slice/tvxAggregates.h"
#include "slice/tvxCellBuildScratch.h"
#include "slice/tvxCellRowOrder.h"

#include <functional>
#include <memory>
#include <vector>

// What the cell store reads of one axis at a build: its tree (the parent of
// every node, level by level), the leaf node of every good record and the
// additional totals of each level.
struct TtvxCellAxis {
    int LevelCount = 0; // field levels; the leaf level is LevelCount-1 (-1 without fields)
    // [level+1][node]: the node's parent on the level above; level -1 holds the grand total alone.
    std::vector<std::vector<qint32>> Parents{{-1}};
    std::vector<qint32> LeafOfRecord; // per good record, its node on the leaf level
    // [level+1]: the functions of the additional totals of that level (none on the leaf level).
    std::vector<std::vector<TtvxAgrFunc>> AdditionalTotals;
    // The storage of levels a rebuilt axis no longer has, for a later layout with more levels.
    std::vector<std::vector<qint32>> SpareLevels;

    int LeafLevel() const { return LevelCount - 1; }
    int NodeCount(int ALevel) const { return int(Parents[size_t(ALevel + 1)].size()); }
    int AdditionalTotalCount(int ALevel) const
    {
        return size_t(ALevel + 1) < AdditionalTotals.size() ? int(AdditionalTotals[size_t(ALevel + 1)].size()) : 0;
    }
};

// What the cell store reads of one measure at a build.
struct TtvxCellMeasure {
    TtvxAgrFunc AgrFunc = af_Sum;
    bool UseDifferentAggForTotals = false;
    TtvxAgrFunc AgrFuncForTotals = af_Sum;
    bool CalcTotalsOnTotals = false;
    bool UseXAxisTotalsAsBase = true;
    // A calculated measure evaluated for every node combination of a level pair, not only for
    // the combinations that hold records: on the leaf pair (and on every pair without totals
    // settings) by CreateAllCells, on the other pairs by CreateAllCellsForTotals. Only pairs
    // whose aggregate is af_Func take it.
    bool CreateAllCells = false;
    bool CreateAllCellsForTotals = false;
    bool HasSource = false;          // false: every record counts as the integer 1
    std::vector<Variant> UVValues;   // the source field's values by dictionary index
    // The same values typed, where the caller has them (else the store types UVValues): per
    // dictionary index the plain double and the kind (0 no value, 1 another value, 2 a double).
    // With them UVValues may stay empty where every value a record reads is a plain double, or
    // else no value, which is then NoValue (Null or Empty) for all of them.
    TtvxRecordBuffer<double> UVDoubles;
    TtvxRecordBuffer<quint8> UVKinds;
    Variant NoValue;
    std::vector<qint32> UVOfRecord;  // per good record, its value's dictionary index
    // Names the contents of the values (variants or typed) and UVOfRecord: a build that meets the
    // serial of the last build's input for this measure reuses the typed values it made of them.
    // 0: always read.
    quint64 ValuesSerial = 0;
};

// The computed cells of a slice: for every pair of levels (base level b,
// second level s) the cells that hold records, one aggregate value per
// measure, the additional totals of either axis, and the records behind
// every cell. Coordinates are those of the base and the second axis.
//
// A cell's aggregate depends only on the order of the records within it, so
// the build works base level by base level: a stable counting sort of the
// good records by their base node gives every row its records in good-record
// order; a row's cells on every second level are then found and aggregated in
// small scratch arrays indexed by second node, which keeps first, last,
// distinct lists and float sums exactly as a walk in good-record order gives
// them. Where every total is a record count or a sum exact in any order, only
// the base leaf level reads records and the coarser base levels merge their
// child rows. Base levels with few node combinations, where every column
// that reads records is a count or a sum of plain doubles, skip the sort:
// each record adds straight into a table per level pair indexed by node, in
// good-record order too. Every buffer stays allocated for the next build
// (ReleaseStorage gives it back).
class TtvxMeasureCells {
public:
    TtvxMeasureCells();
    ~TtvxMeasureCells();

    // Called per measure and good record before the record counts; false rejects it for that measure.
    using TRecordFilter = std::function<bool(int AMeasure, int AGoodIndex)>;

    // AAbsOfGood: the cube record number of every good record. ABaseAxisIsX: the base axis is the
    // column axis (it decides which axis a total of totals is taken from).
    void Build(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond, const std::vector<TtvxCellMeasure> &AMeasures,
               const std::vector<qint32> &AAbsOfGood, bool ABaseAxisIsX, const TRecordFilter &AFilter = {});
    void Clear();
    // Clear, and gives back the memory kept for the next build (when the cube closes).
    void ReleaseStorage();
    bool Built() const { return FBuilt; }
    // The most entries (the nodes of a base level times the nodes of every second level) with which
    // a base level is added up in tables indexed by node instead of sorted by base node; by
    // default the larger of 65536 and a quarter of the records (tests compare the ways).
    void SetDenseEntryLimit(size_t ALimit)
    {
        FDenseEntryLimit = ALimit;
        FDenseLimitSet = true;
    }

    // Storage for the caller's build input, kept across builds so that a rebuild reuses it.
    struct TBuildInput {
        TtvxCellAxis Base, Second;
        std::vector<TtvxCellMeasure> Measures;
        std::vector<qint32> AbsOfGood;
    };
    TBuildInput &BuildInput() { return FInput; }
    int MeasureCount() const { return FMeasureCount; }
    int BaseLevelCount() const { return FBaseLevels; }
    int SecondLevelCount() const { return FSecondLevels; }

    // The position of cell (i, j) in its row of level pair (b, s); false when the cell holds no record.
    // A pair where some measure creates all cells stores every combination, row-major.
    bool FindCellInLevel(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                         qint32 &ACell) const;
    // The aggregate of a measure on a level pair.
    TtvxAgrFunc AgrFuncAt(int AMeasure, int ABaseLevel, int ASecondLevel) const;
    // False when the cell does not exist (which differs from a cell holding Null).
    bool GetCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, int AMeasure,
                 Variant &AValue) const;
    // Every cell of one row of a level pair that GetCell finds for AMeasure, second nodes ascending:
    // one walk of the row instead of a search per cell.
    void ForEachCellOfRow(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, int AMeasure,
                          const std::function<void(qint32 AIndexInSecondLevel, const Variant &AValue)> &AProc) const;
    bool GetBaseAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                    qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                    Variant &AValue) const;
    bool GetSecondAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                      qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                      Variant &AValue) const;
    TtvxAgrFunc BaseAdditionalTotalFunction(int ABaseLevel, int AAdditionalTotal) const;
    TtvxAgrFunc SecondAdditionalTotalFunction(int ASecondLevel, int AAdditionalTotal) const;

    // Records behind a cell (cube record numbers): 0 / -1 for a missing cell.
    int GetDetailRecordsCount(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                              qint32 AIndexInSecondLevel) const;
    int GetDetailRecords(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                         int ARecIndex) const;
    // Every record behind a cell, in the order GetDetailRecords numbers them.
    void ForEachDetailRecord(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                             const std::function<void(int ARecord)> &AProc) const;

    // Forgets one measure's cells; the others keep their values at their new indexes.
    void FreeMeasureCells(int AMeasure);
    // One measure's cells move to another index, the others between shift by one.
    void MoveMeasureCells(int AFrom, int ATo);

    // --- for the scripts of the computation ---
    // The cells of a level pair, row by row: AProc(base node, second node, cell); every node
    // combination where some measure creates all cells.
    void ForEachCell(int ABaseLevel, int ASecondLevel,
                     const std::function<void(qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, qint32 ACell)> &AProc) const;
    Variant CellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell) const;
    void SetCellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell, const Variant &AValue);
    // One additional total of the base (ABaseAxis) or the second level of a cell; nothing when it has none.
    void SetAdditionalTotalValueAt(bool ABaseAxis, int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell,
                                   int AAdditionalTotal, const Variant &AValue);
    qint32 ParentOf(bool ABaseAxis, int ALevel, qint32 ANode) const { return ParentNode(ABaseAxis, ALevel, ANode); }

private:
    struct LevelPair;
    struct MeasureData;
    struct Feeder;
    struct RowWalk;

    int PairIndex(int ABaseLevel, int ASecondLevel) const { return (ABaseLevel + 1) * (FSecondLevels + 1) + ASecondLevel + 1; }
    const LevelPair *Pair(int ABaseLevel, int ASecondLevel) const;
    // The position of cell (i, j) for one measure: direct where the measure creates all cells.
    bool MeasureCell(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                     qint32 AIndexInSecondLevel, qint32 &ACell) const;
    qint32 ParentNode(bool ABaseAxis, int ALevel, qint32 ANode) const;
    const TtvxAggregateColumn *AdditionalColumn(bool ABaseAxis, int ABaseLevel, int ASecondLevel, int AMeasure,
                                                int AAdditionalTotal) const;
    // One additional total of cell (i, j), kept along the base (ABaseAxis) or the second axis.
    bool AdditionalTotalCell(bool ABaseAxis, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                             qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal, Variant &AValue) const;

    // --- the steps of a build, in order (tvxMeasureCellsBuild.cpp) ---
    void TakeAxes(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond);
    std::vector<quint8> SizePairs(const std::vector<TtvxCellMeasure> &AMeasures);
    int PrepareMeasures(const std::vector<TtvxCellMeasure> &AMeasures);
    void TakeFilterVerdicts(const TRecordFilter &AFilter, size_t ARecords);
    void StartRecordLists(const std::vector<qint32> &AAbsOfGood, size_t ARecords);
    bool FeedBaseLevel(int ABaseLevel, bool AFromChildRows, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                       const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered, const std::vector<quint8> &ADense);
    void FindUpNodeOfGood(const TtvxCellAxis &ASecond, size_t ARecords);
    void DeriveCoarserBaseLevels(const std::vector<TtvxCellMeasure> &AMeasures);
    bool AnyVariance() const;
    void RunTotalsPasses(int APassCount, bool AVariance);
    void FinishColumns();
    // The plan of a base level's walk.
    // True when every cell of a coarser base level may be taken from the cells of its child rows:
    // record counts, and sums whose every partial sum is exact (so any order gives the same bits).
    bool TotalsFromChildRows(const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered,
                             const std::vector<quint8> &ADense, size_t ARecords) const;
    void ChooseFusedSums(int ABaseLevel, bool AAllLevels, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered,
                         const std::vector<quint8> &ADense);
    bool LeafPairReadsRecords(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered) const;
    bool OnlySumsOfDoubles(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered) const;
    bool HasAdditionalTotals() const; // on any level of either axis

    // --- base levels added up in tables indexed by node (tvxMeasureCellsDense.cpp) ---
    int LastDenseBaseLevel(const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered,
                           const std::vector<quint8> &ADense, size_t ARecords) const;
    bool DenseFeedable(const std::vector<TtvxCellMeasure> &AMeasures) const;
    void FillDenseLevels(int ALastLevel, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                         const std::vector<TtvxCellMeasure> &AMeasures);
    void PlanDenseTables(int ALastLevel, const std::vector<TtvxCellMeasure> &AMeasures, std::vector<int> &ASummed,
                         std::vector<int> &ACounted);
    void AddUpDenseTables(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond, const std::vector<int> &ASummed,
                          const std::vector<int> &ACounted);
    void KeepLeafEntries(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond);
    void DeriveDenseCounts(int ALastLevel);
    void CompactDensePair(size_t ADensePair);
    void FillDenseColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures,
                          const std::vector<int> &ASummed, const std::vector<int> &ACounted);

    // --- row structure (tvxMeasureCellsRows.cpp) ---
    void SortRecordsByBaseNode(int ABaseLevel, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond);
    void BuildRows(int ABaseLevel, const TtvxCellAxis &ASecond, const std::vector<quint8> &ADense);
    void StartRowPairs(const RowWalk &AWalk, const std::vector<quint8> &ADense);
    void PrepareRowTables(RowWalk &AWalk);
    void CountLongRowLeaves(const RowWalk &AWalk, qint32 AFrom, qint32 ATo);
    void CountShortRowLeaves(const RowWalk &AWalk, qint32 AFrom, qint32 ATo);
    void ReadLeafCounts(const RowWalk &AWalk);
    void GatherRowAncestors(const RowWalk &AWalk);
    void EmitRowCells(RowWalk &AWalk);
    void LinkRowCellsUp(const RowWalk &AWalk);
    void TakeRowFusedSums(const RowWalk &AWalk);
    void MarkRecordUpCells(const RowWalk &AWalk, qint32 AFrom, qint32 ATo);
    void MarkRecordLeafCells(const RowWalk &AWalk, qint32 AFrom, qint32 ATo);
    void LendStorage(size_t APair, size_t ANeed, size_t ABuiltFrom, size_t ABuiltTo);
    void FindChildRows(int ABaseLevel);
    void DeriveRows(int ABaseLevel);
    void UnionChildRowsByBitmap(LevelPair &APair, const LevelPair &AChild, int ASecondLevel, qint32 AFrom, qint32 ATo,
                                const std::vector<const TtvxAggregateColumn *> &AFused);
    void UnionChildRowsBySort(LevelPair &APair, const LevelPair &AChild, int ASecondLevel, qint32 AFrom, qint32 ATo,
                              const std::vector<const TtvxAggregateColumn *> &AFused);

    // --- feeding (tvxMeasureCellsFeed.cpp) ---
    void PrepareMeasure(int AMeasure, const TtvxCellMeasure &AMeasureDef);
    static void PointAtTypedValues(MeasureData &AData, const TtvxCellMeasure &AMeasureDef);
    static void ScanDoubles(MeasureData &AData);
    void TypeGoodValues(const std::vector<TtvxCellMeasure> &AMeasures, size_t ARecords, bool AFiltered);
    bool CountsOnly(int AMeasure, bool AFiltered) const;
    static quint8 TypeRecordBlocks(const TtvxCellMeasure &ADef, MeasureData &AData, size_t ARecords, bool AValues);
    static quint8 NoValuesMet(const TtvxCellMeasure &ADef, const MeasureData &AData, size_t ARecords);
    void SizeColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered);
    bool FeedColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered);
    void FeedRows(int ABaseLevel, int APassKind, const std::vector<Feeder> &AFeeders);
    void SetFusedSums(int ABaseLevel);
    void MergeChildSums(int ABaseLevel);
    void TotalsFromSubTotals(int APass, int APassKind);

    // --- record lists (tvxMeasureCellsRecords.cpp): made on the first request ---
    void EnsureBaseOrder() const;
    void EnsureRecGood() const;
    void EnsureSecondOrder() const;
    void EnsureSecondStarts(int ABaseLevel) const;

    bool FBuilt = false;
    size_t FDenseEntryLimit = 0;
    bool FDenseLimitSet = false;
    int FBaseLevels = 0, FSecondLevels = 0; // level counts of the axes at the build
    int FMeasureCount = 0;
    std::vector<LevelPair> FPairs;          // by PairIndex; kept across builds for their storage
    int FPairCount = 0;                     // the pairs of the last build (FPairs may hold more)
    std::vector<std::unique_ptr<MeasureData>> FMeasures; // FMeasureCount in use, the rest kept for storage
    // The axis trees of the build: [level+1][node] its parent.
    const std::vector<std::vector<qint32>> &BaseParents() const { return *FBaseTree; }
    const std::vector<std::vector<qint32>> &SecondParents() const { return *FSecondTree; }
    std::vector<std::vector<qint32>> FBaseParentsCopy, FSecondParentsCopy; // of a caller's input
    const std::vector<std::vector<qint32>> *FBaseTree = &FBaseParentsCopy, *FSecondTree = &FSecondParentsCopy;
    std::vector<std::vector<TtvxAgrFunc>> FBaseAdditional, FSecondAdditional;
    mutable TtvxRecordBuffer<qint32> FBaseOrder; // cube records grouped by base leaf, then second leaf
    mutable bool FBaseOrderReady = false;
    // The cube record of every good record: the store's own build input read in place, another
    // caller's copied.
    std::vector<qint32> FAbsOfGoodCopy;
    const qint32 *FAbsOfGood = nullptr;
    mutable TtvxRecordBuffer<qint32> FSecondOrder; // cube records grouped by second leaf, then base leaf
    mutable bool FSecondOrderReady = false;
    // The records of the last total cell read by position, off both leaf levels (a script reads
    // them one by one): walked once, forgotten by the next build.
    struct DetailRecordsOfCell {
        bool Valid = false;
        int BaseLevel = 0, SecondLevel = 0;
        qint32 IndexInBaseLevel = 0, IndexInSecondLevel = 0;
        std::vector<qint32> Records;
    };
    mutable DetailRecordsOfCell FLastDetailCell;
    const std::vector<qint32> &TotalCellRecords(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                qint32 AIndexInSecondLevel) const;
    // [level+1][leaf]: the leaf's ancestor there; the second axis's on the first detail request.
    std::vector<std::vector<qint32>> FBaseAnc;
    mutable std::vector<std::vector<qint32>> FSecondAnc;
    mutable bool FSecondAncReady = false;
    bool FBaseAxisIsX = true;

    TBuildInput FInput;
    TtvxCellBuildScratch FScratch;
    mutable TtvxCellRowOrder FRows; // completed on the first detail request
};
