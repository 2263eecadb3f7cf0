#pragma once

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/UnfilledAllocator.h"

#include <map>
#include <set>
#include <vector>

class TtvxAxisContainer;
class TtvxAxisField;
class TtvxTopNs;

// One level of an axis source tree: its nodes in depth-first order (a node's
// position is its IndexInProp) and the per-node state lists addressed by it.
struct TtvxSourceTreeLevel {
    TtvxAxisTreeLevelPosType FLevelPosType = tvATLPT_WOMeasures_LastLevel;
    TtvxAxisTreeLevelType FLevelType = tvATLT_Simple;
    bool FGSubLevelVisible = false;
    qint32 FGroupExpandedCount = 0;
    qint32 FHiddenCount = 0; // bit 0x10 marks in the self, total, additional-total and measures lists
    qint16 FPropSelfCount = 0, FPropTotalSelfCount = 0, FPropAdditionalTotalSelfCount = 0, FPropMeasuresCount = 0,
           FSizeCount = 1;
    qint32 FGoodNodeCount = 0; // nodes with at least one good record below
    qint32 FFullNodeCount = 0;
    qint32 FCollapsedNodeCount = 0;
    bool FUseCollapsedFromSliceField = true;
    qint32 FCanCollapseNodeMultiplier = 0; // how many self lists carry a collapsed mark
    bool FTopNCheck = false;
    std::vector<std::vector<quint8>> FPropSelf, FPropTotalSelf, FPropAdditionalTotalSelf, FPropMeasures;
    std::vector<std::vector<qint16>> FWidths, FHeights, FAdditionalTotalWidths, FAdditionalTotalHeights;

    // The nodes. Children of a node are contiguous in the level below.
    std::vector<qint32> Key;        // value index, group index, parent's key (empty node) or 0 (Other)
    std::vector<quint8> NodeType;   // TtvxAxisTreeNodeType
    std::vector<qint32> Parent;     // index in the level above; -1 on the grand-total level
    std::vector<qint32> FirstChild; // index in the level below (last level: first position in the records)
    std::vector<qint32> Count;      // children, or records on the last level
    std::vector<quint8> Good;       // set by IndexGoodRecords

    int NodeCount() const { return int(Key.size()); }
    // The hidden-by-user marks in the self, total, additional-total and measures lists (FHiddenCount's count).
    qint32 HiddenMarkCount() const;
    // Room for ACount nodes in every node list.
    void ReserveNodes(size_t ACount);
    // Appends the node of key AKey (AGroupCount group keys come first; AOtherKey, when not -1, is
    // the top-N Other node's) under node AParent of AUp.
    void AppendNode(qint32 AKey, int AGroupCount, const TtvxSourceTreeLevel &AUp, qint32 AParent, qint32 AFirstChild,
                    qint32 AOtherKey = -1);

    // AEdit(ATo's list, AFrom's list) for every kind of state and size list of two levels.
    template <class To, class From, class Edit>
    static void EachStateList(To &ATo, From &AFrom, const Edit &AEdit)
    {
        AEdit(ATo.FPropSelf, AFrom.FPropSelf);
        AEdit(ATo.FPropTotalSelf, AFrom.FPropTotalSelf);
        AEdit(ATo.FPropAdditionalTotalSelf, AFrom.FPropAdditionalTotalSelf);
        AEdit(ATo.FPropMeasures, AFrom.FPropMeasures);
        AEdit(ATo.FWidths, AFrom.FWidths);
        AEdit(ATo.FHeights, AFrom.FHeights);
        AEdit(ATo.FAdditionalTotalWidths, AFrom.FAdditionalTotalWidths);
        AEdit(ATo.FAdditionalTotalHeights, AFrom.FAdditionalTotalHeights);
    }
};

// The tree of the distinct value combinations of an axis's fields over all
// records of the cube, with the per-node state that outlives axis rebuilds.
class TtvxAxisSourceTree : public TObject {
public:
    explicit TtvxAxisSourceTree(TtvxAxisContainer *AAxisContainer);
    ~TtvxAxisSourceTree() override;

    void ClearTree();
    // ClearTree, and the memory kept for the next build given back.
    void ReleaseStorage();
    void BuildSourceTree();
    // Builds the nodes again for the top-N rules' current state (Other nodes formed or dropped),
    // keeping every node's states and sizes and the expanded groups.
    void RebuildKeepingStates();
    void IndexGoodRecords(bool AUseAxisLevels);
    void MeasuresChanged();
    // The per-measure state lists (collapsed, hidden, sizes) follow a measure inserted at AIndex,
    // deleted at AIndex or moved, so that every node keeps its state per measure. Call before
    // MeasuresChanged, while the lists still have the old measure count.
    void InsertMeasureLists(int AIndex);
    void DeleteMeasureLists(int AIndex);
    void MoveMeasureLists(int AFrom, int ATo);
    void AndPropertyBits(quint8 AMask);
    // Expands or collapses one group node, given by its axis-tree index on a real level, under every
    // measure at once. True when it changed: a change is then open on the slice, to be applied.
    bool SetGroupExpanded(qint16 ARealLevel, qint32 ANodeIndex, bool AExpanded);
    TtvxAxisTreeLevelPosType GetLevelPosType(int ALevel) const;

    int LevelCount() const { return FLevelCount; }
    // ALevel from -1 (the grand total) to LevelCount-1.
    TtvxSourceTreeLevel &Level(int ALevel) { return FLevels[size_t(ALevel + 1)]; }
    const TtvxSourceTreeLevel &Level(int ALevel) const { return FLevels[size_t(ALevel + 1)]; }
    qint16 FieldIndexOfLevel(int ALevel) const { return ALevel < 0 ? -1 : FFieldIndexOfLevel[size_t(ALevel)]; }
    const std::vector<qint32> &Records() const
    {
        if (FRecordsPending)
            WriteRecordLists();
        return FRecords;
    }
    const std::vector<qint32> &SourceOrderIndexes() const
    {
        if (FRecordsPending || FOrderPending)
            WriteRecordLists();
        return FSourceOrderIndexes;
    }
    // Whether the last build counted the records per key instead of sorting them: the leaf of
    // each record is then known without the record list.
    bool KnowsLeafOfRecords() const { return FKeyLeavesValid; }
    // The good records of each leaf when the last indexing counted them (under a top-N filter), else null.
    const qint32 *GoodCountOfLeaves() const { return FKeptOfLeafValid ? FKeptOfLeaf.data() : nullptr; }
    // The leaf (its index on the last level) of records 0 .. ACount-1 (at most FullRecordCount),
    // when KnowsLeafOfRecords.
    void FillLeafOfRecords(int ACount, qint32 *AOut) const;
    // The leaf of every record in place when it is the record's own key (every key of the count
    // present); nullptr otherwise. FullRecordCount entries, valid until the next build.
    const qint32 *LeafOfRecordsInPlace() const { return FKeyLeavesValid && FKeyIsLeaf ? FCombined.data() : nullptr; }
    // Each record's key (FullRecordCount entries), the count of keys and the leaf of a key that
    // some record has, when KnowsLeafOfRecords: a table per key then serves every record in one read.
    const qint32 *KeyOfRecords() const { return FCombined.data(); }
    qint32 KeyCount() const { return qint32(FKeyTable.size()); }
    qint32 LeafOfKey(qint32 AKey) const { return FKeyIsLeaf ? AKey : FKeyTable[size_t(AKey)]; }
    // Counts the builds of the nodes, so that a reader can tell whether FillLeafOfRecords still
    // belongs to the tree it saw.
    quint32 BuildSerial() const { return FBuildSerial; }
    int GoodRecordCount() const { return FGoodRecordCount; }
    int FullRecordCount() const { return FFullRecordCount; }
    qint16 MeasuresLevel() const { return FMeasuresLevel; }
    qint16 MeasuresCount() const { return FMeasuresCount; }
    bool Filled() const { return AFilled; }
    // The good index of a record under the filter manager (and top-N), -1 when not good.
    int GoodIndexOf(int ARecIndex) const;

private:
    using NodePath = std::vector<qint64>;
    // The digits of the records' keys: per level its group count, the range of its keys and the
    // key of its top-N Other node (-1: none).
    struct TKeyDigits {
        explicit TKeyDigits(int ALevels)
            : Groups(size_t(ALevels), 0), Range(size_t(ALevels), 1), Other(size_t(ALevels), -1)
        {
        }
        std::vector<int> Groups, Range;
        std::vector<qint32> Other;
        // The range of the mixed-radix key over all levels.
        qint64 KeyRange() const;
    };

    // Levels (tvxAxisSourceTree.cpp).
    TtvxAxisField *FieldOfLevel(int ALevel) const;
    bool HasMembersLevel() const;
    // Whether axis field AField forms a top-N Other node in this build.
    bool FormsOthers(qint16 AField) const;
    // The levels that form top-N Other nodes in this build.
    void MarkTopNLevels();
    void ReadMeasures();
    // A node's identity across rebuilds: the (field, type, key) of it and its ancestors. Empty
    // members-level nodes are left out of their descendants' paths, so that inserting or removing
    // a members level keeps the identity of the nodes below it.
    NodePath PathOf(int ALevel, qint32 ANode) const;
    // The same in the levels ALevels (element i+1 holds level i) of the fields AFields.
    static NodePath PathIn(const std::vector<TtvxSourceTreeLevel> &ALevels, const std::vector<qint16> &AFields,
                           int ALevel, qint32 ANode);
    static qint64 PathElement(int AField, int AType, qint32 AKey)
    {
        return (qint64(AField) << 40) | (qint64(AType) << 32) | qint64(quint32(AKey));
    }

    // Building (tvxAxisSourceTreeBuild.cpp). The steps of a fill from the records, in order:
    // each record's key (one key folded while the values are read, else a column per level
    // combined afterwards), then a count per key, or a sort and one pass that opens the nodes.
    static void ResetLevel(TtvxSourceTreeLevel &ALevel);
    // Empties the node lists of every level (the last level's keep their length) and sets up the
    // grand total for a fill; the record lists and key tables of the last fill no longer hold.
    void StartFill();
    void FillNodes(const std::set<NodePath> &AExpandedGroups);
    void FillWithoutLevels(int ARecordCount);
    // Debug builds check the filled tree's shape.
    void CheckNodes() const;
    bool SortByOneKey(int ARecordCount, qint64 ARange);
    void CountDigits(int ARecordCount, int APasses, int ADigitBits, qint32 AMask);
    void SortLevelByLevel(int ARecordCount, const TKeyDigits &ADigits);
    qint32 AppendChild(int ALevel, qint32 AParent, qint32 AKey, qint32 AFirstChild, const TKeyDigits &ADigits);
    void OpenNodesInOrder(int ARecordCount, bool AOneKey, bool ABucketRuns, const TKeyDigits &ADigits);
    void FillNodesByCounting(int ARecordCount, qint64 ARange, const TKeyDigits &ADigits);
    void CountKeys(int ARecordCount, qint64 ARange);
    void NodesFromKeyCounts(std::vector<qint32> &ATable, const TKeyDigits &ADigits);

    // Keys of the records (tvxAxisSourceTreeKeys.cpp).
    bool FoldKeysWhileReading(int ARecordCount, TKeyDigits &ADigits);
    bool FoldLevelKey(int ALevel, int ARecordCount, bool &ARawFirst, qint64 &ARange, TKeyDigits &ADigits);
    // Gives the records that level ALevel's rule puts into Other the key AOther (one per record in AKeys).
    void KeyOtherRecords(int ALevel, qint32 *AKeys, qint32 AOther) const;
    void KeyEveryLevel(int ARecordCount, const std::set<NodePath> &AExpandedGroups, TKeyDigits &ADigits);
    void KeyMembersLevel(int ALevel, int ARecordCount, const std::set<NodePath> &AExpandedGroups,
                         TKeyDigits &ADigits);
    void KeyFieldLevel(int ALevel, int ARecordCount, TKeyDigits &ADigits);
    bool CombineLevelKeys(int ARecordCount, const TKeyDigits &ADigits);

    // Good records (tvxAxisSourceTreeGoodRecords.cpp): the leaves marked one of three ways, then
    // their ancestors.
    void MarkEveryLeafGood(bool AOrderLater);
    void OrderKeptRecords(const TtvxTopNs &ATopNs);
    void MarkGoodLeavesByRecords(bool ASourceAllGood, const TtvxTopNs *ATopNs);
    void MarkGoodAncestors();
    void StoreCollapsedOfFields();
    // Derives the pending record list and ordinals from the leaf of each record.
    void WriteRecordLists() const;

    // Restructuring (tvxAxisSourceTreeRestructure.cpp).
    using NodesByPath = std::map<NodePath, std::pair<int, qint32>>; // level and index of a node by path
    void Restructure();
    // Puts in place, empty, the levels for the expanded groups AExpanded and answers the levels
    // they replace.
    std::vector<TtvxSourceTreeLevel> LayOutLevels(const std::set<NodePath> &AExpanded);
    // Whether the levels are those of AOld (fields AOldFields): the same fields, members levels alike.
    bool SameLevelsAs(const std::vector<TtvxSourceTreeLevel> &AOld, const std::vector<qint16> &AOldFields) const;
    std::set<NodePath> GroupsWithANode(const std::set<NodePath> &AExpanded) const;
    // A node's collapsed marks from its level field's fold.
    void TakeFoldOfField(int ALevel, qint32 ANode);
    std::set<NodePath> ExpandedGroupPaths() const;
    static std::set<NodePath> ReachableGroupPaths(const std::set<NodePath> &AExpanded);
    std::vector<TtvxSourceTreeLevel> LevelsForGroups(const std::set<NodePath> &AExpanded,
                                                     std::vector<qint16> &AFields) const;
    void CarryNodeStates(const std::vector<TtvxSourceTreeLevel> &AOld, const NodesByPath *AWhere);
    // The states of every top-N Other node and of the nodes below it, by path, into FOtherStates.
    void KeepOtherStates();
    static void MatchChildren(const TtvxSourceTreeLevel &AUp, const TtvxSourceTreeLevel &AOldUp,
                              const TtvxSourceTreeLevel &ALevel, const TtvxSourceTreeLevel &AOldLevel,
                              const std::vector<qint32> &AOldOfParent, std::vector<qint32> &AOldOf);
    // The Other nodes folded into the plain tree AOld (the levels before a rebuild) from its keys,
    // without reading a record; false when the tree must be filled from the records instead.
    bool FoldOthersFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld);
    bool CanFoldFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld) const;
    // Keeps the node lists of the plain tree that the Others tree was folded from.
    void KeepPlainNodes(std::vector<TtvxSourceTreeLevel> &AOld);
    // The plain tree kept by the last fold, back in place of the Others tree; false when there is none.
    bool RestorePlainNodes();

    // Per-node state lists (tvxAxisSourceTreeStates.cpp).
    void PrepareLevel(int ALevel);
    void ResizeLists(int ALevel);
    // Applies AEdit to every block of per-measure lists of every level: AEdit(lists, block size).
    template <class Edit>
    void EditMeasureLists(const Edit &AEdit);

    TtvxAxisContainer *FAxisContainer; // the owning axis; not owned
    std::vector<TtvxSourceTreeLevel> FLevels; // element i+1 holds level i
    // Both lists are written when first read after a build that counted keys (they are then
    // derived from each record's leaf); the slice's own stages never need them in that case.
    mutable std::vector<qint32> FRecords;            // record numbers in leaf order, ascending within a leaf
    mutable std::vector<qint32> FSourceOrderIndexes; // good index -> ordinal in the tree's record order
    mutable bool FRecordsPending = false;            // FRecords not yet written
    mutable bool FOrderPending = false;              // FSourceOrderIndexes not yet written (every record good)
    // After a counting build: FCombined holds each record's key and FKeyTable each present key's
    // leaf; with every key of the range present the key is the leaf itself.
    bool FKeyLeavesValid = false;
    bool FKeyIsLeaf = false;
    std::vector<qint32> FKeptOfLeaf; // good records per leaf, from OrderKeptRecords
    bool FKeptOfLeafValid = false;
    quint32 FBuildSerial = 0;
    qint32 FLevelCount = 0;
    std::vector<qint16> FFieldIndexOfLevel;
    qint32 FGoodRecordCount = 0;
    qint32 FFullRecordCount = 0;
    qint16 FMeasuresCount = 0;
    qint16 FMeasuresLevel = -1;
    bool AFilled = false;
    // The digits of the records' keys at the last counting fill (no levels: none).
    TKeyDigits FKeyDigits{0};
    // The nodes were folded into Other nodes from the keys of the plain tree kept in FPlain: the
    // records keep their plain keys, and FKeyTable maps each to its leaf in the folded tree.
    bool FFoldedFromKeys = false;
    struct TPlainNodes {
        std::vector<TtvxSourceTreeLevel> Levels; // node lists only; element i+1 holds level i
        std::vector<qint32> KeyTable;
        bool KeyIsLeaf = false;
    } FPlain;
    // The states of the Other nodes and of their descendants at the last restructuring, by path
    // (each a level of one node): the Other nodes go while the top-N rules rank the members and
    // come back after, and take their states back from here. Emptied by every build.
    std::map<NodePath, TtvxSourceTreeLevel> FOtherStates;
    // Scratch of FillNodes, kept for the next build.
    std::vector<std::vector<qint32>> FKeys;
    std::vector<TtvxSourceTreeLevel> FSpareLevels; // emptied levels beyond the current count, by position
    // The value and key columns are written whole right after they grow: never filled first.
    TUnfilledVector<qint32> FUV, FCombined;
    std::vector<qint32> FPerm, FTmp, FSortedKey, FTmpKey, FCounts, FHistograms, FKeyTable, FFoldedTable;
    mutable std::vector<qint32> FNextOfLeaf, FLeafScratch;
};
