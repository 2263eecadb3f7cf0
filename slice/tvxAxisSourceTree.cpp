#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxRecordBuffer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <numeric>

TtvxAxisSourceTree::TtvxAxisSourceTree(TtvxAxisContainer *AAxisContainer) : FAxisContainer(AAxisContainer)
{
    ClearTree();
}

TtvxAxisSourceTree::~TtvxAxisSourceTree() = default;

// A node for key AKey: group indexes first, then value indexes; on a sub-group level key 0 is the
// empty node, which carries its parent's key.
void TtvxSourceTreeLevel::AppendNode(qint32 AKey, int AGroupCount, const TtvxSourceTreeLevel &AUp, qint32 AParent,
                                     qint32 AFirstChild, qint32 AOtherKey)
{
    if (AKey == AOtherKey) {
        Key.push_back(0);
        NodeType.push_back(tvATNT_OtherValue);
    } else if (FLevelType == tvATLT_SubGroup) {
        Key.push_back(AKey > 0 ? AKey - 1 : AUp.Key[size_t(AParent)]);
        NodeType.push_back(AKey > 0 ? tvATNT_SimpleValue : tvATNT_EmptyValue);
    } else {
        Key.push_back(AKey < AGroupCount ? AKey : AKey - AGroupCount);
        NodeType.push_back(AKey < AGroupCount ? tvATNT_GroupValue : tvATNT_SimpleValue);
    }
    Parent.push_back(AParent);
    FirstChild.push_back(AFirstChild);
    Count.push_back(0);
}

void TtvxSourceTreeLevel::ReserveNodes(size_t ACount)
{
    ReserveBulk(Key, ACount);
    ReserveBulk(NodeType, ACount);
    ReserveBulk(Parent, ACount);
    ReserveBulk(FirstChild, ACount);
    ReserveBulk(Count, ACount);
}

void TtvxAxisSourceTree::ReleaseStorage()
{
    ClearTree();
    auto drop = [](auto &AStorage) { std::decay_t<decltype(AStorage)>().swap(AStorage); };
    drop(FSpareLevels);
    drop(FKeys);
    FPlain = TPlainNodes();
    drop(FUV);
    drop(FCombined);
    for (auto *v : {&FPerm, &FTmp, &FSortedKey, &FTmpKey, &FCounts, &FHistograms, &FKeyTable,
                    &FFoldedTable, &FNextOfLeaf, &FLeafScratch, &FRecords, &FSourceOrderIndexes})
        drop(*v);
    FLevels.clear();
    FLevels.shrink_to_fit();
    FLevels.resize(1);
}

void TtvxAxisSourceTree::ClearTree()
{
    FLevels.clear();
    FLevels.resize(1);
    FRecords.clear();
    FSourceOrderIndexes.clear();
    FRecordsPending = FOrderPending = false;
    FKeyLeavesValid = FKeyIsLeaf = false;
    FKeptOfLeafValid = false;
    FFoldedFromKeys = false;
    FKeyDigits = TKeyDigits(0);
    FPlain.Levels.clear();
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
    return FAxisContainer->Fields()->GetItem(FFieldIndexOfLevel[size_t(ALevel)]);
}

int TtvxAxisSourceTree::GoodIndexOf(int ARecIndex) const
{
    return FAxisContainer->Slice()->GetGoodIndex(ARecIndex);
}

void TtvxAxisSourceTree::MarkTopNLevels()
{
    const TtvxTopNs *topNs = FAxisContainer->Slice()->TopNs();
    const bool others = topNs && topNs->ActiveCount() > 0 && topNs->Step() == 1 && !topNs->AsFilter();
    for (int i = 0; i < FLevelCount; ++i)
        Level(i).FTopNCheck = others && Level(i).FLevelType != tvATLT_SubGroup &&
                              FieldOfLevel(i)->TopNProcessor()->Active();
}

void TtvxAxisSourceTree::KeyOtherRecords(int ALevel, qint32 *AKeys, qint32 AOther) const
{
    const TtvxTopNProcessor *rule = FieldOfLevel(ALevel)->TopNProcessor();
    const TtvxSliceSource *src = FAxisContainer->Slice()->Source();
    // With every record good a record's good index is the record's own.
    if (src->GoodRecordCount() == FFullRecordCount) {
        for (int r = 0; r < FFullRecordCount; ++r)
            if (rule->GetIsOther(r))
                AKeys[r] = AOther;
        return;
    }
    for (int r = 0; r < FFullRecordCount; ++r) {
        const int g = src->GetGoodIndex(r);
        if (g >= 0 && rule->GetIsOther(g))
            AKeys[r] = AOther;
    }
}

void TtvxAxisSourceTree::ReadMeasures()
{
    const TtvxMeasuresContainer *mc = FAxisContainer->Slice()->MeasuresContainer();
    if (mc && mc->Container() == FAxisContainer) {
        const int p = mc->Position();
        const int fields = FAxisContainer->Fields()->Count();
        // A field position counts the members levels above it as tree levels.
        int level = FLevelCount;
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
    if (FLevelCount == 0)
        return m < 0 ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WMeasures_BaseLevel_LastLevel;
    const bool last = i == FLevelCount - 1;
    if (m < 0)
        return last ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WOMeasures_NotLastLevel;
    if (i == m - 1)
        return last ? tvATLPT_WMeasures_BaseLevel_LastLevel : tvATLPT_WMeasures_BaseLevel_NotLastLevel;
    if (last)
        return tvATLPT_WMeasures_NotBaseLevel_LastLevel;
    return i < m - 1 ? tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel
                     : tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel;
}

void TtvxAxisSourceTree::PrepareLevel(int i)
{
    TtvxSourceTreeLevel &l = Level(i);
    l.FLevelPosType = GetLevelPosType(i);
    const int M = FMeasuresCount;
    const int A = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(i);
    // Lists per position type: self, total, additional total, measures, collapse.
    const int table[7][5] = {
        {1, 1, A, 0, 1}, {1, 0, 0, 0, 0}, {1, M, M * A, 0, 1}, {M, M, M * A, 0, M},
        {M, 0, 0, 0, 0}, {1, M, M * A, M, 1}, {1, 0, 0, M, 0},
    };
    const int *t = table[l.FLevelPosType];
    l.FPropSelfCount = qint16(t[0]);
    l.FPropTotalSelfCount = qint16(t[1]);
    l.FPropAdditionalTotalSelfCount = qint16(t[2]);
    l.FPropMeasuresCount = qint16(t[3]);
    l.FCanCollapseNodeMultiplier = t[4];
    l.FSizeCount = qint16(std::max(M, 1));
}

// Each list kind gets its count of lists, FFullNodeCount long; an added list copies the kind's
// first list when there was one, so that node states carry over to new measures.
void TtvxAxisSourceTree::ResizeLists(int i)
{
    TtvxSourceTreeLevel &l = Level(i);
    const size_t n = size_t(l.FFullNodeCount);
    auto fit = [n](auto &lists, int count, bool copyFirst) {
        // The first list stays as it is when it fits, so the others can copy it in place.
        const bool firstFits = !lists.empty() && lists.front().size() == n;
        lists.resize(size_t(count));
        for (size_t k = 0; k < lists.size(); ++k) {
            auto &list = lists[k];
            if (list.size() == n)
                continue;
            // Assigned in place: a list keeps the storage it had.
            ReserveBulk(list, n);
            if (copyFirst && firstFits)
                list.assign(lists.front().begin(), lists.front().end());
            else
                list.assign(n, 0);
        }
    };
    fit(l.FPropSelf, l.FPropSelfCount, true);
    fit(l.FPropTotalSelf, l.FPropTotalSelfCount, true);
    fit(l.FPropAdditionalTotalSelf, l.FPropAdditionalTotalSelfCount, true);
    fit(l.FPropMeasures, l.FPropMeasuresCount, true);
    fit(l.FWidths, l.FSizeCount, false);
    fit(l.FHeights, l.FSizeCount, false);
    fit(l.FAdditionalTotalWidths, l.FPropAdditionalTotalSelfCount, false);
    fit(l.FAdditionalTotalHeights, l.FPropAdditionalTotalSelfCount, false);
}

// --- build ---

// The records are ordered by their level keys with a stable counting sort per level, deepest
// level first; one pass over the ordered records then opens a node wherever a key changes.
// Children thus come out in key order (groups, then values, Other last) and each leaf's
// records ascending.
void TtvxAxisSourceTree::BuildSourceTree()
{
    std::vector<TtvxSourceTreeLevel> levels = std::move(FLevels);
    // The record list's storage becomes the sort's permutation (already sized: no fill).
    std::vector<qint32> records;
    records.swap(FRecords);
    ClearTree();
    if (FPerm.size() < records.size())
        FPerm.swap(records);
    FLevelCount = FAxisContainer->Fields()->Count();
    FFieldIndexOfLevel.resize(size_t(FLevelCount));
    // Levels beyond the new count keep their storage aside for a later, deeper axis.
    const size_t want = size_t(FLevelCount + 1);
    if (FSpareLevels.size() < std::max(levels.size(), want))
        FSpareLevels.resize(std::max(levels.size(), want));
    for (size_t i = want; i < levels.size(); ++i)
        if (FSpareLevels[i].Key.capacity() < levels[i].Key.capacity())
            std::swap(FSpareLevels[i], levels[i]);
    const size_t had = levels.size();
    levels.resize(want);
    for (size_t i = had; i < want; ++i)
        std::swap(levels[i], FSpareLevels[i]);
    for (TtvxSourceTreeLevel &l : levels)
        ResetLevel(l);
    FLevels = std::move(levels);
    for (int i = 0; i < FLevelCount; ++i) {
        FFieldIndexOfLevel[size_t(i)] = qint16(i);
        TtvxSliceField *f = FieldOfLevel(i)->SliceField();
        Level(i).FLevelType = f && f->HasGroups() ? tvATLT_HasGroup : tvATLT_Simple;
    }
    MarkTopNLevels();
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i)
        PrepareLevel(i);
    Level(-1).FUseCollapsedFromSliceField = false;
    FillNodes({});
    CheckNodes();
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FFullNodeCount = l.NodeCount();
        l.FGoodNodeCount = i < 0 ? 1 : 0;
        ResizeLists(i);
    }
    AFilled = true;
}

// A node's identity across rebuilds: the (field, type, key) of it and its ancestors. Empty
// members-level nodes are left out of their descendants' paths, so that inserting or removing
// a members level keeps the identity of the nodes below it.
static qint64 PathElement(int AField, int AType, qint32 AKey)
{
    return (qint64(AField) << 40) | (qint64(AType) << 32) | qint64(quint32(AKey));
}

TtvxAxisSourceTree::NodePath TtvxAxisSourceTree::PathOf(int ALevel, qint32 ANode) const
{
    NodePath path;
    const bool emptySelf = ALevel >= 0 && Level(ALevel).NodeType[size_t(ANode)] == tvATNT_EmptyValue;
    for (int i = ALevel; i >= 0; --i) {
        const TtvxSourceTreeLevel &l = Level(i);
        const int type = l.NodeType[size_t(ANode)];
        if (type != tvATNT_EmptyValue)
            path.push_back(PathElement(FFieldIndexOfLevel[size_t(i)], type, l.Key[size_t(ANode)]));
        ANode = l.Parent[size_t(ANode)];
    }
    std::reverse(path.begin(), path.end());
    if (emptySelf)
        path.push_back(PathElement(FFieldIndexOfLevel[size_t(ALevel)], tvATNT_EmptyValue, 0));
    return path;
}

// The records are ordered by their level keys with a stable counting sort per level, deepest
// level first; one pass over the ordered records then opens a node wherever a key changes.
// Children thus come out in key order (groups, then values, Other last) and each leaf's
// records ascending. On a members level a record of an expanded group keys by its own value;
// every other record gets the single empty child of its node on the group level.
namespace {

void ClearNodeLists(TtvxSourceTreeLevel &ALevel)
{
    ALevel.Key.clear();
    ALevel.NodeType.clear();
    ALevel.Parent.clear();
    ALevel.FirstChild.clear();
    ALevel.Count.clear();
}

void SwapNodeLists(TtvxSourceTreeLevel &A, TtvxSourceTreeLevel &B)
{
    A.Key.swap(B.Key);
    A.NodeType.swap(B.NodeType);
    A.Parent.swap(B.Parent);
    A.FirstChild.swap(B.FirstChild);
    A.Count.swap(B.Count);
}

} // namespace

void TtvxAxisSourceTree::StartFill()
{
    TtvxSlice *slice = FAxisContainer->Slice();
    FFullRecordCount = slice->Active() ? slice->Source()->RecordCount() : 0;
    FRecordsPending = FOrderPending = false;
    FKeyLeavesValid = FKeyIsLeaf = false;
    FKeptOfLeafValid = false;
    FFoldedFromKeys = false;
    FKeyDigits = TKeyDigits(0);
    ++FBuildSerial;
    // The last level's node lists keep their length: the way that fills them sizes them (a count
    // by key overwrites them in place, without filling them with zeros first).
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        if (i < FLevelCount - 1)
            ClearNodeLists(l);
        l.Good.clear();
    }
    TtvxSourceTreeLevel &gt = Level(-1);
    gt.Key = {0};
    gt.NodeType = {tvATNT_SimpleValue};
    gt.Parent = {-1};
    gt.FirstChild = {0};
    gt.Count = {0};
    gt.FGoodNodeCount = gt.FFullNodeCount = 1;
}

void TtvxAxisSourceTree::FillNodes(const std::set<NodePath> &AExpandedGroups)
{
    StartFill();
    // A fill from the records leaves no plain tree to go back to.
    FPlain.Levels.clear();
    const int N = FFullRecordCount;
    if (N <= 0 || FLevelCount == 0) {
        FillWithoutLevels(N);
        return;
    }
    // The scratch columns stay allocated between builds (a rebuild then touches no fresh memory).
    ReserveBulk(FUV, size_t(N));
    FUV.resize(size_t(N));
    TKeyDigits digits(FLevelCount);
    bool oneKey = !HasMembersLevel() && FoldKeysWhileReading(N, digits);
    if (!oneKey) {
        KeyEveryLevel(N, AExpandedGroups, digits);
        oneKey = CombineLevelKeys(N, digits);
    }
    const qint64 range = oneKey ? digits.KeyRange() : 0; // one key fits 31 bits
    // A key range not much wider than the record count: count the records per key instead of sorting.
    if (oneKey && range <= std::min<qint64>(qint64(N) * 2 + 4096, qint64(1) << 24)) {
        FillNodesByCounting(N, range, digits);
        return;
    }
    ClearNodeLists(Level(FLevelCount - 1));
    for (std::vector<qint32> *v : {&FPerm, &FTmp}) {
        ReserveBulk(*v, size_t(N));
        v->resize(size_t(N));
    }
    bool bucketRuns = false;
    if (oneKey)
        bucketRuns = SortByOneKey(N, range);
    else
        SortLevelByLevel(N, digits);
    OpenNodesInOrder(N, oneKey, bucketRuns, digits);
    FRecords.swap(FPerm);
}

// Without field levels the grand total holds every record in order (the list is written when first
// read); without records there are no nodes below it.
void TtvxAxisSourceTree::FillWithoutLevels(int N)
{
    if (N > 0) {
        FRecords.clear();
        FRecordsPending = true;
        Level(-1).Count[0] = N;
        return;
    }
    ClearNodeLists(Level(FLevelCount - 1));
    FRecords.clear();
}

bool TtvxAxisSourceTree::HasMembersLevel() const
{
    for (int i = 0; i < FLevelCount; ++i)
        if (Level(i).FLevelType == tvATLT_SubGroup)
            return true;
    return false;
}

qint64 TtvxAxisSourceTree::TKeyDigits::KeyRange() const
{
    qint64 range = 1;
    for (int r : Range)
        range *= r;
    return range;
}

// The group of every value of AField (-1: none).
static std::vector<qint32> GroupOfValues(const TtvxSliceField *AField)
{
    std::vector<qint32> groupOf(size_t(std::max(AField->UVCount(), 0)));
    for (size_t v = 0; v < groupOf.size(); ++v)
        groupOf[v] = AField->GetGroupIndexOfUV(int(v));
    return groupOf;
}

// Without members levels every level's key folds straight into one mixed-radix key while the
// level's values are read (radix: the level's group count plus its value count); the per-level key
// columns are then never written. False when the general way must key the levels apart.
bool TtvxAxisSourceTree::FoldKeysWhileReading(int N, TKeyDigits &ADigits)
{
    ReserveBulk(FCombined, size_t(N));
    FCombined.resize(size_t(N));
    bool rawFirst = false;
    qint64 range = 1;
    for (int i = 0; i < FLevelCount; ++i)
        if (!FoldLevelKey(i, N, rawFirst, range, ADigits))
            return false;
    return true;
}

// Level i's digit folded into every record's key. A key too wide for 31 bits, or a value index
// outside its field's count, returns false.
bool TtvxAxisSourceTree::FoldLevelKey(int i, int N, bool &ARawFirst, qint64 &ARange, TKeyDigits &ADigits)
{
    TtvxSliceField *f = FieldOfLevel(i)->SliceField();
    const bool grouped = Level(i).FLevelType == tvATLT_HasGroup;
    const int G = grouped ? f->GroupCount() : 0;
    // A level's Other records read as the value after the last, so they key after every value.
    const bool others = Level(i).FTopNCheck;
    const qint32 otherValue = std::max(f->UVCount(), 1);
    const qint64 radix = qint64(G) + otherValue + (others ? 1 : 0);
    ARange *= radix;
    if (ARange > 0x7FFFFFFF)
        return false;
    const std::vector<qint32> groupOf = grouped ? GroupOfValues(f) : std::vector<qint32>();
    qint32 *out = FCombined.data();
    // The first level reads straight into the keys, the others into the value scratch.
    qint32 *in = i == 0 ? out : FUV.data();
    f->FillUVIndexes(N, in);
    if (others) {
        // A value index past the field's count would read as Other: the general way takes it.
        if (*std::max_element(in, in + N) >= otherValue)
            return false;
        KeyOtherRecords(i, in, otherValue);
        ADigits.Other[size_t(i)] = G + otherValue;
    }
    const qint32 R = qint32(radix);
    // A plain first level keeps its raw value indexes until the second level folds them in.
    if (i == 0 && !grouped && FLevelCount >= 2) {
        ARawFirst = true;
        ADigits.Range[0] = R;
        return true;
    }
    const bool rawPrev = i == 1 && ARawFirst;
    const qint32 R0 = ADigits.Range[0];
    // The records fold in parallel blocks; each block's largest key and head are kept apart and
    // compared afterwards, so the result does not depend on the threads.
    std::vector<std::pair<qint32, qint32>> blockMax(size_t(WorkerThreads()), {0, 0});
    std::atomic<int> nextBlock{0};
    RunInBlocks(N, RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        qint32 maxKey = 0, maxPrev = 0;
        auto head = [&](qint32 o) {
            if (!rawPrev)
                return o;
            const qint32 v = std::max(o, 0);
            maxPrev = std::max(maxPrev, v);
            return std::min(v, R0 - 1);
        };
        const int from = int(AFrom), to = int(ATo);
        if (grouped) {
            for (int r = from; r < to; ++r) {
                const qint32 v = std::max(in[r], 0);
                const qint32 g = size_t(v) < groupOf.size() ? groupOf[size_t(v)] : -1;
                const qint32 k = g >= 0 && g < G ? g : G + v;
                maxKey = std::max(maxKey, k);
                out[r] = i == 0 ? k : head(out[r]) * R + std::min(k, R - 1);
            }
        } else if (i == 0) {
            for (int r = from; r < to; ++r) {
                const qint32 k = std::max(in[r], 0);
                maxKey = std::max(maxKey, k);
                out[r] = k;
            }
        } else {
            for (int r = from; r < to; ++r) {
                const qint32 k = std::max(in[r], 0);
                maxKey = std::max(maxKey, k);
                out[r] = head(out[r]) * R + std::min(k, R - 1);
            }
        }
        blockMax[size_t(nextBlock++)] = {maxKey, maxPrev};
    });
    qint32 maxKey = 0, maxPrev = 0;
    for (const auto &[k, p] : blockMax) {
        maxKey = std::max(maxKey, k);
        maxPrev = std::max(maxPrev, p);
    }
    if (maxKey >= R || (rawPrev && maxPrev >= R0))
        return false;
    ADigits.Groups[size_t(i)] = G;
    ADigits.Range[size_t(i)] = R;
    return true;
}

// One key column per level: group g keys as g, value v as G + v, Other after every value.
void TtvxAxisSourceTree::KeyEveryLevel(int N, const std::set<NodePath> &AExpandedGroups, TKeyDigits &ADigits)
{
    const int L = FLevelCount;
    if (FKeys.size() < size_t(L))
        FKeys.resize(size_t(L)); // never shrunk: a deeper axis later reuses the columns
    for (int i = 0; i < L; ++i) {
        auto &k = FKeys[size_t(i)];
        ReserveBulk(k, size_t(N));
        k.resize(size_t(N));
    }
    for (int i = 0; i < L; ++i) {
        FieldOfLevel(i)->SliceField()->FillUVIndexes(N, FUV.data());
        if (Level(i).FLevelType == tvATLT_SubGroup)
            KeyMembersLevel(i, N, AExpandedGroups, ADigits);
        else
            KeyFieldLevel(i, N, ADigits);
    }
}

// On a members level key 0 is the empty child; v + 1 is member v of an expanded group.
void TtvxAxisSourceTree::KeyMembersLevel(int i, int N, const std::set<NodePath> &AExpandedGroups,
                                         TKeyDigits &ADigits)
{
    auto &k = FKeys[size_t(i)];
    const auto &up = FKeys[size_t(i - 1)];
    const int G = ADigits.Groups[size_t(i - 1)];
    qint32 maxKey = 0;
    std::vector<qint64> prefix;
    for (int r = 0; r < N; ++r) {
        k[size_t(r)] = 0;
        if (up[size_t(r)] >= G || AExpandedGroups.empty())
            continue;
        prefix.clear();
        for (int j = 0; j < i; ++j) {
            const qint32 kj = FKeys[size_t(j)][size_t(r)];
            const int Gj = ADigits.Groups[size_t(j)];
            if (Level(j).FLevelType == tvATLT_SubGroup) {
                if (kj > 0)
                    prefix.push_back(PathElement(FFieldIndexOfLevel[size_t(j)], tvATNT_SimpleValue, kj - 1));
            } else {
                prefix.push_back(PathElement(FFieldIndexOfLevel[size_t(j)], kj < Gj ? tvATNT_GroupValue : tvATNT_SimpleValue,
                                             kj < Gj ? kj : kj - Gj));
            }
        }
        if (AExpandedGroups.count(prefix))
            k[size_t(r)] = std::max(FUV[size_t(r)], 0) + 1;
        maxKey = std::max(maxKey, k[size_t(r)]);
    }
    ADigits.Groups[size_t(i)] = 0;
    ADigits.Range[size_t(i)] = maxKey + 1;
}

void TtvxAxisSourceTree::KeyFieldLevel(int i, int N, TKeyDigits &ADigits)
{
    const TtvxSliceField *f = FieldOfLevel(i)->SliceField();
    auto &k = FKeys[size_t(i)];
    const bool grouped = Level(i).FLevelType == tvATLT_HasGroup;
    const int G = grouped ? f->GroupCount() : 0;
    // The group of each value is looked up once.
    const std::vector<qint32> groupOf = grouped ? GroupOfValues(f) : std::vector<qint32>();
    qint32 maxKey = 0;
    for (int r = 0; r < N; ++r) {
        const qint32 v = std::max(FUV[size_t(r)], 0);
        const qint32 g = size_t(v) < groupOf.size() ? groupOf[size_t(v)] : -1;
        k[size_t(r)] = g >= 0 && g < G ? g : G + v;
        maxKey = std::max(maxKey, k[size_t(r)]);
    }
    if (Level(i).FTopNCheck) {
        maxKey = ADigits.Other[size_t(i)] = std::max(maxKey, G + f->UVCount() - 1) + 1;
        KeyOtherRecords(i, k.data(), maxKey);
    }
    ADigits.Groups[size_t(i)] = G;
    ADigits.Range[size_t(i)] = maxKey + 1;
}

// The level keys combined into one mixed-radix key per record, when it fits 31 bits.
bool TtvxAxisSourceTree::CombineLevelKeys(int N, const TKeyDigits &ADigits)
{
    qint64 range = 1;
    for (int i = 0; i < FLevelCount; ++i) {
        range *= ADigits.Range[size_t(i)];
        if (range > 0x7FFFFFFF)
            return false;
    }
    ReserveBulk(FCombined, size_t(N));
    FCombined.resize(size_t(N));
    std::copy(FKeys[0].begin(), FKeys[0].begin() + N, FCombined.begin());
    for (int i = 1; i < FLevelCount; ++i) {
        const qint32 mult = ADigits.Range[size_t(i)];
        const qint32 *k = FKeys[size_t(i)].data();
        for (int r = 0; r < N; ++r)
            FCombined[size_t(r)] = FCombined[size_t(r)] * mult + k[r];
    }
    return true;
}

// The records sorted on their one key by an LSD radix sort of digits of at most 11 bits: every pass
// is stable and its buckets stay in cache. True when one digit was the whole key: its histogram
// (in FHistograms) then gives every leaf's run, and no sorted keys are written.
bool TtvxAxisSourceTree::SortByOneKey(int N, qint64 ARange)
{
    for (std::vector<qint32> *v : {&FSortedKey, &FTmpKey}) {
        ReserveBulk(*v, size_t(N));
        v->resize(size_t(N));
    }
    int bits = 0;
    while ((qint64(1) << bits) < ARange)
        ++bits;
    const int passes = std::max(1, (bits + 10) / 11);
    const int digitBits = (bits + passes - 1) / passes;
    const qint32 mask = qint32((1u << digitBits) - 1);
    const size_t stride = size_t(mask) + 2;
    CountDigits(N, passes, digitBits, mask);
    const qint32 *combined = FCombined.data();
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        FCounts.assign(FHistograms.begin() + qint64(stride) * pass, FHistograms.begin() + qint64(stride) * (pass + 1));
        for (size_t c = 1; c < FCounts.size(); ++c)
            FCounts[c] += FCounts[c - 1];
        qint32 *counts = FCounts.data();
        if (pass == 0 && passes == 1) {
            for (int r = 0; r < N; ++r)
                FPerm[size_t(counts[combined[r]]++)] = r;
            return true;
        }
        if (pass == 0) {
            for (int r = 0; r < N; ++r) {
                const qint32 key = combined[r];
                const qint32 at = counts[(key >> shift) & mask]++;
                FPerm[size_t(at)] = r;
                FSortedKey[size_t(at)] = key;
            }
            continue;
        }
        for (int q = 0; q < N; ++q) {
            const qint32 key = FSortedKey[size_t(q)];
            const qint32 at = counts[(key >> shift) & mask]++;
            FTmp[size_t(at)] = FPerm[size_t(q)];
            FTmpKey[size_t(at)] = key;
        }
        FPerm.swap(FTmp);
        FSortedKey.swap(FTmpKey);
    }
    return false;
}

// A digit's histogram does not depend on the order: all of them come from one read of the keys,
// each shifted by one entry (FHistograms, APasses blocks).
void TtvxAxisSourceTree::CountDigits(int N, int APasses, int ADigitBits, qint32 AMask)
{
    const size_t stride = size_t(AMask) + 2;
    FHistograms.assign(stride * size_t(APasses), 0);
    const qint32 *keyAt = FCombined.data();
    qint32 *h0 = FHistograms.data();
    if (APasses == 1) {
        for (int q = 0; q < N; ++q)
            ++h0[size_t(keyAt[q] & AMask) + 1];
        return;
    }
    qint32 *h1 = h0 + stride;
    qint32 *h2 = APasses > 2 ? h1 + stride : nullptr;
    for (int q = 0; q < N; ++q) {
        const qint32 key = keyAt[q];
        ++h0[size_t(key & AMask) + 1];
        ++h1[size_t((key >> ADigitBits) & AMask) + 1];
        if (h2)
            ++h2[size_t((key >> (2 * ADigitBits)) & AMask) + 1];
    }
}

// A key too wide for one: a stable counting sort per level, deepest level first.
void TtvxAxisSourceTree::SortLevelByLevel(int N, const TKeyDigits &ADigits)
{
    for (int r = 0; r < N; ++r)
        FPerm[size_t(r)] = r;
    for (int i = FLevelCount - 1; i >= 0; --i) {
        const auto &k = FKeys[size_t(i)];
        FCounts.assign(size_t(ADigits.Range[size_t(i)]) + 1, 0);
        for (qint32 r : FPerm)
            ++FCounts[size_t(k[size_t(r)]) + 1];
        for (size_t c = 1; c < FCounts.size(); ++c)
            FCounts[c] += FCounts[c - 1];
        for (qint32 r : FPerm)
            FTmp[size_t(FCounts[size_t(k[size_t(r)])]++)] = r;
        FPerm.swap(FTmp);
    }
}

// Appends the node of key AKey under node AParent of the level above, as the next child of it.
qint32 TtvxAxisSourceTree::AppendChild(int ALevel, qint32 AParent, qint32 AKey, qint32 AFirstChild,
                                       const TKeyDigits &ADigits)
{
    TtvxSourceTreeLevel &lv = Level(ALevel);
    TtvxSourceTreeLevel &up = Level(ALevel - 1);
    const qint32 idx = lv.NodeCount();
    if (up.Count[size_t(AParent)] == 0)
        up.FirstChild[size_t(AParent)] = idx;
    ++up.Count[size_t(AParent)];
    lv.AppendNode(AKey, ADigits.Groups[size_t(ALevel)], up, AParent, AFirstChild, ADigits.Other[size_t(ALevel)]);
    return idx;
}

// One pass over the sorted records opens a node on every level from the first whose key changes.
// With one key an equal key means the same leaf, and a level's key is a digit of it: the current
// node of level i holds the keys [first[i + 1], first[i + 1] + below[i]); a sorted key leaves a node
// when it reaches the node's end, and a new node's digit is the key's offset in its parent's range
// over below[i] (no division on the leaf level).
void TtvxAxisSourceTree::OpenNodesInOrder(int N, bool AOneKey, bool ABucketRuns, const TKeyDigits &ADigits)
{
    const int L = FLevelCount;
    std::vector<qint32> below(static_cast<size_t>(L), 1); // the product of the key ranges below a level
    for (int i = L - 2; i >= 0; --i)
        below[size_t(i)] = below[size_t(i + 1)] * ADigits.Range[size_t(i + 1)];
    // A level has at most as many nodes as records and as key combinations down to it.
    qint64 combinations = 1;
    for (int i = 0; i < L; ++i) {
        combinations = std::min<qint64>(combinations * ADigits.Range[size_t(i)], N);
        Level(i).ReserveNodes(size_t(combinations));
    }
    const qint32 *perm = FPerm.data();
    std::vector<qint32> cur(static_cast<size_t>(L), -1);
    std::vector<qint64> first(static_cast<size_t>(L) + 1, 0), end(static_cast<size_t>(L), 0);
    const qint32 *runCounts = FHistograms.data() + 1; // the count of key k, with bucket runs
    qint32 bucket = 0;
    for (int p = 0; p < N; ++p) {
        const qint32 r = perm[p];
        int d = 0;
        qint64 runKey = 0; // with one key: this leaf's key and its records, the run from p
        int runLength = 1;
        if (AOneKey) {
            if (ABucketRuns) {
                while (runCounts[bucket] == 0)
                    ++bucket;
                runKey = bucket;
                runLength = runCounts[bucket++];
            } else {
                const qint32 *sk = FSortedKey.data();
                runKey = sk[p];
                int q = p + 1;
                while (q < N && sk[q] == runKey)
                    ++q;
                runLength = q - p;
            }
            if (p > 0)
                while (d < L && runKey < end[size_t(d)])
                    ++d;
        } else if (p > 0) {
            const qint32 prev = perm[p - 1];
            while (d < L && FKeys[size_t(d)][size_t(r)] == FKeys[size_t(d)][size_t(prev)])
                ++d;
        }
        for (int i = d; i < L; ++i) {
            qint32 key;
            if (AOneKey) {
                const qint64 offset = runKey - first[size_t(i)];
                const qint32 digit = i == L - 1 ? qint32(offset) : qint32(offset / below[size_t(i)]);
                first[size_t(i) + 1] = first[size_t(i)] + qint64(digit) * below[size_t(i)];
                end[size_t(i)] = first[size_t(i) + 1] + below[size_t(i)];
                key = digit;
            } else {
                key = FKeys[size_t(i)][size_t(r)];
            }
            cur[size_t(i)] = AppendChild(i, i == 0 ? 0 : cur[size_t(i - 1)], key, i == L - 1 ? p : -1, ADigits);
        }
        // With one key the leaf's records are the run of equal keys that starts here.
        Level(L - 1).Count[size_t(cur[size_t(L - 1)])] += runLength;
        p += runLength - 1;
    }
}

// The records counted per key in a table over the whole key range: the leaves are the keys present,
// in key order, so the nodes come out as the sort would give them; the table then maps each key to
// its leaf, and each record's leaf is read from it. The record list (ordered by leaf, ascending
// within one) is only derived when asked for.
void TtvxAxisSourceTree::FillNodesByCounting(int N, qint64 ARange, const TKeyDigits &ADigits)
{
    CountKeys(N, ARange);
    NodesFromKeyCounts(FKeyTable, ADigits);
    FKeyDigits = ADigits;
    // Each record's leaf is read from the table when asked for (mostly straight into the cell store).
    FKeyLeavesValid = true;
    FKeyIsLeaf = qint64(Level(FLevelCount - 1).NodeCount()) == ARange;
    // The record list keeps the permutation's storage for when it is written.
    FRecords.swap(FPerm);
    FRecordsPending = true;
}

// The records of every key of the range in FKeyTable. A small range is counted in parallel blocks,
// a table per block, and the tables are added up (counts: any order gives the same).
void TtvxAxisSourceTree::CountKeys(int N, qint64 ARange)
{
    const qint32 *key = FCombined.data();
    std::vector<qint32> &table = FKeyTable;
    ReserveBulk(table, size_t(ARange));
    table.assign(size_t(ARange), 0);
    const qint64 blockRecords = std::max(RecordBlockRecords(), ARange * 8);
    if (N < 2 * blockRecords) {
        qint32 *t = table.data();
        for (int r = 0; r < N; ++r)
            ++t[key[r]];
        return;
    }
    std::mutex adding;
    RunInBlocks(N, blockRecords, [&](qint64 AFrom, qint64 ATo) {
        std::vector<qint32> counts(size_t(ARange), 0);
        qint32 *t = counts.data();
        for (qint64 r = AFrom; r < ATo; ++r)
            ++t[key[r]];
        const std::lock_guard<std::mutex> lock(adding);
        for (qint64 k = 0; k < ARange; ++k)
            table[size_t(k)] += t[k];
    });
}

// The nodes of the keys present in ATable (its count of records per key over the whole key range),
// in key order, as a sort of the records would give them; ATable then maps each key to its leaf.
void TtvxAxisSourceTree::NodesFromKeyCounts(std::vector<qint32> &ATable, const TKeyDigits &ADigits)
{
    const int L = FLevelCount;
    const qint64 range = qint64(ATable.size());
    qint32 *t = ATable.data();
    qint32 leaves = 0;
    for (qint64 k = 0; k < range; ++k)
        leaves += t[k] != 0 ? 1 : 0;
    // Levels above the leaves grow node by node; a level has at most as many nodes as key
    // combinations down to it and as leaves.
    qint64 combinations = 1;
    for (int i = 0; i < L - 1; ++i) {
        combinations = std::min<qint64>(combinations * ADigits.Range[size_t(i)], leaves);
        TtvxSourceTreeLevel &lv = Level(i);
        const size_t bound = size_t(combinations);
        lv.ReserveNodes(bound);
    }
    // The leaves are written without a branch per key: every key writes the next entry, and only
    // a present key moves on. One entry more than the leaves takes the absent keys at the end.
    TtvxSourceTreeLevel &leaf = Level(L - 1);
    const size_t leafEntries = size_t(leaves) + 1;
    leaf.ReserveNodes(leafEntries);
    leaf.Key.resize(leafEntries);
    leaf.NodeType.resize(leafEntries);
    leaf.Parent.resize(leafEntries);
    leaf.FirstChild.resize(leafEntries);
    leaf.Count.resize(leafEntries);
    qint32 *lKey = leaf.Key.data(), *lParent = leaf.Parent.data(), *lFirst = leaf.FirstChild.data();
    qint32 *lCount = leaf.Count.data();
    quint8 *lType = leaf.NodeType.data();
    const bool leafMembers = leaf.FLevelType == tvATLT_SubGroup;
    const qint32 R = ADigits.Range[size_t(L - 1)];
    const qint32 G = ADigits.Groups[size_t(L - 1)];
    const qint32 otherLeaf = ADigits.Other[size_t(L - 1)];
    const qint64 blocks = range / R; // one block of keys per combination of the levels above
    const size_t upper = size_t(std::max(L - 1, 0));
    std::vector<qint32> digit(upper, 0), cur(upper, -1);
    size_t open = 0; // the levels above whose node for the current block exists
    qint32 n = 0, p = 0;
    for (qint64 b = 0; b < blocks; ++b) {
        qint32 *c = t + b * R;
        qint32 k = 0;
        while (k < R && c[k] == 0)
            ++k;
        if (k < R) {
            for (size_t i = open; i < upper; ++i)
                cur[i] = AppendChild(int(i), i == 0 ? 0 : cur[i - 1], digit[i], -1, ADigits);
            open = upper;
            const qint32 parent = upper > 0 ? cur[upper - 1] : 0;
            TtvxSourceTreeLevel &up = Level(L - 2);
            const qint32 parentKey = up.Key[size_t(parent)];
            const qint32 firstLeaf = n;
            for (; k < R; ++k) {
                const qint32 count = c[k];
                if (k == otherLeaf) {
                    lKey[n] = 0;
                    lType[n] = tvATNT_OtherValue;
                } else if (leafMembers) {
                    lKey[n] = k > 0 ? k - 1 : parentKey;
                    lType[n] = k > 0 ? tvATNT_SimpleValue : tvATNT_EmptyValue;
                } else {
                    lKey[n] = k < G ? k : k - G;
                    lType[n] = k < G ? tvATNT_GroupValue : tvATNT_SimpleValue;
                }
                lParent[n] = parent;
                lFirst[n] = p;
                lCount[n] = count;
                c[k] = n; // the table now maps the key to its leaf
                p += count;
                n += count != 0 ? 1 : 0;
            }
            if (up.Count[size_t(parent)] == 0)
                up.FirstChild[size_t(parent)] = firstLeaf;
            up.Count[size_t(parent)] += n - firstLeaf;
        }
        // The next block: the deepest level above that does not wrap around changes its node.
        for (size_t i = upper; i-- > 0;) {
            if (++digit[i] < ADigits.Range[i]) {
                open = std::min(open, i);
                break;
            }
            digit[i] = 0;
        }
    }
    for (auto *v : {&leaf.Key, &leaf.Parent, &leaf.FirstChild, &leaf.Count})
        v->resize(size_t(n));
    leaf.NodeType.resize(size_t(n));
}

// The shape every fill leaves: parallel node lists; every level's nodes in their parents' order,
// each parent's children contiguous below it; the leaves' record runs back to back over every record.
void TtvxAxisSourceTree::CheckNodes() const
{
#ifndef QT_NO_DEBUG
    qint64 records = 0;
    for (int i = -1; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &l = Level(i);
        const size_t n = l.Key.size();
        Q_ASSERT(l.NodeType.size() == n && l.Parent.size() == n && l.FirstChild.size() == n && l.Count.size() == n);
        Q_ASSERT(i < 0 || std::is_sorted(l.Parent.begin(), l.Parent.end()));
        for (size_t j = 0; j < n; ++j) {
            if (i == FLevelCount - 1) {
                Q_ASSERT(l.FirstChild[j] == records);
                records += l.Count[j];
                continue;
            }
            const TtvxSourceTreeLevel &down = Level(i + 1);
            Q_ASSERT(l.Count[j] == 0
                     || (l.FirstChild[j] >= 0 && l.FirstChild[j] + l.Count[j] <= down.NodeCount()
                         && down.Parent[size_t(l.FirstChild[j])] == qint32(j)
                         && down.Parent[size_t(l.FirstChild[j] + l.Count[j] - 1)] == qint32(j)));
        }
    }
    Q_ASSERT(records == std::max<qint64>(FFullRecordCount, 0));
#endif
}

void TtvxAxisSourceTree::FillLeafOfRecords(int ACount, qint32 *AOut) const
{
    const qint32 *key = FCombined.data();
    ACount = std::clamp(ACount, 0, FFullRecordCount);
    if (FKeyIsLeaf) {
        RunInBlocks(ACount, RecordBlockRecords(),
                    [&](qint64 AFrom, qint64 ATo) { std::copy(key + AFrom, key + ATo, AOut + AFrom); });
        return;
    }
    const qint32 *leafOfKey = FKeyTable.data();
    RunInBlocks(ACount, RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        for (qint64 r = AFrom; r < ATo; ++r)
            AOut[r] = leafOfKey[key[r]];
    });
}

void TtvxAxisSourceTree::WriteRecordLists() const
{
    const int N = FFullRecordCount;
    if (FLevelCount == 0) {
        // Without levels record r is the r-th, and good record g the g-th.
        auto identity = [](std::vector<qint32> &AList, int ACount) {
            ReserveBulk(AList, size_t(ACount));
            AList.resize(size_t(ACount));
            std::iota(AList.begin(), AList.end(), 0);
        };
        if (FRecordsPending)
            identity(FRecords, N);
        if (FOrderPending)
            identity(FSourceOrderIndexes, FGoodRecordCount);
        FRecordsPending = FOrderPending = false;
        return;
    }
    if (FRecordsPending) {
        ReserveBulk(FLeafScratch, size_t(N));
        FLeafScratch.resize(size_t(N));
        FillLeafOfRecords(N, FLeafScratch.data());
    }
    const qint32 *leafOf = FLeafScratch.data();
    if (FRecordsPending) {
        const TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
        FNextOfLeaf.assign(leaf.FirstChild.begin(), leaf.FirstChild.end());
        qint32 *next = FNextOfLeaf.data();
        ReserveBulk(FRecords, size_t(N));
        FRecords.resize(size_t(N));
        qint32 *rec = FRecords.data();
        if (FOrderPending) {
            ReserveBulk(FSourceOrderIndexes, size_t(N));
            FSourceOrderIndexes.resize(size_t(N));
            qint32 *order = FSourceOrderIndexes.data();
            for (int r = 0; r < N; ++r) {
                const qint32 p = next[leafOf[r]]++;
                rec[p] = r;
                order[r] = p;
            }
        } else {
            for (int r = 0; r < N; ++r)
                rec[next[leafOf[r]]++] = r;
        }
    } else if (FOrderPending) {
        ReserveBulk(FSourceOrderIndexes, FRecords.size());
        FSourceOrderIndexes.resize(FRecords.size());
        for (size_t p = 0; p < FRecords.size(); ++p)
            FSourceOrderIndexes[size_t(FRecords[p])] = qint32(p);
    }
    FRecordsPending = FOrderPending = false;
}

// Empties a level for a new build; its lists keep their storage for the next fill.
void TtvxAxisSourceTree::ResetLevel(TtvxSourceTreeLevel &ALevel)
{
    TtvxSourceTreeLevel fresh;
    // The node lists are emptied (or sized) by FillNodes.
    auto keep = [](auto &AFrom, auto &ATo) { ATo.swap(AFrom); };
    keep(ALevel.Key, fresh.Key);
    keep(ALevel.NodeType, fresh.NodeType);
    keep(ALevel.Parent, fresh.Parent);
    keep(ALevel.FirstChild, fresh.FirstChild);
    keep(ALevel.Count, fresh.Count);
    keep(ALevel.Good, fresh.Good);
    auto zeroLists = [](auto &AFrom, auto &ATo) {
        for (auto &list : AFrom)
            list.clear(); // refilled with zeros by ResizeLists
        ATo.swap(AFrom);
    };
    zeroLists(ALevel.FPropSelf, fresh.FPropSelf);
    zeroLists(ALevel.FPropTotalSelf, fresh.FPropTotalSelf);
    zeroLists(ALevel.FPropAdditionalTotalSelf, fresh.FPropAdditionalTotalSelf);
    zeroLists(ALevel.FPropMeasures, fresh.FPropMeasures);
    zeroLists(ALevel.FWidths, fresh.FWidths);
    zeroLists(ALevel.FHeights, fresh.FHeights);
    zeroLists(ALevel.FAdditionalTotalWidths, fresh.FAdditionalTotalWidths);
    zeroLists(ALevel.FAdditionalTotalHeights, fresh.FAdditionalTotalHeights);
    ALevel = std::move(fresh);
}

// --- Other nodes folded from the keys ---

// Only a plain tree counted by one key over levels without members levels folds, with every record
// good (a record then goes to Other exactly when its node on the rule's level is not kept) and the
// ranks taken on this very tree.
bool TtvxAxisSourceTree::CanFoldFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld) const
{
    const int L = FLevelCount;
    const TtvxSlice *slice = FAxisContainer->Slice();
    if (L <= 0 || !FKeyLeavesValid || FFoldedFromKeys || FKeyDigits.Range.size() != size_t(L)
        || AOld.size() != size_t(L + 1) || HasMembersLevel()
        || !slice->Active() || FFullRecordCount != slice->Source()->RecordCount()
        || FGoodRecordCount != FFullRecordCount || slice->Source()->GoodRecordCount() != FFullRecordCount)
        return false;
    bool any = false;
    for (int i = 0; i < L; ++i) {
        if (FKeyDigits.Other[size_t(i)] >= 0)
            return false;
        if (!Level(i).FTopNCheck)
            continue;
        const TtvxTopNProcessor *rule = FieldOfLevel(i)->TopNProcessor();
        if (rule->RankedTreeSerial() != FBuildSerial || rule->RankList().size() != size_t(AOld[size_t(i + 1)].NodeCount()))
            return false;
        any = true;
    }
    return any;
}

// Every node's key prefix is its parent's times the level's radix plus its own digit; on a rule's
// level a node that is not kept takes the Other digit (the radix of the plain keys) in the folded
// prefix. The folded keys are counted from the plain leaves' record counts, their nodes made as a
// fill would make them, and each plain key then maps to the leaf of its folded key.
bool TtvxAxisSourceTree::FoldOthersFromKeys(const std::vector<TtvxSourceTreeLevel> &AOld)
{
    if (!CanFoldFromKeys(AOld))
        return false;
    const int L = FLevelCount;
    const TKeyDigits &plainDigits = FKeyDigits;
    TKeyDigits digits = plainDigits;
    for (int i = 0; i < L; ++i)
        if (Level(i).FTopNCheck)
            digits.Other[size_t(i)] = digits.Range[size_t(i)]++;
    const qint64 range = digits.KeyRange();
    if (range > (qint64(1) << 24))
        return false;
    std::vector<qint32> plain{0}, folded{0}, plainUp, foldedUp;
    for (int i = 0; i < L; ++i) {
        const TtvxSourceTreeLevel &l = AOld[size_t(i + 1)];
        const bool rule = Level(i).FTopNCheck;
        const std::vector<qint32> *ranks = rule ? &FieldOfLevel(i)->TopNProcessor()->RankList() : nullptr;
        const qint32 G = plainDigits.Groups[size_t(i)];
        plainUp.swap(plain);
        foldedUp.swap(folded);
        plain.resize(size_t(l.NodeCount()));
        folded.resize(size_t(l.NodeCount()));
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            const qint32 p = l.Parent[size_t(j)];
            const qint32 digit = l.NodeType[size_t(j)] == tvATNT_GroupValue ? l.Key[size_t(j)] : G + l.Key[size_t(j)];
            const bool toOther = rule && (*ranks)[size_t(j)] <= 0;
            plain[size_t(j)] = plainUp[size_t(p)] * plainDigits.Range[size_t(i)] + digit;
            folded[size_t(j)] = foldedUp[size_t(p)] * digits.Range[size_t(i)] + (toOther ? digits.Other[size_t(i)] : digit);
        }
    }
    const TtvxSourceTreeLevel &oldLeaf = AOld[size_t(L)];
    ReserveBulk(FFoldedTable, size_t(range));
    FFoldedTable.assign(size_t(range), 0);
    for (qint32 j = 0; j < oldLeaf.NodeCount(); ++j)
        FFoldedTable[size_t(folded[size_t(j)])] += oldLeaf.Count[size_t(j)];
    // The records keep their plain keys, and so the digits of the plain fill.
    TKeyDigits kept = std::move(FKeyDigits);
    const bool keyIsLeaf = FKeyIsLeaf;
    StartFill();
    FKeyDigits = std::move(kept);
    NodesFromKeyCounts(FFoldedTable, digits);
    // The plain keys' table waits for the way back.
    FPlain.KeyTable.swap(FKeyTable);
    FPlain.KeyIsLeaf = keyIsLeaf;
    FKeyTable.assign(FPlain.KeyTable.size(), 0);
    for (qint32 j = 0; j < oldLeaf.NodeCount(); ++j)
        FKeyTable[size_t(plain[size_t(j)])] = FFoldedTable[size_t(folded[size_t(j)])];
    FKeyLeavesValid = true;
    FKeyIsLeaf = false;
    FRecordsPending = true;
    FFoldedFromKeys = true;
    return true;
}

void TtvxAxisSourceTree::KeepPlainNodes(std::vector<TtvxSourceTreeLevel> &AOld)
{
    FPlain.Levels.resize(AOld.size());
    for (size_t i = 0; i < AOld.size(); ++i)
        SwapNodeLists(FPlain.Levels[i], AOld[i]);
}

// The way back needs the very levels the fold started from, over the same records.
bool TtvxAxisSourceTree::RestorePlainNodes()
{
    const int L = FLevelCount;
    const TtvxSlice *slice = FAxisContainer->Slice();
    if (!FFoldedFromKeys || FPlain.Levels.size() != size_t(L + 1) || HasMembersLevel() || !slice->Active()
        || FFullRecordCount != slice->Source()->RecordCount())
        return false;
    for (int i = 0; i < L; ++i)
        if (Level(i).FTopNCheck)
            return false;
    TKeyDigits kept = std::move(FKeyDigits);
    StartFill();
    FKeyDigits = std::move(kept);
    for (int i = -1; i < L; ++i)
        SwapNodeLists(Level(i), FPlain.Levels[size_t(i + 1)]);
    FPlain.Levels.clear();
    FKeyTable.swap(FPlain.KeyTable);
    FKeyLeavesValid = true;
    FKeyIsLeaf = FPlain.KeyIsLeaf;
    FRecordsPending = true;
    return true;
}

// --- group expansion ---

void TtvxAxisSourceTree::SetGroupExpanded(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool AExpanded)
{
    if (!AFilled)
        return;
    const int l = FAxisContainer->TreeLevelOfReal(ARealLevel);
    if (l < 0 || l >= FLevelCount || Level(l).FLevelType != tvATLT_HasGroup)
        return;
    if (!FAxisContainer->HasAxisTree() || ANodeIndex < 0 || ANodeIndex >= FAxisContainer->AxisTreeLevel(l).Count())
        return;
    TtvxSourceTreeLevel &gl = Level(l);
    const qint32 src = FAxisContainer->SourceNodeOf(l, ANodeIndex);
    if (src < 0 || src >= gl.NodeCount() || gl.NodeType[size_t(src)] != tvATNT_GroupValue)
        return;
    const bool belowMeasures = FMeasuresLevel >= 0 && ARealLevel > FMeasuresLevel;
    const size_t list = belowMeasures ? size_t(std::max<int>(AMeasureIndex, 0)) : 0;
    if (list >= gl.FPropSelf.size())
        return;
    if (bool(gl.FPropSelf[list][size_t(src)] & tvxprop::GroupExpanded) == AExpanded)
        return;
    FAxisContainer->Slice()->StartChange();
    if (AExpanded)
        gl.FPropSelf[list][size_t(src)] |= tvxprop::GroupExpanded;
    else
        gl.FPropSelf[list][size_t(src)] &= quint8(~tvxprop::GroupExpanded);
    Restructure();
}

void TtvxAxisSourceTree::RebuildKeepingStates()
{
    if (AFilled)
        Restructure();
    else
        BuildSourceTree();
}

namespace {

// Siblings come out of a build in key order: empty child, groups, values, Other last.
int SiblingOrder(quint8 AType)
{
    switch (AType) {
    case tvATNT_EmptyValue: return 0;
    case tvATNT_GroupValue: return 1;
    case tvATNT_OtherValue: return 3;
    default: return 2;
    }
}

} // namespace

// The old node of every node of a level (-1: none), from the old node of every parent: the
// children of a parent and of its old self are walked side by side in their sibling order.
void TtvxAxisSourceTree::MatchChildren(const TtvxSourceTreeLevel &AUp, const TtvxSourceTreeLevel &AOldUp,
                                       const TtvxSourceTreeLevel &ALevel, const TtvxSourceTreeLevel &AOldLevel,
                                       const std::vector<qint32> &AOldOfParent, std::vector<qint32> &AOldOf)
{
    AOldOf.assign(size_t(ALevel.NodeCount()), -1);
    for (qint32 p = 0; p < AUp.NodeCount() && size_t(p) < AOldOfParent.size(); ++p) {
        const qint32 op = AOldOfParent[size_t(p)];
        if (op < 0 || op >= AOldUp.NodeCount())
            continue;
        qint32 a = AUp.FirstChild[size_t(p)], o = AOldUp.FirstChild[size_t(op)];
        const qint32 aEnd = std::min(a + AUp.Count[size_t(p)], ALevel.NodeCount());
        const qint32 oEnd = std::min(o + AOldUp.Count[size_t(op)], AOldLevel.NodeCount());
        a = std::max(a, 0);
        o = std::max(o, 0);
        while (a < aEnd && o < oEnd) {
            const std::pair<int, qint32> x{SiblingOrder(ALevel.NodeType[size_t(a)]), ALevel.Key[size_t(a)]};
            const std::pair<int, qint32> y{SiblingOrder(AOldLevel.NodeType[size_t(o)]), AOldLevel.Key[size_t(o)]};
            if (x < y) {
                ++a;
            } else if (y < x) {
                ++o;
            } else {
                AOldOf[size_t(a++)] = o++;
            }
        }
    }
}

// Rebuilds the nodes after a group was expanded or collapsed, or when top-N Other nodes come or
// go: a members level exists below a group level exactly while one of its groups is expanded;
// every node that stays keeps its states and sizes, a new empty members-level node takes its
// group-level parent's.
void TtvxAxisSourceTree::Restructure()
{
    std::vector<qint16> oldFields = FFieldIndexOfLevel;
    std::set<NodePath> expanded;
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &l = Level(i);
        if (l.FLevelType != tvATLT_HasGroup)
            continue;
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            if (l.NodeType[size_t(j)] != tvATNT_GroupValue)
                continue;
            bool any = false;
            for (const auto &self : l.FPropSelf)
                any = any || (self[size_t(j)] & tvxprop::GroupExpanded);
            if (any)
                expanded.insert(PathOf(i, j));
        }
    }
    // The levels: each field level, followed by a members level when one of its groups is expanded.
    std::vector<TtvxSourceTreeLevel> levels(1);
    std::vector<qint16> fields;
    for (int i = 0; i < FLevelCount; ++i) {
        const TtvxSourceTreeLevel &ol = Level(i);
        if (ol.FLevelType == tvATLT_SubGroup)
            continue;
        TtvxSourceTreeLevel nl;
        nl.FLevelType = ol.FLevelType;
        levels.push_back(std::move(nl));
        fields.push_back(oldFields[size_t(i)]);
        bool hasExpanded = false;
        for (const NodePath &p : expanded)
            hasExpanded = hasExpanded || (!p.empty() && int(p.back() >> 40) == oldFields[size_t(i)]);
        levels.back().FGSubLevelVisible = hasExpanded;
        if (hasExpanded) {
            TtvxSourceTreeLevel ml;
            ml.FLevelType = tvATLT_SubGroup;
            levels.push_back(std::move(ml));
            fields.push_back(oldFields[size_t(i)]);
        }
    }
    // The same levels as before: a node is its old self when its parent is and it has the same
    // type and key. Otherwise nodes are matched by their paths.
    bool sameLevels = fields == oldFields;
    for (int i = 0; sameLevels && i < FLevelCount; ++i)
        sameLevels = levels[size_t(i + 1)].FLevelType == Level(i).FLevelType;
    std::map<NodePath, std::pair<int, qint32>> where;
    if (!sameLevels)
        for (int i = 0; i < FLevelCount; ++i)
            for (qint32 j = 0; j < Level(i).NodeCount(); ++j)
                where.emplace(PathOf(i, j), std::make_pair(i, j));
    std::vector<TtvxSourceTreeLevel> old = std::move(FLevels);
    levels[0] = std::move(old[0]);
    old[0] = levels[0];
    FLevels = std::move(levels);
    FFieldIndexOfLevel = std::move(fields);
    FLevelCount = qint32(FFieldIndexOfLevel.size());
    MarkTopNLevels();
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i)
        PrepareLevel(i);
    // Other nodes that come or go over the same levels are folded from the keys, or the plain
    // tree they were folded from comes back, when the records need not be read again.
    const bool folded = sameLevels && FoldOthersFromKeys(old);
    if (!folded && !(sameLevels && RestorePlainNodes()))
        FillNodes(expanded);
    CheckNodes();
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FFullNodeCount = l.NodeCount();
        ResizeLists(i);
        l.FUseCollapsedFromSliceField = false;
    }
    // Carry the per-node entries over.
    auto copyLists = [](auto &dst, size_t dj, const auto &src, size_t sj) {
        for (size_t m = 0; m < dst.size() && m < src.size(); ++m)
            if (sj < src[m].size())
                dst[m][dj] = src[m][sj];
    };
    auto copyNode = [&](TtvxSourceTreeLevel &d, size_t dj, const TtvxSourceTreeLevel &s, size_t sj, bool selfOnly) {
        copyLists(d.FPropSelf, dj, s.FPropSelf, sj);
        if (selfOnly)
            return;
        copyLists(d.FPropTotalSelf, dj, s.FPropTotalSelf, sj);
        copyLists(d.FPropAdditionalTotalSelf, dj, s.FPropAdditionalTotalSelf, sj);
        copyLists(d.FPropMeasures, dj, s.FPropMeasures, sj);
        copyLists(d.FWidths, dj, s.FWidths, sj);
        copyLists(d.FHeights, dj, s.FHeights, sj);
        copyLists(d.FAdditionalTotalWidths, dj, s.FAdditionalTotalWidths, sj);
        copyLists(d.FAdditionalTotalHeights, dj, s.FAdditionalTotalHeights, sj);
    };
    std::vector<qint32> oldOfParent{0}, oldOf; // the grand total stays itself
    for (int i = 0; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        if (sameLevels) {
            MatchChildren(Level(i - 1), old[size_t(i)], l, old[size_t(i + 1)], oldOfParent, oldOf);
            oldOfParent.swap(oldOf);
        }
        for (qint32 j = 0; j < l.NodeCount(); ++j) {
            std::pair<int, qint32> from{i, sameLevels ? oldOfParent[size_t(j)] : -1};
            if (!sameLevels) {
                const auto it = where.find(PathOf(i, j));
                if (it != where.end())
                    from = it->second;
            }
            if (from.second >= 0) {
                copyNode(l, size_t(j), old[size_t(from.first + 1)], size_t(from.second), false);
            } else if (l.NodeType[size_t(j)] == tvATNT_EmptyValue) {
                // A new empty child stands in for its parent on the members level.
                copyNode(l, size_t(j), Level(i - 1), size_t(l.Parent[size_t(j)]), false);
                for (auto &self : l.FPropSelf)
                    self[size_t(j)] &= quint8(~tvxprop::GroupExpanded);
            }
        }
    }
    if (folded)
        KeepPlainNodes(old);
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FHiddenCount = 0;
        l.FGroupExpandedCount = 0;
        for (const auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf})
            for (const auto &list : *kind)
                for (quint8 b : list)
                    l.FHiddenCount += (b & tvxprop::HiddenByUser) ? 1 : 0;
        if (l.FLevelType == tvATLT_HasGroup)
            for (const auto &list : l.FPropSelf)
                for (quint8 b : list)
                    l.FGroupExpandedCount += (b & tvxprop::GroupExpanded) ? 1 : 0;
    }
}

// --- good records ---

// Each kept record's ordinal in the tree's order: counted per leaf, then numbered leaf by leaf
// (within a leaf by record, as the kept positions ascend with the records).
void TtvxAxisSourceTree::OrderKeptRecords(const TtvxTopNs &ATopNs)
{
    TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
    const qint32 *key = FCombined.data();
    const qint32 *leafOfKey = FKeyIsLeaf ? nullptr : FKeyTable.data();
    std::vector<qint32> leafOfKept(size_t(FGoodRecordCount), -1), next(size_t(leaf.NodeCount()) + 1, 0);
    for (qint32 g = 0; g < FGoodRecordCount; ++g) {
        const int r = ATopNs.GetGoodIndex(g);
        if (r < 0 || r >= FFullRecordCount)
            continue;
        const qint32 l = leafOfKey ? leafOfKey[key[r]] : key[r];
        if (l < 0 || l >= leaf.NodeCount())
            continue;
        leafOfKept[size_t(g)] = l;
        ++next[size_t(l) + 1];
    }
    FKeptOfLeaf.assign(next.begin() + 1, next.end());
    FKeptOfLeafValid = true;
    for (qint32 j = 0; j < leaf.NodeCount(); ++j) {
        leaf.Good[size_t(j)] = next[size_t(j) + 1] > 0 ? 1 : 0;
        leaf.FGoodNodeCount += leaf.Good[size_t(j)];
        next[size_t(j) + 1] += next[size_t(j)];
    }
    for (qint32 g = 0; g < FGoodRecordCount; ++g)
        if (leafOfKept[size_t(g)] >= 0)
            FSourceOrderIndexes[size_t(g)] = next[size_t(leafOfKept[size_t(g)])]++;
}

void TtvxAxisSourceTree::IndexGoodRecords(bool AUseAxisLevels)
{
    Q_UNUSED(AUseAxisLevels); // no members levels yet: tree level i is field i either way
    TtvxSlice *slice = FAxisContainer->Slice();
    FGoodRecordCount = slice->Active() ? slice->GoodRecordCount() : 0;
    const bool all = FFullRecordCount == FGoodRecordCount;
    const bool walk = FLevelCount > 0 && FFullRecordCount > 0;
    // With every record good the ordinal of record r is its position in the record list: when
    // that list is still to be derived, so are the ordinals (both in one pass, if ever asked for).
    FOrderPending = false;
    FKeptOfLeafValid = false;
    // Without levels the ordinal of good record g is g: written when first read.
    const bool orderLater = (walk && all && FRecordsPending) || FLevelCount == 0;
    // With every record good the walk below writes every entry: no fill is needed first (nor any
    // sizing, when the ordinals come later).
    if (!orderLater) {
        ReserveBulk(FSourceOrderIndexes, size_t(FGoodRecordCount));
        if (walk && all)
            FSourceOrderIndexes.resize(size_t(FGoodRecordCount));
        else
            FSourceOrderIndexes.assign(size_t(FGoodRecordCount), 0);
    }
    // Under a top-N filter over a source whose every record is good, the few kept records are
    // placed through their leaves (known from their keys): the record list is not walked whole.
    const TtvxTopNs *topNs = slice->TopNs();
    const bool sourceAllGood = slice->Active() && slice->Source()->GoodRecordCount() == FFullRecordCount;
    const bool keptOnly = walk && !all && FKeyLeavesValid && sourceAllGood && topNs && topNs->FilterInForce();
    if (walk && !all && FRecordsPending && !keptOnly)
        WriteRecordLists(); // the walk below reads the records
    if (walk) {
        for (int i = -1; i < FLevelCount; ++i) {
            TtvxSourceTreeLevel &l = Level(i);
            l.FGoodNodeCount = 0;
            l.FCollapsedNodeCount = 0;
            l.Good.assign(size_t(l.NodeCount()), 0);
        }
        TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
        qint32 n = 0;
        if (all) {
            // Every record good: each record's ordinal is its position in the tree's order.
            if (orderLater) {
                FOrderPending = true;
            } else {
                const qint32 *rec = FRecords.data();
                qint32 *order = FSourceOrderIndexes.data();
                for (qint32 p = 0; p < FGoodRecordCount; ++p)
                    order[rec[p]] = p;
            }
            for (int j = 0; j < leaf.NodeCount(); ++j)
                leaf.Good[size_t(j)] = leaf.Count[size_t(j)] > 0 ? 1 : 0;
            leaf.FGoodNodeCount = qint32(std::count(leaf.Good.begin(), leaf.Good.end(), quint8(1)));
        } else if (keptOnly) {
            OrderKeptRecords(*topNs);
        } else {
            // Every record of the source good (a top-N filter removes some): a record's good index
            // is its position among the kept records, read straight from the rules.
            for (int j = 0; j < leaf.NodeCount(); ++j) {
                const qint32 from = leaf.FirstChild[size_t(j)];
                const qint32 to = from + leaf.Count[size_t(j)];
                for (qint32 p = from; p < to; ++p) {
                    const qint32 r = FRecords[size_t(p)];
                    const int g = !sourceAllGood ? GoodIndexOf(r) : topNs ? topNs->GetGoodTopNRec(r) : r;
                    if (g >= 0 && g < FGoodRecordCount) {
                        FSourceOrderIndexes[size_t(g)] = n++;
                        leaf.Good[size_t(j)] = 1;
                    }
                }
                leaf.FGoodNodeCount += leaf.Good[size_t(j)];
            }
        }
        for (int i = FLevelCount - 2; i >= -1; --i) {
            TtvxSourceTreeLevel &l = Level(i);
            const TtvxSourceTreeLevel &down = Level(i + 1);
            if (down.FGoodNodeCount == down.NodeCount())
                std::fill(l.Good.begin(), l.Good.end(), quint8(1)); // every node has a child
            else
                for (int c = 0; c < down.NodeCount(); ++c)
                    if (down.Good[size_t(c)])
                        l.Good[size_t(down.Parent[size_t(c)])] = 1;
            const bool collapsed = i >= 0 && FieldOfLevel(i)->SliceField() && FieldOfLevel(i)->SliceField()->Collapsed();
            for (int j = 0; j < l.NodeCount(); ++j) {
                if (!l.Good[size_t(j)])
                    continue;
                ++l.FGoodNodeCount;
                if (i < 0)
                    continue;
                for (int m = 0; m < l.FCanCollapseNodeMultiplier && m < int(l.FPropSelf.size()); ++m) {
                    quint8 &b = l.FPropSelf[size_t(m)][size_t(j)];
                    if (l.FUseCollapsedFromSliceField)
                        b = collapsed ? quint8(b | tvxprop::Collapsed) : quint8(b & ~tvxprop::Collapsed);
                    if (b & tvxprop::Collapsed)
                        ++l.FCollapsedNodeCount;
                }
            }
        }
        for (int i = 0; i < FLevelCount - 1; ++i) {
            TtvxSourceTreeLevel &l = Level(i);
            l.FUseCollapsedFromSliceField = false;
            if (l.FCanCollapseNodeMultiplier > 0 && l.FLevelType != tvATLT_SubGroup)
                if (TtvxSliceField *f = FieldOfLevel(i)->SliceField())
                    f->StoreCollapsed(l.FCanCollapseNodeMultiplier * l.FGoodNodeCount == l.FCollapsedNodeCount);
        }
        if (Level(-1).FGoodNodeCount == 0)
            Level(-1).FGoodNodeCount = Level(-1).FFullNodeCount = 1;
    } else if (FLevelCount == 0) {
        FOrderPending = true;
    } else {
        for (int g = 0; g < FGoodRecordCount; ++g)
            FSourceOrderIndexes[size_t(g)] = g;
    }
}

// --- measures ---

void TtvxAxisSourceTree::MeasuresChanged()
{
    if (!AFilled)
        return;
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i) {
        PrepareLevel(i);
        ResizeLists(i);
        TtvxSourceTreeLevel &l = Level(i);
        l.FHiddenCount = 0;
        for (const auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf})
            for (const auto &list : *kind)
                for (quint8 b : list)
                    l.FHiddenCount += (b & tvxprop::HiddenByUser) ? 1 : 0;
    }
}

namespace {
// Which list kinds hold one list (or one block of additional-total lists) per measure, by the
// position type of the level.
bool SelfPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel ||
           APosType == tvATLPT_WMeasures_NotBaseLevel_LastLevel;
}
bool TotalPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel ||
           APosType == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel ||
           APosType == tvATLPT_WMeasures_BaseLevel_NotLastLevel;
}
bool MeasuresPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_BaseLevel_NotLastLevel ||
           APosType == tvATLPT_WMeasures_BaseLevel_LastLevel;
}

// A block of ABlock lists per measure, AMeasures blocks: inserted at, erased at or moved.
template <class T>
void InsertBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AIndex, bool ACopyFirst)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AIndex < 0 || AIndex > AMeasures)
        return;
    const size_t n = ALists.empty() ? 0 : ALists.front().size();
    std::vector<std::vector<T>> fresh;
    for (int k = 0; k < ABlock; ++k)
        fresh.push_back(ACopyFirst && !ALists.empty() ? ALists[size_t(k)] : std::vector<T>(n, T(0)));
    ALists.insert(ALists.begin() + AIndex * ABlock, std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
}

template <class T>
void EraseBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AIndex)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AIndex < 0 || AIndex >= AMeasures)
        return;
    ALists.erase(ALists.begin() + AIndex * ABlock, ALists.begin() + (AIndex + 1) * ABlock);
}

template <class T>
void MoveBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AFrom, int ATo)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AFrom == ATo || AFrom < 0 || ATo < 0 ||
        AFrom >= AMeasures || ATo >= AMeasures)
        return;
    auto at = [&](int m) { return ALists.begin() + m * ABlock; };
    if (AFrom < ATo)
        std::rotate(at(AFrom), at(AFrom + 1), at(ATo + 1));
    else
        std::rotate(at(ATo), at(AFrom), at(AFrom + 1));
}
} // namespace

template <class Edit>
void TtvxAxisSourceTree::EditMeasureLists(const Edit &AEdit)
{
    if (!AFilled || FMeasuresLevel < 0 || FMeasuresCount <= 0)
        return;
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        const int type = l.FLevelPosType;
        const int A = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(i);
        if (SelfPerMeasure(type))
            AEdit(l.FPropSelf, 1, true);
        if (TotalPerMeasure(type)) {
            AEdit(l.FPropTotalSelf, 1, true);
            AEdit(l.FPropAdditionalTotalSelf, A, true);
            AEdit(l.FAdditionalTotalWidths, A, false);
            AEdit(l.FAdditionalTotalHeights, A, false);
        }
        if (MeasuresPerMeasure(type))
            AEdit(l.FPropMeasures, 1, true);
        AEdit(l.FWidths, 1, false);
        AEdit(l.FHeights, 1, false);
    }
}

void TtvxAxisSourceTree::InsertMeasureLists(int AIndex)
{
    const int M = FMeasuresCount;
    EditMeasureLists(
        [&](auto &ALists, int ABlock, bool ACopyFirst) { InsertBlock(ALists, ABlock, M, AIndex, ACopyFirst); });
}

void TtvxAxisSourceTree::DeleteMeasureLists(int AIndex)
{
    const int M = FMeasuresCount;
    EditMeasureLists([&](auto &ALists, int ABlock, bool) { EraseBlock(ALists, ABlock, M, AIndex); });
}

void TtvxAxisSourceTree::MoveMeasureLists(int AFrom, int ATo)
{
    const int M = FMeasuresCount;
    EditMeasureLists([&](auto &ALists, int ABlock, bool) { MoveBlock(ALists, ABlock, M, AFrom, ATo); });
}

void TtvxAxisSourceTree::AndPropertyBits(quint8 AMask)
{
    for (auto &l : FLevels)
        for (auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf, &l.FPropMeasures})
            for (auto &list : *kind)
                for (quint8 &b : list)
                    b &= AMask;
}
