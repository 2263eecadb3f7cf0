#pragma once

#include "slice/tvxAxisSortTree.h"
#include "slice/tvxAxisSourceTree.h"
#include "slice/tvxFieldsContainer.h"
#include "slice/tvxHeaders.h"

#include <memory>
#include <vector>

struct TtvxAxisTreeNode {
    qint32 SSelfNode = -1; // the source node (its IndexInProp on the same level)
    qint32 IndParent = -1; // the parent's index in the level above
    qint32 IndFirst = -1, IndLast = -1; // the children's range in the level below
};

struct TtvxAxisTreeLevel {
    std::vector<TtvxAxisTreeNode> Nodes;
    TtvxAxisTreeLevelPosType LevelPosType = tvATLPT_WOMeasures_LastLevel;
    TtvxAxisTreeLevelType LevelType = tvATLT_Simple;
    std::vector<qint32> IndexInLastLevel; // the cell of each node
    qint32 CountWithTotals = 0;           // cells on this level and the levels above
    qint16 RegionFieldIndex = -1;
    bool HasGroups = false;
    bool IsGroupMembers = false;
    bool Visible = false;
    bool GSubLevelVisible = false;
    qint32 Count() const { return qint32(Nodes.size()); }
};

// The column or row axis: its fields, source tree, axis tree, sort order and visible cells.
class TtvxAxisContainer : public TtvxFieldsContainer {
public:
    TtvxAxisContainer(TtvxSlice *ASlice, TtvxRegionOfField ARegion);
    ~TtvxAxisContainer() override;

    qint16 MeasuresLevel() const override { return FMeasuresLevel; }
    qint16 MeasuresLevelVisibleIndex() const override { return FMeasuresLevelVisibleIndex; }
    qint16 LevelCount() const override { return FLevelCount; }
    qint16 RealLevelCount() const { return FRealLevelCount; }
    qint16 VisibleLevelCount() const { return FVisibleLevelCount; }
    qint32 CellsCount() const { return FCellsCount; }
    bool NoFields() const { return FNoFields; }

    TtvxAxisSourceTree *AxisSourceTree() const { return FAxisSourceTree.get(); }
    TtvxAxisSortTree *AxisSortTree() const { return FAxisSortTree.get(); }
    TtvxVisibleAxisNodes *VisibleAxisNodes() const { return FVisibleAxisNodes.get(); }
    int VisibleNodeCount() const { return FVisibleAxisNodes->Count(); }
    int GetVisibleNodeCount() const { return VisibleNodeCount(); }
    qint16 GetLevelCount() const { return LevelCount(); }
    // ALevel from -1 to LevelCount-1.
    const TtvxAxisTreeLevel &AxisTreeLevel(int ALevel) const { return FAxisTree[size_t(ALevel + 1)]; }
    bool HasAxisTree() const { return !FAxisTree.empty(); }
    const std::vector<qint32> &Coordinate() const
    {
        if (FCoordinatePending)
            WriteCoordinate();
        return FCoordinate;
    }
    // The leaf node of every good record (what Coordinate()[SourceOrderIndexes()[g]] gives; 0 where
    // the record has no ordinal), written to AOut[0..AGoodCount).
    void FillLeafOfGoodRecords(int AGoodCount, qint32 *AOut) const;
    // The same leaves in place, when they need no computing at all (every record good and each
    // record's leaf its key); nullptr otherwise. GoodRecordCount entries, valid until the axis is
    // built again.
    const qint32 *LeafOfGoodRecordsInPlace() const;
    // Whether the leaves of the good records come straight from the source tree's keys (every
    // record good, the source tree unchanged since this axis was built).
    bool LeavesFromSourceCurrent() const;
    qint16 LevelOfCell(qint32 ACell) const { return FLevelOf[size_t(ACell)]; }
    qint32 IndexInLevelOfCell(qint32 ACell) const { return FIndexInLevel[size_t(ACell)]; }
    qint32 IndexOfParent(qint32 ACell) const { return FIndexOfParent[size_t(ACell)]; }
    // LevelOfCell and IndexInLevelOfCell of every cell at once (CellsCount entries).
    const qint16 *LevelOfCells() const { return FLevelOf.data(); }
    const qint32 *IndexInLevelOfCells() const { return FIndexInLevel.data(); }
    // The source node behind an axis-tree node.
    qint32 SourceNodeOf(int ALevel, qint32 AIndex) const { return AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].SSelfNode; }

    // --- settings ---
    TtvxTotalPosition GrandTotalPosition() const { return FGrandTotalPosition; }
    void SetGrandTotalPosition(TtvxTotalPosition Value);
    bool UseGrandTotalPositionFromMeasure() const { return FUseGrandTotalPositionFromMeasure; }
    void SetUseGrandTotalPositionFromMeasure(bool Value);
    TtvxAxisType AxisType() const { return FAxisType; }
    void SetAxisType(TtvxAxisType Value);
    TtvxShowTotalAs ShowTotalAs() const { return FShowTotalAs; }
    void SetShowTotalAs(TtvxShowTotalAs Value);
    TtvxTypeSortAxis DefaultTypeSort() const { return FDefaultTypeSort; }
    void SetDefaultTypeSort(TtvxTypeSortAxis Value);
    // The stored value only (the slice's fallbacks of sorting by selection).
    void StoreDefaultTypeSort(TtvxTypeSortAxis Value) { FDefaultTypeSort = Value; }
    TtvxSetAgrFunc AdditionalGrandTotalFunctions() const { return FAdditionalGrandTotalFunctions; }
    void SetAdditionalGrandTotalFunctions(TtvxSetAgrFunc Value);
    // The procedure of the formula (af_Func) additional grand totals; empty: none.
    QString AdditionalGrandTotalScriptFunction() const { return FAdditionalGrandTotalScriptFunction; }
    void SetAdditionalGrandTotalScriptFunction(const QString &Value);
    qint16 CountGrandAdditionalTotalFunctions() const { return FCountAdditionalGrandTotalFunctions; }
    TtvxAgrFunc GetAdditionalGrandTotalFunction(qint16 AAdditionalTotalIndex) const;
    qint16 GetCountAdditionalTotalFunctionsInLevel(int ALevel) const;
    TtvxAgrFunc GetAdditionalTotalFunctionInLevel(int ALevel, qint16 AAdditionalTotalIndex) const;

    // The sort key recorded for the other axis's sort by value.
    void RecordSortKey(qint16 AMeasure, qint16 ALevel, qint32 AIndexInLevel, qint16 AAdditionalTotal);
    qint16 SelectedMeasureIndex() const { return FSelectedMeasureIndex; }
    qint16 SelectedLevelIndex() const { return FSelectedLevelIndex; }
    qint32 SelectedIndexInLevel() const { return FSelectedIndexInLevel; }
    qint16 SelectedAdditionalTotalIndex() const { return FSelectedAdditionalTotalIndex; }
    TtvxAxisContainer *OtherAxis() const;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

    // --- user state ---
    void SetExpanded(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value);
    void SetExpandedLevel(qint16 ARealLevel, bool Value);
    void SetExpandedGroup(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value);
    void SetHidden(qint16 ANodeLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool ATotalCell,
                   qint32 AAdditionalTotalIndex);
    void ShowAllHidden();
    qint32 HiddenCount() const;

    // --- sizes: width of a column (X) or height of a row (Y); level headers the other way ---
    qint16 GetCellSizeByNode(qint16 ALevel, qint32 AIndexInProp, qint16 AMeasureIndex,
                             qint16 AAdditionalTotalIndex) const;
    void SetCellSizeByNode(qint16 ALevel, qint32 AIndexInProp, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex,
                           qint16 Value);
    qint16 GetCellSize(qint32 AVisCellIndex) const;
    void SetCellSize(qint32 AVisCellIndex, qint16 Value);
    qint16 GetLevelSize(qint16 AAbsLevelIndex) const;
    void SetLevelSize(qint16 AAbsLevelIndex, qint16 Value);
    // The same by visible level, as the views count header rows (X) or columns (Y).
    qint16 GetVisibleLevelSize(qint16 AVisLevelIndex) const;
    void SetVisibleLevelSize(qint16 AVisLevelIndex, qint16 Value);
    // One size for every cell of the axis, additional totals included; 0 gives each the default.
    void SetCellsSize(qint16 Value);

    // Whether the field of a visible level is collapsed (the measures header's flag on the measures
    // level); setting it expands or collapses the whole level.
    bool GetVisibleLevelCollapsed(qint16 AVisLevelIndex) const;
    void SetVisibleLevelCollapsed(qint16 AVisLevelIndex, bool Value);

    // --- header traversal, level information and dimensions (tvxHeaders.cpp) ---
    // TraverseAxis: the header cells from the visible cell AStartCell on; their TreeRect.Cell
    // counts from AStartCell.
    TtvxSliceDrawHeaderResult TraverseAxis(qint16 AStartLevel, qint16 AStopLevel,
                                           const TtvxSliceAxisDrawCellProc &ADrawProc, qint32 AStartCell = 0) const;
    TtvxAxisLevelInfo GetLevelInfo(qint16 AAbsLevelIndex) const;
    // The tab-separated header text of the visible cells AStartCell .. AStopCell, a line per
    // header level (column axis) or per row (row axis), a caption holding a tab or a line break
    // in quotes (tvxAxisTextBuilder.cpp).
    QString GetAsPlainText(int AStartCell, int AStopCell, bool ACloneHeaders) const;
    TtvxAxisLevelInfo GetLevelInfoWOMeasures(qint16 ALevelIndex) const;
    TtvxAxisLevelInfo GetVisibleLevelInfo(qint16 AVisLevelIndex) const;
    qint16 GetIndexOfVisibleLevel(qint16 AVisLevelIndex) const;
    qint16 GetVisibleIndexOfLevel(qint16 AAbsLevelIndex) const;
    int AddDimension(TtvxSliceField *ASliceField, const QString &AName = {}, const QString &ACaption = {});
    void InsertDimension(TtvxSliceField *ASliceField, int AIndex, const QString &AName = {},
                         const QString &ACaption = {});
    void DeleteDimension(int AIndex);

    // --- queries ---
    bool VisIndexToTreeCellPos(qint32 AVisIndex, qint16 &ALevel, qint32 &AIndexInLevel, qint16 &AMeasureIndex,
                               qint16 &AAdditionalTotalIndex) const;
    qint32 GetIndexOfTotalInLevel(qint32 AIndex, qint16 ATargetLevel) const;
    qint16 GetLevelOfRegionField(int ARegionFieldIndex) const;
    qint16 GetLevelOfRegionFieldAbs(int ARegionFieldIndex) const;
    // The tree level of a real level (the measures level maps to -2).
    int TreeLevelOfReal(int ARealLevel) const;

    // --- node states: which of a level's lists holds a node's byte for the copy of measure
    // AMeasure (-1: none), and the bytes read that way (0 where the level keeps none) ---
    int SelfListOf(int ALevel, int AMeasure) const;
    int TotalListOf(int ALevel, int AMeasure) const;
    quint8 SelfState(int ALevel, qint32 AIndex, int AMeasure = -1) const;
    quint8 TotalState(int ALevel, qint32 AIndex, int AMeasure = -1) const;
    // The state of measure cell AMeasure of a node that carries the measures.
    quint8 MeasureCellState(int ALevel, qint32 AIndex, int AMeasure) const;
    // A collapsed node shows as one cell, unless it is an empty members node or an expanded group.
    bool NodeIsCollapsedLeafLike(int ALevel, qint32 AIndex, int AMeasure = -1) const;
    // An empty member: the single child, on a members level, of an ungrouped value, an Other value
    // or a group whose members do not show. It stands for its parent on that level, and its total
    // is its parent's total.
    bool IsEmptyMember(int ALevel, qint32 AIndex) const;
    // Whether a node on a group level has an empty member below it.
    bool HasEmptyMember(int ALevel, qint32 AIndex) const;
    // The level paired with a group level or its members level (-1: none): what collapses one of
    // them level-wide collapses the other.
    int CompanionLevel(int ALevel) const;
    // The axis folded into its grand total for measure AMeasure.
    bool GrandTotalFolded(int AMeasure) const;
    // Where the totals of a level go: for measure AMeasure when the measures sit here.
    TtvxTotalPosition TotalPositionFor(int ALevel, int AMeasure) const;

    // --- the measures: the lists of the source tree and the measures level follow them ---
    // After the measures moved in or out of this axis, changed position here or changed count:
    // re-reads them and brings the measures level and every level's position type in line.
    void MeasuresChanged();
    void SyncMeasuresLevel();

    // --- stages, run by the slice ---
    void ClearAxisTree(bool AKeepLevels);
    void BuildAxisTree(bool AKeepLevels);
    void UpdateVisibleCells();
    void ClearCoordinate()
    {
        FCoordinate.clear();
        FCoordinate.shrink_to_fit();
        FCoordinatePending = false;
        FLeavesFromSource = false;
    }
    // Clears the axis tree and gives back the memory kept for the next build (when the cube closes).
    void ReleaseStorage();
    // Hidden-as-empty marks go away when hiding zeros is switched off.
    void ClearHiddenAsEmpty() { FAxisSourceTree->AndPropertyBits(quint8(~tvxprop::HiddenAsEmpty)); }

private:
    // The steps of BuildAxisTree, in order.
    void SetUpAxisLevels();
    std::vector<char> AddGoodNodes();
    void AddEveryNodeAsItself(int ALevel);
    qint32 WriteCoordinatesOfLeaves(const std::vector<char> &AIdentity, size_t AGoodCount);
    void NumberCells();
    void WriteCoordinate() const;
    void ApplyAxisKind(TtvxChangesInSlice AKinds);
    // A node's state byte in one of its lists; nullptr where the level keeps none for it.
    quint8 *SelfByte(int ALevel, qint32 AIndex, int AList = 0);
    quint8 *TotalByte(int ALevel, qint32 AIndex, int AList = 0);
    quint8 *MeasuresByte(int ALevel, qint32 AIndex, int AList);
    TtvxTotalPosition TotalPositionOfLevel(int ALevel) const;
    // Where each measure places the totals of each level, read before a fill with the measures here.
    void ReadTotalPositionsOfMeasures();
    // The walk of the visible cells: nodes without measures or below the measures level, the
    // nodes that carry the measures, the nodes above them.
    bool VisitNode(int ALevel, qint32 AIndex, TtvxTotalPosition P, int AMeasure);
    int VisitLeaves(int ALevel, qint32 AFirst, qint32 ALast, bool ADesc, int AMeasure);
    bool VisitBaseNode(int ALevel, qint32 AIndex);
    bool VisitHighNode(int ALevel, qint32 AIndex);
    bool EnterFoldedNode(int ALevel, qint32 AIndex);
    void AddEntries(qint32 ACell, int AAdditionalTotals, int AMeasure);
    // Marks the nodes whose cells are all empty or zero (hidden as empty).
    void HideZeros();
    void ClearVisible();
    void FillVisibleWithoutMeasures();
    void FillVisibleWithMeasures();
    void BringFieldInLine(int ALevel);
    // The folded mark of the field of ALevel (its members mark on a members level).
    void StoreFieldCollapsed(int ALevel, bool AValue);
    // The node paired with a node on a group level or its members level: a node's single empty
    // member, or the parent of an empty member; false when the node has none.
    bool CompanionNode(int ALevel, qint32 AIndex, int &ACompanionLevel, qint32 &ACompanionIndex) const;
    qint16 *SizeEntry(int ALevel, qint32 AIndexInProp, int AMeasureIndex, int AAdditionalTotalIndex);
    const qint16 *SizeEntry(int ALevel, qint32 AIndexInProp, int AMeasureIndex, int AAdditionalTotalIndex) const
    {
        return const_cast<TtvxAxisContainer *>(this)->SizeEntry(ALevel, AIndexInProp, AMeasureIndex,
                                                                 AAdditionalTotalIndex);
    }
    qint16 DefaultCellSize(int AMeasureIndex) const;

    std::unique_ptr<TtvxAxisSourceTree> FAxisSourceTree;
    std::unique_ptr<TtvxAxisSortTree> FAxisSortTree;
    std::unique_ptr<TtvxVisibleAxisNodes> FVisibleAxisNodes;
    std::vector<TtvxAxisTreeLevel> FAxisTree; // element i+1 holds level i
    std::vector<TtvxAxisTreeLevel> FAxisTreeSpare; // node storage of cleared levels, by position
    std::vector<std::vector<qint32>> FAxisIndexScratch; // source node -> axis node, per level
    std::vector<qint32> FLeafRun;                       // the shown leaves of one node, in order
    qint16 FLevelCount = 0, FRealLevelCount = 0, FVisibleLevelCount = 0;
    qint32 FCellsCount = 0;
    // Tree-order ordinal of a good record -> its leaf index. With every record good it is one run
    // per leaf, written when first read (the cell store reads the leaves of the records instead).
    mutable std::vector<qint32> FCoordinate;
    mutable bool FCoordinatePending = false;
    // Every record good and every source leaf an axis leaf of the same index: the leaf of good
    // record g is the source tree's leaf of record g (while its build serial is FLeavesSerial).
    bool FLeavesFromSource = false;
    quint32 FLeavesSerial = 0;
    std::vector<qint32> FIndexInLevel, FIndexOfParent;
    std::vector<qint16> FLevelOf;
    bool FNoFields = true;
    qint16 FMeasuresLevel = -1, FMeasuresLevelVisibleIndex = -1;
    bool FUseGrandTotalPositionFromMeasure = false;
    TtvxTotalPosition FGrandTotalPosition = tvtp_Before;
    TtvxTypeSortAxis FDefaultTypeSort = md_tsa_ByAxisValue;
    TtvxAxisType FAxisType = at_Standard;
    TtvxShowTotalAs FShowTotalAs = sta_AsTotal;
    qint16 FCountAdditionalGrandTotalFunctions = 0;
    TtvxSetAgrFunc FAdditionalGrandTotalFunctions;
    QString FAdditionalGrandTotalScriptFunction;
    qint16 FSelectedLevelIndex = -1, FSelectedMeasureIndex = -1, FSelectedAdditionalTotalIndex = -1;
    qint32 FSelectedIndexInLevel = -1;
    // Per measure and level (-1 first) the total position read by ReadTotalPositionsOfMeasures.
    std::vector<TtvxTotalPosition> FTotalPositionOfMeasure;
};
