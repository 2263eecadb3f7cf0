// The source tree's shell: construction, clearing and the levels' layout
// (fields, measures, top-N). Building, keying, good records, restructuring and
// the per-node states are the tvxAxisSourceTree*.cpp parts.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

// Calling ClearTree here puts the one grand-total slot in FLevels, so Level(-1) can be used right
// after construction.
TtvxAxisSourceTree::TtvxAxisSourceTree(TtvxAxisContainer *AAxisContainer) : FAxisContainer(AAxisContainer)
{
    ClearTree();
}

TtvxAxisSourceTree::~TtvxAxisSourceTree() = default;

void TtvxAxisSourceTree::ReleaseStorage()
{
    ClearTree();
    // Swapping with a freshly built empty container gives the capacity back, which clear() alone
    // would keep for the next build.
    auto drop = [](auto &AStorage) { std::decay_t<decltype(AStorage)>().swap(AStorage); };
    drop(FSpareLevels);
    drop(FKeys);
    FPlain = TPlainNodes();
    drop(FUV);
    drop(FCombined);
    for (auto *v : {&FPerm, &FTmp, &FSortedKey, &FTmpKey, &FCounts, &FHistograms, &FKeyTable,
                    &FFoldedTable, &FNextOfLeaf, &FLeafScratch, &FRecords, &FSourceOrderIndexes})
        drop(*v);
    // The level vector is shrunk and then given back its single grand-total slot, which every
    // other method expects at element 0.
    FLevels.clear();
    FLevels.shrink_to_fit();
    FLevels.resize(1);
}

void TtvxAxisSourceTree::ClearTree()
{
    // Element 0, the grand total, always remains; all deeper levels are dropped together with
    // their states.
    FLevels.clear();
    FLevels.resize(1);
    FRecords.clear();
    FSourceOrderIndexes.clear();
    FRecordsPending = FOrderPending = false;
    FKeyLeavesValid = FKeyIsLeaf = false;
    FKeptOfLeafValid = false;
    FFoldedFromKeys = false;
    // No levels are recorded, so no key digits are kept from the last counting fill.
    FKeyDigits = TKeyDigits(0);
    FPlain.Levels.clear();
    FOtherStates.clear();
    FFieldIndexOfLevel.clear();
    FLevelCount = 0;
    FGoodRecordCount = 0;
    FFullRecordCount = 0;
    FMeasuresCount = 0;
    FMeasuresLevel = -1;
    AFilled = false;
}

TtvxAxisField *TtvxAxisSourceTree::FieldOfLevel(int ALevel) const
{
    // There is no guard for the grand total here, so ALevel must be 0 .. LevelCount-1, unlike the
    // public FieldIndexOfLevel.
    return FAxisContainer->Fields()->GetItem(FFieldIndexOfLevel[size_t(ALevel)]);
}

// --- levels ---

bool TtvxAxisSourceTree::HasMembersLevel() const
{
    for (int i = 0; i < FLevelCount; ++i)
        if (Level(i).FLevelType == tvATLT_SubGroup)
            return true;
    return false;
}

bool TtvxAxisSourceTree::FormsOthers(qint16 AField) const
{
    const TtvxTopNs *topNs = FAxisContainer->Slice()->TopNs();
    // Other nodes are formed only with an active single-step top-N that is not a filter and whose
    // rule is active on this field; a slice without top-Ns gives false.
    return topNs && topNs->ActiveCount() > 0 && topNs->Step() == 1 && !topNs->AsFilter() &&
           FAxisContainer->Fields()->GetItem(AField)->TopNProcessor()->Active();
}

void TtvxAxisSourceTree::MarkTopNLevels()
{
    // Members levels are never checked for Other nodes.
    for (int i = 0; i < FLevelCount; ++i)
        Level(i).FTopNCheck = Level(i).FLevelType != tvATLT_SubGroup && FormsOthers(FFieldIndexOfLevel[size_t(i)]);
}

void TtvxAxisSourceTree::ReadMeasures()
{
    const TtvxMeasuresContainer *mc = FAxisContainer->Slice()->MeasuresContainer();
    // Measures count only when they are placed on this axis; otherwise level -1 and count 0 mark
    // their absence.
    if (mc && mc->Container() == FAxisContainer) {
        const int p = mc->Position();
        const int fields = FAxisContainer->Fields()->Count();
        // A field position counts the members levels above it as tree levels.
        int level = FLevelCount;
        // The measures level is the first tree level whose field index reaches p. For example,
        // with fields {0,2,3} on levels 0..2 and p = 2, the level is 1. A p outside 0 .. fields-1
        // keeps FLevelCount, which puts the measures below the last level.
        if (p >= 0 && p < fields)
            for (int i = 0; i < FLevelCount; ++i)
                if (FFieldIndexOfLevel[size_t(i)] >= p) {
                    level = i;
                    break;
                }
        FMeasuresLevel = qint16(level);
        FMeasuresCount = qint16(mc->Count());
    } else {
        FMeasuresLevel = -1;
        FMeasuresCount = 0;
    }
}

TtvxAxisTreeLevelPosType TtvxAxisSourceTree::GetLevelPosType(int i) const
{
    const int m = FMeasuresLevel;
    // With no levels, only the grand total exists, and it counts as the last level.
    if (FLevelCount == 0)
        return m < 0 ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WMeasures_BaseLevel_LastLevel;
    const bool last = i == FLevelCount - 1;
    if (m < 0)
        return last ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WOMeasures_NotLastLevel;
    // Level m-1 is the base, directly above the measures. For example, with m = 2 and four levels:
    // level 1 is the base, level 0 is high, level 2 is low and level 3 is the last.
    if (i == m - 1)
        return last ? tvATLPT_WMeasures_BaseLevel_LastLevel : tvATLPT_WMeasures_BaseLevel_NotLastLevel;
    if (last)
        return tvATLPT_WMeasures_NotBaseLevel_LastLevel;
    return i < m - 1 ? tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel
                     : tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel;
}

TtvxAxisSourceTree::NodePath TtvxAxisSourceTree::PathOf(int ALevel, qint32 ANode) const
{
    return PathIn(FLevels, FFieldIndexOfLevel, ALevel, ANode);
}

TtvxAxisSourceTree::NodePath TtvxAxisSourceTree::PathIn(const std::vector<TtvxSourceTreeLevel> &ALevels,
                                                        const std::vector<qint16> &AFields, int ALevel, qint32 ANode)
{
    NodePath path;
    const auto level = [&ALevels](int i) -> const TtvxSourceTreeLevel & { return ALevels[size_t(i + 1)]; };
    // The loop skips empty nodes, so an empty node's own element is appended after the reverse;
    // this keeps its path distinct from its parent's.
    const bool emptySelf = ALevel >= 0 && level(ALevel).NodeType[size_t(ANode)] == tvATNT_EmptyValue;
    for (int i = ALevel; i >= 0; --i) {
        const TtvxSourceTreeLevel &l = level(i);
        const int type = l.NodeType[size_t(ANode)];
        if (type != tvATNT_EmptyValue)
            path.push_back(PathElement(AFields[size_t(i)], type, l.Key[size_t(ANode)]));
        ANode = l.Parent[size_t(ANode)];
    }
    // The elements were collected from the node up to the root, so reversing puts the root first.
    std::reverse(path.begin(), path.end());
    if (emptySelf)
        path.push_back(PathElement(AFields[size_t(ALevel)], tvATNT_EmptyValue, 0));
    return path;
}
