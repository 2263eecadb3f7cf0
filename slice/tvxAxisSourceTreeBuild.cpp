// Building the source tree: the records keyed (tvxAxisSourceTreeKeys.cpp),
// then sorted or counted by key into nodes.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxRecordBuffer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <mutex>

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
    TtvxSourceTreeLevel::EachStateList(fresh, ALevel, [](auto &ATo, auto &AFrom) {
        for (auto &list : AFrom)
            list.clear(); // refilled with zeros by ResizeLists
        ATo.swap(AFrom);
    });
    ALevel = std::move(fresh);
}

namespace {

void ClearNodeLists(TtvxSourceTreeLevel &ALevel)
{
    ALevel.Key.clear();
    ALevel.NodeType.clear();
    ALevel.Parent.clear();
    ALevel.FirstChild.clear();
    ALevel.Count.clear();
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

// --- nodes from the keys ---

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
