#include "slice/tvxMeasureCells.h"

#include <algorithm>
#include <cmath>
#include <limits>

// One level pair: its cells row by row (a row is one node of the base level),
// each row's second-level node indexes ascending.
struct TtvxMeasureCells::LevelPair {
    int BaseLevel = -1, SecondLevel = -1;
    bool Dense = false; // every (base node, second node) combination has a cell, at RowStart[i] + j
    std::vector<qint32> RowStart; // per base node, the first cell of its row; one more entry at the end
    std::vector<qint32> Second;   // per cell, its node on the second level
    std::vector<qint32> Count;    // per cell, the records behind it
    // Per cell, the first of its records in FBaseOrder (base leaf level, made by the build) or
    // FSecondOrder (second leaf level, made on the first request); empty when both levels are totals.
    mutable std::vector<qint32> Start;
    mutable bool StartReady = false;
    qint32 CellCount() const { return qint32(Second.size()); }
};

// One measure's cells: per level pair its aggregate, its pass and its states.
struct TtvxMeasureCells::MeasureData {
    std::vector<TtvxAgrFunc> Func;      // per pair
    std::vector<qint32> Pass;           // per pair: 0 from the records, k from the pass k-1 cells
    std::vector<quint8> CreateAll;      // per pair: every node combination is a cell of this measure
    std::vector<quint8> UseTotalOfBase; // per pair, for Pass > 0: the source lies one base level deeper
    std::vector<TtvxAggregateColumn> Cells;                           // per pair
    std::vector<std::vector<TtvxAggregateColumn>> BaseAdd, SecondAdd; // per pair, per additional total
    int PassCount = 1;
    // The measure's values by dictionary index: the plain double and its kind (0 no value, 1 another
    // value, 2 a double), for the typed paths of the record walk.
    std::vector<double> Doubles;
    std::vector<quint8> Kinds;
    // The same per good record, and per record of the current base level's row order.
    std::vector<double> GoodValue, SortedValue;
    std::vector<quint8> GoodKind, SortedKind;
    // Of the values of the dictionary: all finite, the largest magnitude and the weight of the
    // lowest bit set in any of them (all partial sums of n values are exact below 2^53 of it).
    bool Finite = true;
    double MaxAbs = 0;
    int LowestBit = 0;
    // Of the good records' values: the kinds met (bit per kind), and whether both Null and Empty
    // were met (a Sum without numbers then depends on their order).
    quint8 KindsMet = 0;
    bool NullAndEmpty = false;
    // Columns of the last build, handed out again by size: the layouts of successive builds
    // differ, and a pair's column would otherwise grow into fresh memory.
    std::vector<TtvxAggregateColumn> Pool;

    void Recycle()
    {
        auto keep = [this](TtvxAggregateColumn &AColumn) {
            if (AColumn.Capacity() > 0)
                Pool.push_back(std::move(AColumn));
            AColumn = TtvxAggregateColumn();
        };
        for (TtvxAggregateColumn &c : Cells)
            keep(c);
        for (auto *lists : {&BaseAdd, &SecondAdd})
            for (auto &list : *lists) {
                for (TtvxAggregateColumn &c : list)
                    keep(c);
                list.clear();
            }
    }
    // The pooled column that fits ACount cells most closely (or the largest one), unless the
    // closest is more than four times too large.
    void Take(TtvxAggregateColumn &ATarget, size_t ACount)
    {
        size_t best = Pool.size();
        for (size_t k = 0; k < Pool.size(); ++k) {
            const size_t cap = Pool[k].Capacity();
            if (best == Pool.size()) {
                best = k;
                continue;
            }
            const size_t bestCap = Pool[best].Capacity();
            if (cap >= ACount ? (bestCap < ACount || cap < bestCap) : (bestCap < ACount && cap > bestCap))
                best = k;
        }
        if (best == Pool.size())
            return;
        // A much larger column stays for a larger pair later in the build; a small one is cheap.
        if (Pool[best].Capacity() / 4 > ACount)
            return;
        std::swap(Pool[best], Pool.back());
        ATarget = std::move(Pool.back());
        Pool.pop_back();
    }
};

// One aggregate column fed from the records of one level pair.
struct TtvxMeasureCells::Feeder {
    TtvxAggregateColumn *Column = nullptr;
    int SecondLevel = -1;
    const TtvxCellMeasure *Def = nullptr;
    const MeasureData *Data = nullptr;
    const quint8 *Passes = nullptr; // the measure filter's verdict per good record, or none
    const double *Values = nullptr; // per record in row order: its plain double
    const quint8 *Kinds = nullptr;  // and its kind
};

namespace {

bool CreatesAllCells(const TtvxCellMeasure &AMeasure, bool ALeafPair)
{
    if (AMeasure.UseDifferentAggForTotals && !ALeafPair)
        return AMeasure.CreateAllCellsForTotals && AMeasure.AgrFuncForTotals == af_Func;
    return AMeasure.CreateAllCells && AMeasure.AgrFunc == af_Func;
}

// [level+1][leaf]: the ancestor of every leaf node on each level, from [level+1][node]: the parent.
void LeafAncestors(const std::vector<std::vector<qint32>> &AParents, std::vector<std::vector<qint32>> &AAnc)
{
    const int levels = int(AParents.size()) - 1;
    AAnc.resize(size_t(levels + 1));
    const qint32 leaves = qint32(AParents[size_t(levels)].size());
    std::vector<qint32> &leaf = AAnc[size_t(levels)];
    ReserveBulk(leaf, size_t(leaves));
    leaf.resize(size_t(leaves));
    for (qint32 n = 0; n < leaves; ++n)
        leaf[size_t(n)] = n;
    for (int l = levels - 1; l >= 0; --l) {
        const std::vector<qint32> &parents = AParents[size_t(l + 1)];
        const std::vector<qint32> &below = AAnc[size_t(l + 1)];
        std::vector<qint32> &anc = AAnc[size_t(l)];
        ReserveBulk(anc, size_t(leaves));
        anc.resize(size_t(leaves));
        for (qint32 n = 0; n < leaves; ++n)
            anc[size_t(n)] = parents[size_t(below[size_t(n)])];
    }
}

// The leaves under a node: a contiguous range, since every level numbers its nodes in tree order.
std::pair<qint32, qint32> LeafRange(const std::vector<qint32> &AAncestorOfLeaf, qint32 ANode)
{
    const auto lo = std::lower_bound(AAncestorOfLeaf.begin(), AAncestorOfLeaf.end(), ANode);
    const auto hi = std::upper_bound(lo, AAncestorOfLeaf.end(), ANode);
    return {qint32(lo - AAncestorOfLeaf.begin()), qint32(hi - AAncestorOfLeaf.begin())};
}

// The set bits of a word (inline: the generic build has no population count instruction).
inline int BitCount(quint64 AWord)
{
    AWord -= (AWord >> 1) & 0x5555555555555555ULL;
    AWord = (AWord & 0x3333333333333333ULL) + ((AWord >> 2) & 0x3333333333333333ULL);
    AWord = (AWord + (AWord >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((AWord * 0x0101010101010101ULL) >> 56);
}

constexpr qint32 ChunkRecords = 16384; // records per step of the walk: their cells stay in cache
// Random access into a table larger than this (in entries) asks for the entry PrefetchDistance
// records ahead, so that the misses overlap.
constexpr size_t PrefetchCells = 65536;
constexpr qint32 PrefetchDistance = 16;

} // namespace

TtvxMeasureCells::TtvxMeasureCells() = default;
TtvxMeasureCells::~TtvxMeasureCells() = default;

// Forgets the cells; the storage stays for the next build.
void TtvxMeasureCells::Clear()
{
    FBuilt = false;
    FBaseLevels = FSecondLevels = FMeasureCount = 0;
    FBaseAdditional.clear();
    FSecondAdditional.clear();
    FSecondOrderReady = false;
}

namespace {
template <class T>
void Drop(T &AStorage)
{
    T().swap(AStorage);
}
} // namespace

void TtvxMeasureCells::ReleaseStorage()
{
    Clear();
    FPairCount = 0;
    FBaseTree = &FBaseParentsCopy;
    FSecondTree = &FSecondParentsCopy;
    Drop(FPairs);
    Drop(FMeasures);
    Drop(FBaseParentsCopy);
    Drop(FSecondParentsCopy);
    FInput = TBuildInput();
    for (auto *v : {&FBaseOrder, &FSecondOrder, &FAbsOfGood, &FIdentity, &FKey, &FRowStart, &FSortedSecond, &FCursor,
                    &FSortedGood, &FLeafIndex, &FFirstSeen, &FLevelCell, &FLeafCellOf, &FLeafUpOf, &FCellOf,
                    &FChildStart, &FWordRank, &FChildCells, &FUpOfGood, &FSortedUp, &FCellOfUpNode})
        Drop(*v);
    for (auto *v : {&FBaseAnc, &FSecondAnc, &FTouched, &FNodeRecords, &FParentPos, &FUpCell, &FTargetOf})
        Drop(*v);
    Drop(FLeafBits);
    Drop(FLeafSums);
    Drop(FPairSums);
    FLeafSumsClean = false;
    FBaseOrderReady = FSecondOrderReady = FSecondAncReady = false;
    FRecGood = FRecSecond = FRecUp = nullptr;
}

// --- structure ---

// The good records of each node of base level ABaseLevel, in good-record order: FRowStart[i]
// .. FRowStart[i+1] in FRecGood (good indexes) and FRecSecond (second leaf nodes).
void TtvxMeasureCells::SortRecordsByBaseNode(int ABaseLevel, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond)
{
    const size_t records = ABase.LeafOfRecord.size();
    FRecSecond = ASecond.LeafOfRecord.data();
    if (FIdentity.size() != records) {
        ReserveBulk(FIdentity, records);
        FIdentity.resize(records);
        for (size_t g = 0; g < records; ++g)
            FIdentity[g] = qint32(g);
    }
    FRecUp = FUpOfGood.data();
    if (ABaseLevel < 0) {
        FRowStart.assign({0, qint32(records)});
        FRecGood = FIdentity.data();
        FRecGoodReady = true;
        return;
    }
    const qint32 rows = ABase.NodeCount(ABaseLevel);
    const qint32 *anc = FBaseAnc[size_t(ABaseLevel + 1)].data();
    const qint32 *leafOf = ABase.LeafOfRecord.data();
    ReserveBulk(FKey, records);
    FKey.resize(records);
    FRowStart.assign(size_t(rows) + 1, 0);
    for (size_t g = 0; g < records; ++g) {
        const qint32 key = anc[leafOf[g]];
        FKey[g] = key;
        ++FRowStart[size_t(key) + 1];
    }
    for (size_t r = 1; r < FRowStart.size(); ++r)
        FRowStart[r] += FRowStart[r - 1];
    FCursor.assign(FRowStart.begin(), FRowStart.end() - 1);
    ReserveBulk(FSortedGood, records);
    ReserveBulk(FSortedSecond, records);
    FSortedGood.resize(records);
    FSortedSecond.resize(records);
    const qint32 *second = ASecond.LeafOfRecord.data();
    // The typed values travel along in the same scatter, so that the walk reads them in sequence.
    MeasureData *typed = nullptr;
    int typedCount = 0;
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        if (m.GoodValue.empty() && m.GoodKind.empty())
            continue;
        ReserveBulk(m.SortedValue, records);
        ReserveBulk(m.SortedKind, records);
        m.SortedValue.resize(records);
        m.SortedKind.resize(records);
        typed = &m;
        ++typedCount;
    }
    qint32 *cursor = FCursor.data();
    qint32 *sortedGood = FSortedGood.data(), *sortedSecond = FSortedSecond.data();
    const qint32 *key = FKey.data();
    FRecGood = FSortedGood.data();
    FRecSecond = FSortedSecond.data();
    const qint32 *up = FUpOfGood.empty() ? nullptr : FUpOfGood.data();
    qint32 *sortedUp = nullptr;
    if (up) {
        ReserveBulk(FSortedUp, records);
        FSortedUp.resize(records);
        sortedUp = FSortedUp.data();
        FRecUp = sortedUp;
    }
    if (FLeanSort && typedCount == 1) {
        // Sums of doubles alone read neither the good index nor the kind of a record (the first
        // is made on the first detail request).
        const double *value = typed->GoodValue.data();
        double *sortedValue = typed->SortedValue.data();
        for (size_t g = 0; g < records; ++g) {
            const qint32 at = cursor[key[g]]++;
            sortedSecond[at] = second[g];
            sortedValue[at] = value[g];
            if (up)
                sortedUp[at] = up[g];
        }
        FRecGoodReady = false;
        return;
    }
    if (up) {
        for (size_t g = 0; g < records; ++g)
            sortedUp[size_t(cursor[key[g]]++)] = up[g];
        FCursor.assign(FRowStart.begin(), FRowStart.end() - 1);
        cursor = FCursor.data();
    }
    FRecGoodReady = true;
    if (typedCount == 1) {
        const double *value = typed->GoodValue.data();
        const quint8 *kind = typed->GoodKind.data();
        double *sortedValue = typed->SortedValue.data();
        quint8 *sortedKind = typed->SortedKind.data();
        for (size_t g = 0; g < records; ++g) {
            const qint32 at = cursor[key[g]]++;
            sortedGood[at] = qint32(g);
            sortedSecond[at] = second[g];
            sortedValue[at] = value[g];
            sortedKind[at] = kind[g];
        }
    } else {
        for (size_t g = 0; g < records; ++g) {
            const qint32 at = cursor[key[g]]++;
            sortedGood[at] = qint32(g);
            sortedSecond[at] = second[g];
        }
        for (int mi = 0; typedCount > 1 && mi < FMeasureCount; ++mi) {
            MeasureData &m = *FMeasures[size_t(mi)];
            if (m.GoodValue.empty() && m.GoodKind.empty())
                continue;
            FCursor.assign(FRowStart.begin(), FRowStart.end() - 1);
            cursor = FCursor.data();
            for (size_t g = 0; g < records; ++g) {
                const qint32 at = cursor[key[g]]++;
                m.SortedValue[size_t(at)] = m.GoodValue[g];
                m.SortedKind[size_t(at)] = m.GoodKind[g];
            }
        }
    }
}

// The good indexes of the rows of the last sort, where the sort left them out.
void TtvxMeasureCells::EnsureRecGood() const
{
    if (FRecGoodReady)
        return;
    FRecGoodReady = true;
    FCursor.assign(FRowStart.begin(), FRowStart.end() - 1);
    for (size_t g = 0; g < FKey.size(); ++g)
        FSortedGood[size_t(FCursor[size_t(FKey[g])]++)] = qint32(g);
}

// The cells of the pairs (ABaseLevel, every second level), row by row: the second leaves that
// hold records of the row, their ancestors level by level (children of a node are contiguous,
// so the ancestors come out ascending), and their record counts. Every record learns its leaf
// cell (FLeafCellOf) and every cell below the row total its cell one second level up (FUpCell),
// so that the walks that follow reach a coarse cell through small tables.
void TtvxMeasureCells::BuildRows(int ABaseLevel, const TtvxCellAxis &ASecond, const std::vector<quint8> &ADense)
{
    const int sLeaf = ASecond.LeafLevel();
    const bool baseLeaf = ABaseLevel == FBaseLevels - 1;
    const qint32 rows = qint32(FRowStart.size()) - 1;
    const size_t records = size_t(FRowStart.back());
    // The per-level tables only grow: a layout with fewer levels keeps the storage of the others.
    for (auto *lists : {&FTouched, &FNodeRecords, &FParentPos, &FUpCell})
        if (lists->size() < size_t(sLeaf + 2))
            lists->resize(size_t(sLeaf + 2));
    std::vector<qint64> offset(size_t(sLeaf + 2), 0); // per pair, the running start in FBaseOrder
    for (int s = -1; s <= sLeaf; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        if (!ADense[p])
            LendStorage(p, records, 0, 0);
        LevelPair &pair = FPairs[p];
        pair.BaseLevel = ABaseLevel;
        pair.SecondLevel = s;
        pair.Dense = ADense[size_t(PairIndex(ABaseLevel, s))] != 0;
        pair.RowStart.clear();
        pair.RowStart.reserve(size_t(rows) + 1);
        pair.Second.clear();
        pair.Count.clear();
        pair.Start.clear();
        if (!pair.Dense) { // every cell holds a record: the records bound the cells
            ReserveBulk(pair.Second, records);
            ReserveBulk(pair.Count, records);
            if (baseLeaf)
                ReserveBulk(pair.Start, records);
        }
        pair.StartReady = baseLeaf;
    }
    for (auto &up : FUpCell)
        up.clear();
    const qint32 leafNodes = ASecond.NodeCount(sLeaf);
    // FLeafIndex[2 * node]: the row's records on that leaf during the count, then the leaf's cell;
    // FLeafIndex[2 * node + 1]: the leaf cell's cell one second level up. Side by side, so that a
    // record reads both in one memory access. 0 outside the row walk (every touched entry is 0
    // again after each row).
    if (FLeafIndex.size() < 2 * size_t(leafNodes)) {
        ReserveBulk(FLeafIndex, 2 * size_t(leafNodes));
        FLeafIndex.resize(2 * size_t(leafNodes), 0);
    }
    // A row has at most as many leaves as records; its tables are reserved once for that.
    const size_t rowBound = std::min(size_t(leafNodes), records) + 1;
    for (std::vector<qint32> *v : {&FFirstSeen, &FLevelCell})
        ReserveBulk(*v, rowBound);
    for (auto *lists : {&FTouched, &FNodeRecords, &FParentPos})
        for (std::vector<qint32> &v : *lists)
            ReserveBulk(v, rowBound);
    for (std::vector<qint32> &v : FUpCell)
        ReserveBulk(v, records);
    ReserveBulk(FLeafCellOf, records);
    FLeafCellOf.resize(records);
    if (sLeaf > 0) {
        ReserveBulk(FLeafUpOf, records);
        FLeafUpOf.resize(records);
    }
    FLeafBits.assign((size_t(leafNodes) + 63) / 64, 0);
    // Sums added up per leaf node while a row counts its records (see Build).
    const size_t fused = FFusedSums.size();
    const double *fusedValues[MaxFusedSums] = {};
    if (fused > 0) {
        // Entry of a leaf node: its record count (as a double, exact far beyond any count), then
        // its sums (-0 at rest: -0 + x is x for every x, -0 included), side by side so that a
        // record reaches them in one memory access. Every row leaves the entries it touched as it
        // found them: the table is set up only when it grows or changes shape.
        const size_t need = size_t(leafNodes) * (fused + 1);
        if (!FLeafSumsClean || FLeafSumsStride != fused + 1 || FLeafSums.size() < need) {
            FLeafSumsStride = fused + 1;
            ReserveBulk(FLeafSums, need);
            FLeafSums.resize(need);
            for (size_t e = 0; e < FLeafSums.size(); e += fused + 1) {
                FLeafSums[e] = 0;
                std::fill_n(FLeafSums.begin() + ptrdiff_t(e + 1), fused, -0.0);
            }
        }
        for (size_t m = 0; m < fused; ++m) {
            const MeasureData &measure = *FMeasures[size_t(FFusedSums[m])];
            fusedValues[m] = (ABaseLevel >= 0 ? measure.SortedValue : measure.GoodValue).data();
            for (int level = -1; level <= sLeaf; ++level) {
                std::vector<double> &sums = FPairSums[m][size_t(level + 1)];
                sums.clear();
                ReserveBulk(sums, records);
            }
        }
    }
    FLeafSumsClean = false; // until the walk below ends
    double *leafSums = FLeafSums.data();
    const size_t stride = fused + 1;
    FLeafCellOfReady = FLeafFed && !(fused > 0 && FFuseAll);
    if (!FLeafFed && sLeaf > 0 && FCellOfUpNode.size() < size_t(ASecond.NodeCount(sLeaf - 1)))
        FCellOfUpNode.resize(size_t(ASecond.NodeCount(sLeaf - 1)));
    qint32 *leafIndex = FLeafIndex.data();
    const bool bigLeafTable = size_t(leafNodes) > PrefetchCells;
    LevelPair &leafPair = FPairs[size_t(PairIndex(ABaseLevel, sLeaf))];
    for (qint32 i = 0; i < rows; ++i) {
        const qint32 from = FRowStart[size_t(i)], to = FRowStart[size_t(i) + 1];
        // The row's leaves ascending with their record counts. A long row counts straight into
        // the node table, marks its leaves in a bitmap and reads them back word by word; a short
        // one collects its leaves and sorts them. Either way a record costs one access to the
        // node table per walk.
        std::vector<qint32> &leaves = FTouched[size_t(sLeaf + 1)];
        std::vector<qint32> &leafCount = FNodeRecords[size_t(sLeaf + 1)];
        leaves.clear();
        if (qint64(to - from) * 512 >= qint64(leafNodes)) {
            quint64 *bits = FLeafBits.data();
            if (fused > 0) {
                for (qint32 k = from; k < to; ++k) {
                    if (bigLeafTable && k + PrefetchDistance < to)
                        __builtin_prefetch(leafSums + stride * size_t(FRecSecond[k + PrefetchDistance]), 1);
                    const qint32 n = FRecSecond[k];
                    double *entry = leafSums + stride * size_t(n);
                    entry[0] += 1;
                    for (size_t m = 0; m < fused; ++m)
                        entry[m + 1] += fusedValues[m][k];
                    bits[n >> 6] |= quint64(1) << (n & 63);
                }
            } else {
                for (qint32 k = from; k < to; ++k) {
                    if (bigLeafTable && k + PrefetchDistance < to)
                        __builtin_prefetch(leafIndex + 2 * size_t(FRecSecond[k + PrefetchDistance]), 1);
                    const qint32 n = FRecSecond[k];
                    ++leafIndex[2 * n];
                    bits[n >> 6] |= quint64(1) << (n & 63);
                }
            }
            leaves.resize(size_t(std::min(leafNodes, to - from)));
            qint32 *out = leaves.data();
            size_t at = 0;
            for (size_t w = 0; w < FLeafBits.size(); ++w) {
                for (quint64 word = bits[w]; word != 0; word &= word - 1)
                    out[at++] = qint32(w * 64 + size_t(__builtin_ctzll(word)));
                bits[w] = 0;
            }
            leaves.resize(at);
        } else {
            std::vector<qint32> &firstSeen = FFirstSeen;
            firstSeen.clear();
            for (qint32 k = from; k < to; ++k) {
                const qint32 n = FRecSecond[k];
                if (fused > 0) {
                    double *entry = leafSums + stride * size_t(n);
                    if (entry[0] == 0)
                        firstSeen.push_back(n);
                    entry[0] += 1;
                    for (size_t m = 0; m < fused; ++m)
                        entry[m + 1] += fusedValues[m][k];
                } else if (leafIndex[2 * n]++ == 0) {
                    firstSeen.push_back(n);
                }
            }
            leaves.assign(firstSeen.begin(), firstSeen.end());
            std::sort(leaves.begin(), leaves.end());
        }
        leafCount.resize(leaves.size());
        for (size_t pos = 0; pos < leaves.size(); ++pos)
            leafCount[pos] = fused > 0 ? qint32(leafSums[stride * size_t(leaves[pos])]) : leafIndex[2 * leaves[pos]];
        // Coarser levels: the ancestors of the level below, each once, with summed counts.
        for (int s = sLeaf - 1; s >= -1; --s) {
            const std::vector<qint32> &below = FTouched[size_t(s + 2)];
            const std::vector<qint32> &belowCount = FNodeRecords[size_t(s + 2)];
            std::vector<qint32> &parentPos = FParentPos[size_t(s + 2)];
            const qint32 *parents = ASecond.Parents[size_t(s + 2)].data();
            std::vector<qint32> &nodes = FTouched[size_t(s + 1)];
            std::vector<qint32> &counts = FNodeRecords[size_t(s + 1)];
            nodes.clear();
            counts.clear();
            parentPos.resize(below.size());
            for (size_t q = 0; q < below.size(); ++q) {
                const qint32 p = parents[below[q]];
                if (nodes.empty() || nodes.back() != p) {
                    nodes.push_back(p);
                    counts.push_back(0);
                }
                counts.back() += belowCount[q];
                parentPos[q] = qint32(nodes.size()) - 1;
            }
        }
        // Emit the row's cells on every pair; FParentPos[sLeaf + 1] becomes the leaf cells.
        std::vector<qint32> &levelCell = FLevelCell;
        for (int s = -1; s <= sLeaf; ++s) {
            LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, s))];
            const std::vector<qint32> &nodes = FTouched[size_t(s + 1)];
            const std::vector<qint32> &counts = FNodeRecords[size_t(s + 1)];
            const qint32 first = pair.CellCount();
            pair.RowStart.push_back(first);
            if (pair.Dense) {
                const qint32 all = ASecond.NodeCount(s);
                for (qint32 n = 0; n < all; ++n)
                    pair.Second.push_back(n);
                pair.Count.resize(size_t(first + all), 0);
                for (size_t q = 0; q < nodes.size(); ++q)
                    pair.Count[size_t(first + nodes[q])] = counts[q];
                if (baseLeaf)
                    for (qint32 n = 0; n < all; ++n) {
                        pair.Start.push_back(qint32(offset[size_t(s + 1)]));
                        offset[size_t(s + 1)] += pair.Count[size_t(first + n)];
                    }
            } else {
                pair.Second.insert(pair.Second.end(), nodes.begin(), nodes.end());
                pair.Count.insert(pair.Count.end(), counts.begin(), counts.end());
                if (baseLeaf)
                    for (qint32 c : counts) {
                        pair.Start.push_back(qint32(offset[size_t(s + 1)]));
                        offset[size_t(s + 1)] += c;
                    }
            }
        }
        // The cell of each of the row's leaves on every level, leaf by leaf.
        const qint32 leafFirst = leafPair.RowStart.back();
        levelCell.resize(leaves.size());
        for (size_t pos = 0; pos < leaves.size(); ++pos)
            levelCell[pos] = leafPair.Dense ? leafFirst + leaves[pos] : leafFirst + qint32(pos);
        // Each cell of a level finer than the row total learns its cell one level up: only the leaf
        // table is large, the coarser ones have as many entries as their level has cells.
        for (int s = fused > 0 && FFuseAll ? -1 : sLeaf - 1; s >= 0; --s) {
            const LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, s))];
            const LevelPair &finer = FPairs[size_t(PairIndex(ABaseLevel, s + 1))];
            const std::vector<qint32> &nodes = FTouched[size_t(s + 1)];
            const std::vector<qint32> &finerNodes = FTouched[size_t(s + 2)];
            const std::vector<qint32> &parentPos = FParentPos[size_t(s + 2)];
            std::vector<qint32> &up = FUpCell[size_t(s + 1)];
            up.resize(size_t(finer.CellCount()), -1);
            const qint32 rowFirst = pair.RowStart.back(), finerFirst = finer.RowStart.back();
            for (size_t q = 0; q < finerNodes.size(); ++q) {
                const qint32 cell = finer.Dense ? finerFirst + finerNodes[q] : finerFirst + qint32(q);
                const qint32 p = parentPos[q];
                up[size_t(cell)] = pair.Dense ? rowFirst + nodes[size_t(p)] : rowFirst + p;
            }
        }
        if (fused > 0) {
            // The leaf cells take their sums (and, for sums exact in any order, each coarser cell
            // the sums of its cells one level down: no record needs its cell then).
            for (size_t m = 0; m < fused; ++m) {
                std::vector<double> &leafCells = FPairSums[m][size_t(sLeaf + 1)];
                const size_t first = leafCells.size();
                for (size_t pos = 0; pos < leaves.size(); ++pos) {
                    double &sum = leafSums[stride * size_t(leaves[pos]) + m + 1];
                    leafCells.push_back(sum);
                    sum = -0.0;
                }
                size_t finerFirst = first;
                for (int s = sLeaf - 1; FFuseAll && s >= -1; --s) {
                    const std::vector<double> &finer = FPairSums[m][size_t(s + 2)];
                    std::vector<double> &cells = FPairSums[m][size_t(s + 1)];
                    const size_t rowFirst = cells.size();
                    cells.resize(rowFirst + FTouched[size_t(s + 1)].size(), -0.0);
                    const std::vector<qint32> &parentPos = FParentPos[size_t(s + 2)];
                    for (size_t q = 0; q < parentPos.size(); ++q)
                        cells[rowFirst + size_t(parentPos[q])] += finer[finerFirst + q];
                    finerFirst = rowFirst;
                }
            }
            for (size_t pos = 0; pos < leaves.size(); ++pos)
                leafSums[stride * size_t(leaves[pos])] = 0;
            if (FFuseAll)
                continue;
        }
        if (!FLeafFed) {
            // No column of the leaf pair reads records: a record needs only its cell one level up,
            // found through its node there (a small table), not through the large leaf table.
            if (sLeaf > 0) {
                const LevelPair &upPair = FPairs[size_t(PairIndex(ABaseLevel, sLeaf - 1))];
                const std::vector<qint32> &upNodes = FTouched[size_t(sLeaf)];
                const qint32 upFirst = upPair.RowStart.back();
                for (size_t pos = 0; pos < upNodes.size(); ++pos)
                    FCellOfUpNode[size_t(upNodes[pos])] = upPair.Dense ? upFirst + upNodes[pos] : upFirst + qint32(pos);
                for (qint32 k = from; k < to; ++k)
                    FLeafUpOf[size_t(k)] = FCellOfUpNode[size_t(FRecUp[k])];
            }
            if (fused == 0)
                for (size_t pos = 0; pos < leaves.size(); ++pos)
                    leafIndex[2 * size_t(leaves[pos])] = 0;
            continue;
        }
        // Every record learns its leaf cell and that cell's cell one level up.
        const qint32 *leafUp = sLeaf > 0 ? FUpCell[size_t(sLeaf)].data() : nullptr;
        for (size_t pos = 0; pos < leaves.size(); ++pos) {
            qint32 *slot = leafIndex + 2 * size_t(leaves[pos]);
            slot[0] = levelCell[pos];
            slot[1] = leafUp ? leafUp[levelCell[pos]] : 0;
        }
        if (leafUp) {
            for (qint32 k = from; k < to; ++k) {
                if (bigLeafTable && k + PrefetchDistance < to)
                    __builtin_prefetch(leafIndex + 2 * size_t(FRecSecond[k + PrefetchDistance]));
                const qint32 *slot = leafIndex + 2 * size_t(FRecSecond[k]);
                FLeafCellOf[size_t(k)] = slot[0];
                FLeafUpOf[size_t(k)] = slot[1];
            }
        } else {
            for (qint32 k = from; k < to; ++k)
                FLeafCellOf[size_t(k)] = leafIndex[2 * size_t(FRecSecond[k])];
        }
        for (size_t pos = 0; pos < leaves.size(); ++pos) {
            leafIndex[2 * size_t(leaves[pos])] = 0;
            leafIndex[2 * size_t(leaves[pos]) + 1] = 0;
        }
    }
    for (int s = -1; s <= sLeaf; ++s) {
        LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, s))];
        pair.RowStart.push_back(pair.CellCount());
    }
    FLeafSumsClean = true;
}

// A pair of the last layout that is not built yet (or no longer used) lends its storage, which
// is already in memory, when APair's is too small; pairs ABuiltFrom .. ABuiltTo are built.
void TtvxMeasureCells::LendStorage(size_t APair, size_t ANeed, size_t ABuiltFrom, size_t ABuiltTo)
{
    if (FPairs[APair].Second.capacity() >= ANeed)
        return;
    for (size_t q = APair + 1; q < FPairs.size(); ++q)
        if ((q < ABuiltFrom || q >= ABuiltTo) && FPairs[q].Second.capacity() >= ANeed) {
            std::swap(FPairs[APair], FPairs[q]);
            return;
        }
}

// The pairs (ABaseLevel, every second level) from the pairs one base level deeper: a row's cells
// are the union of its child rows' cells, found through a bitmap of second nodes (its words'
// ranks give each child cell its place), or by sorting where the row is sparse. FTargetOf keeps,
// per child cell, the cell it went to.
void TtvxMeasureCells::DeriveRows(int ABaseLevel)
{
    const int sLeaf = FSecondLevels - 1;
    const std::vector<qint32> &childParents = BaseParents()[size_t(ABaseLevel + 2)];
    const qint32 rows = qint32(BaseParents()[size_t(ABaseLevel + 1)].size());
    FChildStart.assign(size_t(rows) + 1, 0);
    for (qint32 parent : childParents)
        ++FChildStart[size_t(parent) + 1];
    for (size_t r = 1; r < FChildStart.size(); ++r)
        FChildStart[r] += FChildStart[r - 1];
    if (FTargetOf.size() < size_t(sLeaf + 2))
        FTargetOf.resize(size_t(sLeaf + 2));
    const size_t builtFrom = size_t(PairIndex(ABaseLevel + 1, -1)), builtTo = size_t(FPairCount);
    std::vector<const TtvxAggregateColumn *> fused;
    for (int s = -1; s <= sLeaf; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        const LevelPair &child = FPairs[size_t(PairIndex(ABaseLevel + 1, s))];
        const size_t childCells = size_t(child.CellCount());
        LendStorage(p, childCells, builtFrom, builtTo);
        LevelPair &pair = FPairs[p];
        pair.BaseLevel = ABaseLevel;
        pair.SecondLevel = s;
        pair.Dense = false;
        pair.RowStart.clear();
        pair.RowStart.reserve(size_t(rows) + 1);
        ReserveBulk(pair.Second, childCells);
        ReserveBulk(pair.Count, childCells);
        pair.Second.clear();
        pair.Count.clear();
        pair.Start.clear();
        pair.StartReady = false;
        std::vector<qint32> &target = FTargetOf[size_t(s + 1)];
        ReserveBulk(target, childCells);
        target.resize(childCells);
        // The fused sums of the child pair, merged into FPairSums in the same walk.
        fused.clear();
        for (size_t k = 0; k < FFusedSums.size(); ++k) {
            fused.push_back(&FMeasures[size_t(FFusedSums[k])]->Cells[size_t(PairIndex(ABaseLevel + 1, s))]);
            FPairSums[k][size_t(s + 1)].clear();
            ReserveBulk(FPairSums[k][size_t(s + 1)], childCells);
        }
        const qint32 nodes = qint32(SecondParents()[size_t(s + 1)].size());
        const size_t words = (size_t(nodes) + 63) / 64;
        FLeafBits.assign(words, 0);
        FWordRank.resize(words);
        quint64 *bits = FLeafBits.data();
        for (qint32 i = 0; i < rows; ++i) {
            const qint32 first = pair.CellCount();
            pair.RowStart.push_back(first);
            const qint32 from = child.RowStart[size_t(FChildStart[size_t(i)])];
            const qint32 to = child.RowStart[size_t(FChildStart[size_t(i) + 1])];
            if (from == to)
                continue;
            if (size_t(to - from) * 8 >= words) {
                for (qint32 c = from; c < to; ++c) {
                    const qint32 j = child.Second[size_t(c)];
                    bits[j >> 6] |= quint64(1) << (j & 63);
                }
                qint32 rank = 0;
                for (size_t w = 0; w < words; ++w) {
                    FWordRank[w] = rank;
                    for (quint64 word = bits[w]; word != 0; word &= word - 1)
                        pair.Second.push_back(qint32(w * 64 + size_t(__builtin_ctzll(word))));
                    rank += BitCount(bits[w]);
                }
                pair.Count.resize(pair.Second.size(), 0);
                for (qint32 c = from; c < to; ++c) {
                    const qint32 j = child.Second[size_t(c)];
                    const quint64 below = bits[j >> 6] & ((quint64(1) << (j & 63)) - 1);
                    const qint32 cell = first + FWordRank[size_t(j >> 6)] + BitCount(below);
                    target[size_t(c)] = cell;
                    pair.Count[size_t(cell)] += child.Count[size_t(c)];
                }
                for (size_t k = 0; k < fused.size(); ++k) {
                    std::vector<double> &sums = FPairSums[k][size_t(s + 1)];
                    sums.resize(pair.Second.size(), -0.0);
                    for (qint32 c = from; c < to; ++c)
                        sums[size_t(target[size_t(c)])] += fused[k]->RawDouble(size_t(c));
                }
                for (qint32 c = from; c < to; ++c)
                    bits[child.Second[size_t(c)] >> 6] = 0;
            } else {
                FChildCells.resize(size_t(to - from));
                for (qint32 c = from; c < to; ++c)
                    FChildCells[size_t(c - from)] = c;
                std::sort(FChildCells.begin(), FChildCells.end(), [&](qint32 A, qint32 B) {
                    return child.Second[size_t(A)] < child.Second[size_t(B)];
                });
                for (qint32 c : FChildCells) {
                    const qint32 j = child.Second[size_t(c)];
                    if (pair.CellCount() == first || pair.Second.back() != j) {
                        pair.Second.push_back(j);
                        pair.Count.push_back(0);
                        for (size_t k = 0; k < fused.size(); ++k)
                            FPairSums[k][size_t(s + 1)].push_back(-0.0);
                    }
                    target[size_t(c)] = pair.CellCount() - 1;
                    pair.Count.back() += child.Count[size_t(c)];
                    for (size_t k = 0; k < fused.size(); ++k)
                        FPairSums[k][size_t(s + 1)].back() += fused[k]->RawDouble(size_t(c));
                }
            }
        }
        pair.RowStart.push_back(pair.CellCount());
    }
}

// The fused sums of the pairs (ABaseLevel, every second level, or the leaf level alone), gathered
// in cell order.
void TtvxMeasureCells::SetFusedSums(int ABaseLevel)
{
    for (size_t k = 0; k < FFusedSums.size(); ++k)
        for (int s = FFuseAll ? -1 : FSecondLevels - 1; s < FSecondLevels; ++s) {
            const std::vector<double> &sums = FPairSums[k][size_t(s + 1)];
            FMeasures[size_t(FFusedSums[k])]->Cells[size_t(PairIndex(ABaseLevel, s))].ResetToDoubles(af_Sum, sums.data(),
                                                                                                   sums.size());
        }
}

// The sums of the pairs (ABaseLevel, every second level) from the cells of the child rows. A row
// is merged block of cells by block, each child row advancing through its cells bound for that
// block (they ascend), so that the cells written stay in cache.
void TtvxMeasureCells::MergeChildSums(int ABaseLevel)
{
    constexpr qint32 BlockCells = 4096;
    std::vector<std::pair<TtvxAggregateColumn *, const TtvxAggregateColumn *>> sums;
    const qint32 rows = qint32(FChildStart.size()) - 1;
    for (int s = -1; s < FSecondLevels; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s)), childPair = size_t(PairIndex(ABaseLevel + 1, s));
        sums.clear();
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            MeasureData &m = *FMeasures[size_t(mi)];
            if (m.Func[p] == af_Sum)
                sums.emplace_back(&m.Cells[p], &m.Cells[childPair]);
        }
        if (sums.empty())
            continue;
        const LevelPair &pair = FPairs[p], &child = FPairs[childPair];
        const qint32 *target = FTargetOf[size_t(s + 1)].data();
        for (qint32 i = 0; i < rows; ++i) {
            const qint32 firstChild = FChildStart[size_t(i)], endChild = FChildStart[size_t(i) + 1];
            FChildCells.assign(child.RowStart.begin() + firstChild, child.RowStart.begin() + endChild);
            for (qint32 block = pair.RowStart[size_t(i)]; block < pair.RowStart[size_t(i) + 1]; block += BlockCells) {
                const qint32 blockEnd = block + BlockCells;
                for (qint32 k = firstChild; k < endChild; ++k) {
                    qint32 &c = FChildCells[size_t(k - firstChild)];
                    const qint32 end = child.RowStart[size_t(k) + 1];
                    qint32 stop = c;
                    for (const auto &[to, from] : sums)
                        stop = to->MergeSums(*from, target, c, end, blockEnd);
                    c = stop;
                }
            }
        }
    }
}

// --- measures ---

void TtvxMeasureCells::PrepareMeasure(int AMeasure, const TtvxCellMeasure &AMeasureDef)
{
    MeasureData &m = *FMeasures[size_t(AMeasure)];
    const int pairCount = FPairCount;
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    m.Func.assign(size_t(pairCount), af_None);
    m.Pass.assign(size_t(pairCount), 0);
    m.CreateAll.assign(size_t(pairCount), 0);
    m.UseTotalOfBase.assign(size_t(pairCount), 0);
    m.PassCount = 1;
    m.Cells.resize(size_t(pairCount));
    m.BaseAdd.resize(size_t(pairCount));
    m.SecondAdd.resize(size_t(pairCount));
    for (int b = bLeaf; b >= -1; --b) {
        for (int s = sLeaf; s >= -1; --s) {
            const int p = PairIndex(b, s);
            const bool leafPair = b == bLeaf && s == sLeaf;
            const TtvxAgrFunc f = AMeasureDef.UseDifferentAggForTotals && !leafPair ? AMeasureDef.AgrFuncForTotals
                                                                                 : AMeasureDef.AgrFunc;
            m.Func[size_t(p)] = f;
            m.CreateAll[size_t(p)] = CreatesAllCells(AMeasureDef, leafPair) ? 1 : 0;
            bool use = f != af_Func && AMeasureDef.CalcTotalsOnTotals && !leafPair;
            bool useBase = false;
            if (use) {
                if (s == sLeaf) {
                    useBase = true;
                } else if (b == bLeaf) {
                    useBase = false;
                } else {
                    const bool a = m.Func[size_t(PairIndex(b + 1, s))] != af_None;
                    const bool c = m.Func[size_t(PairIndex(b, s + 1))] != af_None;
                    if (a && c)
                        useBase = FBaseAxisIsX == AMeasureDef.UseXAxisTotalsAsBase;
                    else if (a || c)
                        useBase = a;
                    else
                        use = false;
                }
            }
            if (use) {
                const int source = useBase ? PairIndex(b + 1, s) : PairIndex(b, s + 1);
                m.Pass[size_t(p)] = 1 + m.Pass[size_t(source)];
                m.UseTotalOfBase[size_t(p)] = useBase ? 1 : 0;
                m.PassCount = std::max(m.PassCount, m.Pass[size_t(p)] + 1);
            }
        }
    }
    m.Doubles.clear();
    m.Kinds.clear();
    m.Finite = true;
    m.MaxAbs = 0;
    m.LowestBit = std::numeric_limits<int>::max();
    if (AMeasureDef.HasSource) {
        m.Doubles.resize(AMeasureDef.UVValues.size());
        m.Kinds.resize(AMeasureDef.UVValues.size());
        for (size_t uv = 0; uv < AMeasureDef.UVValues.size(); ++uv) {
            const Variant &v = AMeasureDef.UVValues[uv];
            m.Kinds[uv] = v.IsNullOrEmpty() ? 0 : v.VarType() == varDouble ? 2 : 1;
            m.Doubles[uv] = m.Kinds[uv] == 2 ? v.RawDouble() : 0.0;
            const double d = std::fabs(m.Doubles[uv]);
            if (!std::isfinite(d)) {
                m.Finite = false;
            } else if (d != 0) {
                int exponent;
                const double fraction = std::frexp(d, &exponent);
                const auto mantissa = quint64(std::ldexp(fraction, 53));
                m.LowestBit = std::min(m.LowestBit, exponent - 53 + __builtin_ctzll(mantissa));
                m.MaxAbs = std::max(m.MaxAbs, d);
            }
        }
    }
}

// Every column of the pairs (ABaseLevel, s) gets its cell count; a record count without
// source field and filter is the cell's record count, set here once.
void TtvxMeasureCells::SizeColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered)
{
    for (int s = -1; s < FSecondLevels; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        const LevelPair &pair = FPairs[p];
        const size_t n = size_t(pair.CellCount());
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            MeasureData &m = *FMeasures[size_t(mi)];
            const TtvxCellMeasure &def = AMeasures[size_t(mi)];
            const bool counted = !def.HasSource && !AFiltered && def.AgrFunc != af_Func && m.Pass[p] == 0;
            auto size = [&](TtvxAggregateColumn &AColumn, TtvxAgrFunc AFunc) {
                m.Take(AColumn, n);
                if (counted && AFunc == af_Count)
                    AColumn.ResetToCounts(pair.Count.data(), n);
                else
                    AColumn.Reset(AFunc, n);
            };
            if ((FFuseAll || s == FSecondLevels - 1)
                && std::find(FFusedSums.begin(), FFusedSums.end(), mi) != FFusedSums.end())
                m.Take(m.Cells[p], n); // SetFusedSums fills it
            else
                size(m.Cells[p], m.Func[p]);
            const std::vector<TtvxAgrFunc> &baseAdd = FBaseAdditional[size_t(ABaseLevel + 1)];
            const std::vector<TtvxAgrFunc> &secondAdd = FSecondAdditional[size_t(s + 1)];
            const bool hasBaseAdd = ABaseLevel != FBaseLevels - 1, hasSecondAdd = s != FSecondLevels - 1;
            m.BaseAdd[p].resize(hasBaseAdd ? baseAdd.size() : 0);
            for (size_t k = 0; k < m.BaseAdd[p].size(); ++k)
                size(m.BaseAdd[p][k], baseAdd[k]);
            m.SecondAdd[p].resize(hasSecondAdd ? secondAdd.size() : 0);
            for (size_t k = 0; k < m.SecondAdd[p].size(); ++k)
                size(m.SecondAdd[p][k], secondAdd[k]);
        }
    }
}

// One walk over the records of base level ABaseLevel, row by row and in good-record order within
// a row, feeding every column of the pairs (ABaseLevel, s).
void TtvxMeasureCells::FeedRows(int ABaseLevel, int APassKind, const std::vector<Feeder> &AFeeders)
{
    const int sLeaf = FSecondLevels - 1;
    std::vector<std::vector<const Feeder *>> bySecond(size_t(sLeaf + 2));
    for (const Feeder &f : AFeeders)
        if (APassKind != 1 || TtvxAggregateColumn::IsVariance(f.Column->AgrFunc()))
            bySecond[size_t(f.SecondLevel + 1)].push_back(&f);
    bool any = false;
    for (const auto &list : bySecond)
        any = any || !list.empty();
    if (!any)
        return;
    // The coarsest level that is fed; the levels between it and the leaves are derived in a chain.
    int lowest = sLeaf;
    for (int s = sLeaf; s >= -1; --s)
        if (!bySecond[size_t(s + 1)].empty())
            lowest = s;
    FCellOf.resize(size_t(ChunkRecords) * size_t(sLeaf + 1));
    std::vector<const qint32 *> levelCells(size_t(sLeaf + 2), nullptr);
    const Variant one(1);
    const qint32 rows = qint32(FRowStart.size()) - 1;
    const LevelPair &totalPair = FPairs[size_t(PairIndex(ABaseLevel, -1))];
    for (qint32 i = 0; i < rows; ++i) {
        const qint32 from = FRowStart[size_t(i)], to = FRowStart[size_t(i) + 1];
        if (from == to)
            continue;
        for (qint32 chunk = from; chunk < to; chunk += ChunkRecords) {
            const qint32 n = std::min(ChunkRecords, to - chunk);
            const qint32 *goods = FRecGood + chunk;
            levelCells[size_t(sLeaf + 1)] = FLeafCellOf.data() + chunk;
            for (int s = sLeaf - 1; s >= lowest; --s) {
                qint32 *out = FCellOf.data() + size_t(ChunkRecords) * size_t(s + 1);
                if (s >= 0 && s == sLeaf - 1) { // found with the leaf cell
                    levelCells[size_t(s + 1)] = FLeafUpOf.data() + chunk;
                    continue;
                }
                if (s < 0) { // the row's total: one cell for the whole row
                    std::fill_n(out, n, totalPair.RowStart[size_t(i)]);
                } else {
                    const qint32 *up = FUpCell[size_t(s + 1)].data();
                    const qint32 *finer = levelCells[size_t(s + 2)];
                    for (qint32 k = 0; k < n; ++k)
                        out[k] = up[finer[k]];
                }
                levelCells[size_t(s + 1)] = out;
            }
            for (int s = -1; s <= sLeaf; ++s) {
                const auto &feeders = bySecond[size_t(s + 1)];
                if (feeders.empty())
                    continue;
                const qint32 *cells = levelCells[size_t(s + 1)];
                for (const Feeder *f : feeders) {
                    TtvxAggregateColumn &c = *f->Column;
                    const quint8 *passes = f->Passes;
                    if (!f->Def->HasSource) {
                        for (qint32 k = 0; k < n; ++k) {
                            if (passes && !passes[goods[k]])
                                continue;
                            if (!c.TryCountOne(size_t(cells[k])))
                                c.Accumulate(size_t(cells[k]), one, APassKind, -1);
                        }
                        continue;
                    }
                    const qint32 *uvOf = f->Def->UVOfRecord.data();
                    const quint8 *kinds = f->Kinds ? f->Kinds + chunk : nullptr; // none: every value a double
                    const double *doubles = f->Values + chunk;
                    const Variant *values = f->Def->UVValues.data();
                    if (s < 0 && !passes) {
                        // One cell for the whole row: runs of doubles add up in a register.
                        const size_t cell = size_t(cells[0]);
                        for (qint32 k = 0; k < n;) {
                            const qint32 took = c.SumDoubleRun(cell, doubles + k, kinds ? kinds + k : nullptr, n - k);
                            if (took > 0) {
                                k += took;
                                continue;
                            }
                            if ((kinds && kinds[k] == 0) || !c.TryCountOne(cell)) {
                                const qint32 uv = uvOf[goods[k]];
                                c.Accumulate(cell, values[uv], APassKind, uv);
                            }
                            ++k;
                        }
                        continue;
                    }
                    // The leaf level of a long row spreads over more cells than the caches hold:
                    // the cells a few records ahead are asked for early.
                    const bool ahead = s == sLeaf && c.Size() > PrefetchCells;
                    for (qint32 k = 0; k < n; ++k) {
                        if (ahead && k + PrefetchDistance < n)
                            c.Prefetch(size_t(cells[k + PrefetchDistance]));
                        const qint32 g = goods[k]; // left out of a lean sort: then read, never used
                        if (passes && !passes[g])
                            continue;
                        const size_t cell = size_t(cells[k]);
                        const quint8 kind = kinds ? kinds[k] : 2;
                        if (kind == 2 && c.TrySumDouble(cell, doubles[k]))
                            continue;
                        if (kind != 0 && c.TryCountOne(cell))
                            continue;
                        const qint32 uv = uvOf[g];
                        c.Accumulate(cell, values[uv], APassKind, uv);
                    }
                }
            }
        }
    }
}

qint32 TtvxMeasureCells::ParentNode(bool ABaseAxis, int ALevel, qint32 ANode) const
{
    const auto &parents = ABaseAxis ? BaseParents() : SecondParents();
    return parents[size_t(ALevel + 1)][size_t(ANode)];
}

// The plain double sums that base level ABaseLevel adds up during its row count: with AAllLevels
// (totals taken from child rows) every sum on every second level, else a sum on the leaf pair
// wherever it reads only doubles (in record order, as the walk would add them).
void TtvxMeasureCells::ChooseFusedSums(int ABaseLevel, bool AAllLevels, const std::vector<TtvxCellMeasure> &AMeasures,
                                       bool AFiltered, const std::vector<quint8> &ADense)
{
    FFuseAll = AAllLevels;
    FFusedSums.clear();
    const size_t p = size_t(PairIndex(ABaseLevel, FSecondLevels - 1));
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func)
            continue;
        if (m.KindsMet != 4 || AFiltered || ADense[p] || m.Func[p] != af_Sum || m.Pass[p] != 0
            || FFusedSums.size() == MaxFusedSums) {
            if (AAllLevels) { // every sum fused, or none
                FFusedSums.clear();
                return;
            }
            continue;
        }
        FFusedSums.push_back(mi);
    }
}

// Whether some column of the leaf pair of base level ABaseLevel is fed record by record (and so
// needs every record's leaf cell); fused sums and record counts are not.
bool TtvxMeasureCells::LeafPairReadsRecords(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures,
                                            bool AFiltered) const
{
    const size_t p = size_t(PairIndex(ABaseLevel, FSecondLevels - 1));
    if (ABaseLevel != FBaseLevels - 1 && !FBaseAdditional[size_t(ABaseLevel + 1)].empty())
        return true; // the base level's additional totals on the leaf pair
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (def.AgrFunc == af_Func || m.Pass[p] != 0 || m.Func[p] == af_Func || m.Func[p] == af_None)
            continue;
        if (!def.HasSource && !AFiltered && m.Func[p] == af_Count)
            continue;
        if (std::find(FFusedSums.begin(), FFusedSums.end(), mi) == FFusedSums.end())
            return true;
    }
    return false;
}

bool TtvxMeasureCells::HasAdditionalTotals() const
{
    for (const auto *lists : {&FBaseAdditional, &FSecondAdditional})
        for (const auto &list : *lists)
            if (!list.empty())
                return true;
    return false;
}

// Whether every column of base level ABaseLevel that reads records is a sum whose records all
// hold doubles (so that the walk needs neither a record's kind nor its good index).
bool TtvxMeasureCells::OnlySumsOfDoubles(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures,
                                         bool AFiltered) const
{
    if (AFiltered || HasAdditionalTotals())
        return false;
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func)
            continue; // reads no record values
        if (m.KindsMet != 4)
            return false;
        for (int s = -1; s < FSecondLevels; ++s) {
            const size_t p = size_t(PairIndex(ABaseLevel, s));
            if (m.Pass[p] == 0 && m.Func[p] != af_Sum)
                return false;
        }
    }
    return true;
}

bool TtvxMeasureCells::TotalsFromChildRows(const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered,
                                           const std::vector<quint8> &ADense, size_t ARecords) const
{
    if (AFiltered || FBaseLevels < 1 || std::find(ADense.begin(), ADense.end(), 1) != ADense.end()
        || HasAdditionalTotals())
        return false;
    // Child rows must follow their parents, as the axis trees number them.
    for (int b = 0; b < FBaseLevels; ++b) {
        const std::vector<qint32> &parents = BaseParents()[size_t(b + 1)];
        if (!std::is_sorted(parents.begin(), parents.end()))
            return false;
    }
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (m.PassCount != 1)
            return false;
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            const TtvxAgrFunc f = m.Func[p];
            if (f == af_Count && !def.HasSource)
                continue; // the cell's record count
            if (f != af_Sum || !def.HasSource || !m.Finite || m.NullAndEmpty || (m.KindsMet & ~quint8(5)) != 0)
                return false;
            // Every partial sum a multiple of the lowest bit and below 2^53 of it: exact in any order.
            if (m.MaxAbs > 0 && m.MaxAbs * double(ARecords) >= std::ldexp(1.0, 53 + m.LowestBit))
                return false;
        }
    }
    return true;
}

void TtvxMeasureCells::TotalsFromSubTotals(int APass, int APassKind)
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            if (m.Pass[p] != APass || m.Func[p] == af_Func)
                continue;
            TtvxAggregateColumn &target = m.Cells[p];
            if (APassKind == 1 && !TtvxAggregateColumn::IsVariance(target.AgrFunc()))
                continue;
            const LevelPair &tp = FPairs[p];
            const bool useBase = m.UseTotalOfBase[p] != 0;
            const int srcB = useBase ? tp.BaseLevel + 1 : tp.BaseLevel;
            const int srcS = useBase ? tp.SecondLevel : tp.SecondLevel + 1;
            const size_t sp = size_t(PairIndex(srcB, srcS));
            const LevelPair &source = FPairs[sp];
            const TtvxAggregateColumn &sourceCells = m.Cells[sp];
            for (qint32 i = 0; i + 1 < qint32(source.RowStart.size()); ++i) {
                for (qint32 c = source.RowStart[size_t(i)]; c < source.RowStart[size_t(i) + 1]; ++c) {
                    if (source.Count[size_t(c)] == 0)
                        continue; // a cell of a pair holding every combination, without records
                    const qint32 j = source.Second[size_t(c)];
                    const qint32 ti = useBase ? ParentNode(true, srcB, i) : i;
                    const qint32 tj = useBase ? j : ParentNode(false, srcS, j);
                    qint32 cell;
                    if (FindCellInLevel(tp.BaseLevel, tp.SecondLevel, ti, tj, cell))
                        target.Accumulate(size_t(cell), sourceCells.FinishState(size_t(c)), APassKind, -1);
                }
            }
        }
    }
}

// --- build ---

void TtvxMeasureCells::Build(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                             const std::vector<TtvxCellMeasure> &AMeasures, const std::vector<qint32> &AAbsOfGood,
                             bool ABaseAxisIsX, const TRecordFilter &AFilter)
{
    Clear();
    FBuilt = true;
    FBaseAxisIsX = ABaseAxisIsX;
    FBaseLevels = ABase.LevelCount;
    FSecondLevels = ASecond.LevelCount;
    FMeasureCount = int(AMeasures.size());
    // The store's own build input stays as it is until the next build: its trees are read in
    // place; another caller's are copied.
    auto keep = [](const TtvxCellAxis &AAxis, const TtvxCellAxis &AOwn, std::vector<std::vector<qint32>> &ACopy) {
        if (&AAxis == &AOwn)
            return &AOwn.Parents;
        ACopy = AAxis.Parents;
        return static_cast<const std::vector<std::vector<qint32>> *>(&ACopy);
    };
    FBaseTree = keep(ABase, FInput.Base, FBaseParentsCopy);
    FSecondTree = keep(ASecond, FInput.Second, FSecondParentsCopy);
    FBaseAdditional = ABase.AdditionalTotals;
    FSecondAdditional = ASecond.AdditionalTotals;
    FBaseAdditional.resize(size_t(FBaseLevels + 1));
    FSecondAdditional.resize(size_t(FSecondLevels + 1));
    LeafAncestors(BaseParents(), FBaseAnc);
    FSecondAncReady = false;
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    const size_t records = ABase.LeafOfRecord.size();

    const int pairCount = (FBaseLevels + 1) * (FSecondLevels + 1);
    FPairCount = pairCount;
    if (FPairs.size() < size_t(pairCount)) // pairs beyond the count keep their storage for later layouts
        FPairs.resize(size_t(pairCount));
    // A pair where some measure creates all its cells stores every node combination.
    std::vector<quint8> dense(size_t(pairCount), 0);
    for (int b = -1; b <= bLeaf; ++b)
        for (int s = -1; s <= sLeaf; ++s)
            for (const TtvxCellMeasure &m : AMeasures)
                if (CreatesAllCells(m, b == bLeaf && s == sLeaf))
                    dense[size_t(PairIndex(b, s))] = 1;

    if (FMeasures.size() < size_t(FMeasureCount))
        FMeasures.resize(size_t(FMeasureCount));
    for (auto &m : FMeasures)
        if (m)
            m->Recycle();
    int passCount = 1;
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        if (!FMeasures[size_t(mi)])
            FMeasures[size_t(mi)] = std::make_unique<MeasureData>();
        PrepareMeasure(mi, AMeasures[size_t(mi)]);
        passCount = std::max(passCount, FMeasures[size_t(mi)]->PassCount);
    }

    // A measure filter decides once per record and measure, whatever the number of rounds.
    std::vector<std::vector<quint8>> passes;
    if (AFilter) {
        passes.resize(size_t(FMeasureCount));
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            passes[size_t(mi)].resize(records);
            for (size_t g = 0; g < records; ++g)
                passes[size_t(mi)][g] = AFilter(mi, int(g)) ? 1 : 0;
        }
    }

    // The typed value of every good record, for measures that read records.
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func) {
            m.GoodValue.clear();
            m.GoodKind.clear();
            continue;
        }
        ReserveBulk(m.GoodValue, records);
        ReserveBulk(m.GoodKind, records);
        m.GoodValue.resize(records);
        m.GoodKind.resize(records);
        quint8 met = 0;
        for (size_t g = 0; g < records; ++g) {
            const qint32 uv = def.UVOfRecord[g];
            m.GoodValue[g] = m.Doubles[size_t(uv)];
            m.GoodKind[g] = m.Kinds[size_t(uv)];
            met |= quint8(1u << m.GoodKind[g]);
        }
        m.KindsMet = met;
        m.NullAndEmpty = false;
        if (met & 1) {
            bool null = false, empty = false;
            for (size_t g = 0; g < records && !(null && empty); ++g) {
                const Variant &v = def.UVValues[size_t(def.UVOfRecord[g])];
                null = null || v.IsNull();
                empty = empty || v.IsEmpty();
            }
            m.NullAndEmpty = null && empty;
        }
    }

    ReserveBulk(FBaseOrder, records);
    FBaseOrder.resize(records);
    FBaseOrderReady = false;
    ReserveBulk(FAbsOfGood, records);
    FAbsOfGood.assign(AAbsOfGood.begin(), AAbsOfGood.end());
    bool variance = false;
    std::vector<Feeder> feeders;
    // Where the totals allow it only the base leaf level reads the records; the coarser base
    // levels are taken from their child rows afterwards.
    const bool fromChildRows = TotalsFromChildRows(AMeasures, AFilter != nullptr, dense, records);
    FUpOfGood.clear();
    FPairSums.resize(MaxFusedSums);
    for (auto &levels : FPairSums)
        if (levels.size() < size_t(sLeaf + 2))
            levels.resize(size_t(sLeaf + 2));
    for (int b = fromChildRows ? bLeaf : -1; b <= bLeaf; ++b) {
        ChooseFusedSums(b, fromChildRows, AMeasures, AFilter != nullptr, dense);
        FLeafFed = LeafPairReadsRecords(b, AMeasures, AFilter != nullptr);
        FLeanSort = OnlySumsOfDoubles(b, AMeasures, AFilter != nullptr);
        if (!FLeafFed && !(FFuseAll && !FFusedSums.empty()) && sLeaf > 0 && FUpOfGood.empty()) {
            // Every record's second node one level above the leaves, carried along by the sorts.
            const qint32 *parents = SecondParents()[size_t(sLeaf + 1)].data();
            ReserveBulk(FUpOfGood, records);
            FUpOfGood.resize(records);
            for (size_t g = 0; g < records; ++g)
                FUpOfGood[g] = parents[ASecond.LeafOfRecord[g]];
        }
        SortRecordsByBaseNode(b, ABase, ASecond);
        BuildRows(b, ASecond, dense);
        SizeColumns(b, AMeasures, AFilter != nullptr);
        feeders.clear();
        bool varianceHere = false;
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            const TtvxCellMeasure &def = AMeasures[size_t(mi)];
            MeasureData &m = *FMeasures[size_t(mi)];
            if (def.AgrFunc == af_Func)
                continue; // a calculated measure gets no record values, even with a source field
            const bool counted = !def.HasSource && !AFilter;
            const bool fused = std::find(FFusedSums.begin(), FFusedSums.end(), mi) != FFusedSums.end();
            if (fused && FFuseAll)
                continue;
            for (int s = -1; s <= sLeaf; ++s) {
                const size_t p = size_t(PairIndex(b, s));
                if (m.Pass[p] != 0)
                    continue;
                auto add = [&](TtvxAggregateColumn &AColumn) {
                    const TtvxAgrFunc f = AColumn.AgrFunc();
                    varianceHere = varianceHere || TtvxAggregateColumn::IsVariance(f);
                    if (f == af_Func || f == af_None || (counted && f == af_Count))
                        return;
                    const bool sorted = b >= 0;
                    feeders.push_back({&AColumn, s, &def, &m, passes.empty() ? nullptr : passes[size_t(mi)].data(),
                                       (sorted ? m.SortedValue : m.GoodValue).data(),
                                       sorted && FLeanSort ? nullptr : (sorted ? m.SortedKind : m.GoodKind).data()});
                };
                if (!fused || s != sLeaf)
                    add(m.Cells[p]);
                for (TtvxAggregateColumn &c : m.BaseAdd[p])
                    add(c);
                for (TtvxAggregateColumn &c : m.SecondAdd[p])
                    add(c);
            }
        }
        if (varianceHere) {
            variance = true;
            FeedRows(b, 1, feeders);
            for (const Feeder &f : feeders)
                f.Column->TakeMeans();
        }
        FeedRows(b, 2, feeders);
        SetFusedSums(b);
    }
    if (fromChildRows)
        for (int b = bLeaf - 1; b >= -1; --b) {
            DeriveRows(b);
            SizeColumns(b, AMeasures, false);
            if (FFusedSums.empty())
                MergeChildSums(b);
            else
                SetFusedSums(b);
        }
    variance = variance || [&] {
        for (int mi = 0; mi < FMeasureCount; ++mi)
            for (size_t p = 0; p < size_t(FPairCount); ++p)
                if (TtvxAggregateColumn::IsVariance(FMeasures[size_t(mi)]->Func[p]))
                    return true;
        return false;
    }();

    for (int k = 1; k < passCount; ++k) {
        if (variance) {
            TotalsFromSubTotals(k, 1);
            for (int mi = 0; mi < FMeasureCount; ++mi) {
                MeasureData &m = *FMeasures[size_t(mi)];
                for (size_t p = 0; p < size_t(FPairCount); ++p)
                    if (m.Pass[p] == k)
                        m.Cells[p].TakeMeans();
            }
        }
        TotalsFromSubTotals(k, 2);
    }
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            m.Cells[p].FinishAll();
            for (auto &c : m.BaseAdd[p])
                c.FinishAll();
            for (auto &c : m.SecondAdd[p])
                c.FinishAll();
        }
    }
}

void TtvxMeasureCells::FreeMeasureCells(int AMeasure)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount)
        return;
    FMeasures.erase(FMeasures.begin() + AMeasure);
    --FMeasureCount;
}

void TtvxMeasureCells::MoveMeasureCells(int AFrom, int ATo)
{
    if (AFrom < 0 || ATo < 0 || AFrom >= FMeasureCount || ATo >= FMeasureCount || AFrom == ATo)
        return;
    const auto at = [this](int m) { return FMeasures.begin() + m; };
    if (AFrom < ATo)
        std::rotate(at(AFrom), at(AFrom + 1), at(ATo + 1));
    else
        std::rotate(at(ATo), at(AFrom), at(AFrom + 1));
}

// --- record lists ---

// FBaseOrder from the base leaf walk of the build (the last one, whose row order and leaf cells
// are still at hand): each leaf cell's records in good-record order, cell after cell.
void TtvxMeasureCells::EnsureBaseOrder() const
{
    if (FBaseOrderReady)
        return;
    FBaseOrderReady = true;
    const LevelPair &leaf = FPairs[size_t(PairIndex(FBaseLevels - 1, FSecondLevels - 1))];
    if (!FLeafCellOfReady) { // each record's leaf cell: its second leaf among its row's cells
        FLeafCellOfReady = true;
        for (size_t i = 0; i + 1 < FRowStart.size(); ++i) {
            const auto first = leaf.Second.begin() + leaf.RowStart[i], last = leaf.Second.begin() + leaf.RowStart[i + 1];
            for (qint32 k = FRowStart[i]; k < FRowStart[i + 1]; ++k)
                FLeafCellOf[size_t(k)] = qint32(std::lower_bound(first, last, FRecSecond[k]) - leaf.Second.begin());
        }
    }
    EnsureRecGood();
    std::vector<qint32> cursor(leaf.Start.begin(), leaf.Start.end());
    for (size_t k = 0; k < FBaseOrder.size(); ++k)
        FBaseOrder[size_t(cursor[size_t(FLeafCellOf[k])]++)] = FAbsOfGood[size_t(FRecGood[k])];
}

// FSecondOrder: the base-leaf lists of the leaf cells regrouped by second leaf (stable, so base
// leaf by base leaf within a second leaf and good-record order within a cell).
void TtvxMeasureCells::EnsureSecondOrder() const
{
    if (FSecondOrderReady)
        return;
    FSecondOrderReady = true;
    EnsureBaseOrder();
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    const LevelPair &leaf = FPairs[size_t(PairIndex(bLeaf, sLeaf))];
    std::vector<qint64> at(SecondParents()[size_t(sLeaf + 1)].size() + 1, 0);
    for (qint32 c = 0; c < leaf.CellCount(); ++c)
        at[size_t(leaf.Second[size_t(c)]) + 1] += leaf.Count[size_t(c)];
    for (size_t j = 1; j < at.size(); ++j)
        at[j] += at[j - 1];
    FSecondOrder.resize(FBaseOrder.size());
    for (qint32 c = 0; c < leaf.CellCount(); ++c) {
        const qint32 n = leaf.Count[size_t(c)];
        if (n == 0)
            continue;
        qint64 &to = at[size_t(leaf.Second[size_t(c)])];
        std::copy_n(FBaseOrder.begin() + leaf.Start[size_t(c)], n, FSecondOrder.begin() + to);
        to += n;
    }
}

// The starts in FSecondOrder of the cells of pair (ABaseLevel, second leaf level): within a second
// leaf the records come base node by base node.
void TtvxMeasureCells::EnsureSecondStarts(int ABaseLevel) const
{
    EnsureSecondOrder();
    const int sLeaf = FSecondLevels - 1;
    const LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, sLeaf))];
    if (pair.StartReady)
        return;
    pair.StartReady = true;
    std::vector<qint64> at(SecondParents()[size_t(sLeaf + 1)].size() + 1, 0);
    const LevelPair &total = FPairs[size_t(PairIndex(-1, sLeaf))]; // every second leaf's record count
    for (qint32 c = 0; c < total.CellCount(); ++c)
        at[size_t(total.Second[size_t(c)]) + 1] += total.Count[size_t(c)];
    for (size_t j = 1; j < at.size(); ++j)
        at[j] += at[j - 1];
    pair.Start.resize(size_t(pair.CellCount()));
    for (qint32 c = 0; c < pair.CellCount(); ++c) {
        qint64 &to = at[size_t(pair.Second[size_t(c)])];
        pair.Start[size_t(c)] = qint32(to);
        to += pair.Count[size_t(c)];
    }
}

// --- reading ---

const TtvxMeasureCells::LevelPair *TtvxMeasureCells::Pair(int ABaseLevel, int ASecondLevel) const
{
    if (!FBuilt || ABaseLevel < -1 || ABaseLevel >= FBaseLevels || ASecondLevel < -1 || ASecondLevel >= FSecondLevels
        || FPairs.empty())
        return nullptr;
    return &FPairs[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

bool TtvxMeasureCells::FindCellInLevel(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                       qint32 AIndexInSecondLevel, qint32 &ACell) const
{
    ACell = -1;
    const LevelPair *pair = Pair(ABaseLevel, ASecondLevel);
    if (!pair || AIndexInBaseLevel < 0 || AIndexInBaseLevel + 1 >= qint32(pair->RowStart.size()))
        return false;
    const qint32 rowStart = pair->RowStart[size_t(AIndexInBaseLevel)];
    const qint32 rowEnd = pair->RowStart[size_t(AIndexInBaseLevel) + 1];
    if (pair->Dense) {
        if (AIndexInSecondLevel < 0 || AIndexInSecondLevel >= rowEnd - rowStart
            || pair->Count[size_t(rowStart + AIndexInSecondLevel)] == 0)
            return false;
        ACell = rowStart + AIndexInSecondLevel;
        return true;
    }
    const auto first = pair->Second.begin() + rowStart;
    const auto last = pair->Second.begin() + rowEnd;
    const auto it = std::lower_bound(first, last, AIndexInSecondLevel);
    if (it == last || *it != AIndexInSecondLevel)
        return false;
    ACell = qint32(it - pair->Second.begin());
    return true;
}

bool TtvxMeasureCells::MeasureCell(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                   qint32 AIndexInSecondLevel, qint32 &ACell) const
{
    ACell = -1;
    const LevelPair *pair = Pair(ABaseLevel, ASecondLevel);
    if (!pair || AMeasure < 0 || AMeasure >= FMeasureCount)
        return false;
    if (!FMeasures[size_t(AMeasure)]->CreateAll[size_t(PairIndex(ABaseLevel, ASecondLevel))])
        return FindCellInLevel(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, ACell);
    if (AIndexInBaseLevel < 0 || AIndexInBaseLevel + 1 >= qint32(pair->RowStart.size()))
        return false;
    const qint32 rowStart = pair->RowStart[size_t(AIndexInBaseLevel)];
    if (AIndexInSecondLevel < 0 || AIndexInSecondLevel >= pair->RowStart[size_t(AIndexInBaseLevel) + 1] - rowStart)
        return false;
    ACell = rowStart + AIndexInSecondLevel;
    return true;
}

TtvxAgrFunc TtvxMeasureCells::AgrFuncAt(int AMeasure, int ABaseLevel, int ASecondLevel) const
{
    if (!Pair(ABaseLevel, ASecondLevel) || AMeasure < 0 || AMeasure >= FMeasureCount)
        return af_None;
    return FMeasures[size_t(AMeasure)]->Func[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

bool TtvxMeasureCells::GetCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                               int AMeasure, Variant &AValue) const
{
    AValue.Clear();
    qint32 cell;
    if (!MeasureCell(AMeasure, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return false;
    AValue = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))].Value(size_t(cell));
    return true;
}

const TtvxAggregateColumn *TtvxMeasureCells::AdditionalColumn(bool ABaseAxis, int ABaseLevel, int ASecondLevel,
                                                              int AMeasure, int AAdditionalTotal) const
{
    if (!Pair(ABaseLevel, ASecondLevel) || AMeasure < 0 || AMeasure >= FMeasureCount || AAdditionalTotal < 0)
        return nullptr;
    const MeasureData &m = *FMeasures[size_t(AMeasure)];
    const size_t p = size_t(PairIndex(ABaseLevel, ASecondLevel));
    const auto &list = ABaseAxis ? m.BaseAdd[p] : m.SecondAdd[p];
    return size_t(AAdditionalTotal) < list.size() ? &list[size_t(AAdditionalTotal)] : nullptr;
}

bool TtvxMeasureCells::GetBaseAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                  qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                                  Variant &AValue) const
{
    AValue.Clear();
    const TtvxAggregateColumn *column = AdditionalColumn(true, ABaseLevel, ASecondLevel, AMeasure, AAdditionalTotal);
    qint32 cell;
    if (!column || !MeasureCell(AMeasure, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return false;
    AValue = column->Value(size_t(cell));
    return true;
}

bool TtvxMeasureCells::GetSecondAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                    qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                                    Variant &AValue) const
{
    AValue.Clear();
    const TtvxAggregateColumn *column = AdditionalColumn(false, ABaseLevel, ASecondLevel, AMeasure, AAdditionalTotal);
    qint32 cell;
    if (!column || !MeasureCell(AMeasure, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return false;
    AValue = column->Value(size_t(cell));
    return true;
}

TtvxAgrFunc TtvxMeasureCells::BaseAdditionalTotalFunction(int ABaseLevel, int AAdditionalTotal) const
{
    if (ABaseLevel < -1 || size_t(ABaseLevel + 1) >= FBaseAdditional.size() || AAdditionalTotal < 0
        || size_t(AAdditionalTotal) >= FBaseAdditional[size_t(ABaseLevel + 1)].size())
        return af_None;
    return FBaseAdditional[size_t(ABaseLevel + 1)][size_t(AAdditionalTotal)];
}

TtvxAgrFunc TtvxMeasureCells::SecondAdditionalTotalFunction(int ASecondLevel, int AAdditionalTotal) const
{
    if (ASecondLevel < -1 || size_t(ASecondLevel + 1) >= FSecondAdditional.size() || AAdditionalTotal < 0
        || size_t(AAdditionalTotal) >= FSecondAdditional[size_t(ASecondLevel + 1)].size())
        return af_None;
    return FSecondAdditional[size_t(ASecondLevel + 1)][size_t(AAdditionalTotal)];
}

// --- detail records ---

int TtvxMeasureCells::GetDetailRecordsCount(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                            qint32 AIndexInSecondLevel) const
{
    qint32 cell;
    if (!FindCellInLevel(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return 0;
    return Pair(ABaseLevel, ASecondLevel)->Count[size_t(cell)];
}

void TtvxMeasureCells::ForEachDetailRecord(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                           qint32 AIndexInSecondLevel,
                                           const std::function<void(int ARecord)> &AProc) const
{
    qint32 cell;
    if (!FindCellInLevel(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return;
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    if (ABaseLevel != bLeaf && (ASecondLevel == sLeaf || FSecondLevels - ASecondLevel < FBaseLevels - ABaseLevel))
        EnsureSecondStarts(ABaseLevel);
    else
        EnsureBaseOrder();
    auto run = [&](const std::vector<qint32> &AOrder, const LevelPair &APair, qint32 ACell) {
        const qint32 start = APair.Start[size_t(ACell)];
        for (qint32 r = 0; r < APair.Count[size_t(ACell)]; ++r)
            AProc(AOrder[size_t(start + r)]);
    };
    if (ABaseLevel == bLeaf) {
        run(FBaseOrder, *Pair(ABaseLevel, ASecondLevel), cell);
    } else if (ASecondLevel == sLeaf) {
        run(FSecondOrder, *Pair(ABaseLevel, ASecondLevel), cell);
    } else if (FSecondLevels - ASecondLevel < FBaseLevels - ABaseLevel) {
        // Along the row of (this base node, second leaf level): the second leaves under this second node.
        const LevelPair &pair = *Pair(ABaseLevel, sLeaf);
        if (!FSecondAncReady) {
            LeafAncestors(SecondParents(), FSecondAnc);
            FSecondAncReady = true;
        }
        const auto [lo, hi] = LeafRange(FSecondAnc[size_t(ASecondLevel + 1)], AIndexInSecondLevel);
        const auto first = pair.Second.begin() + pair.RowStart[size_t(AIndexInBaseLevel)];
        const auto last = pair.Second.begin() + pair.RowStart[size_t(AIndexInBaseLevel) + 1];
        for (auto it = std::lower_bound(first, last, lo); it != last && *it < hi; ++it)
            run(FSecondOrder, pair, qint32(it - pair.Second.begin()));
    } else {
        const LevelPair &pair = *Pair(bLeaf, ASecondLevel);
        const auto [lo, hi] = LeafRange(FBaseAnc[size_t(ABaseLevel + 1)], AIndexInBaseLevel);
        for (qint32 leaf = lo; leaf < hi; ++leaf) {
            qint32 c;
            if (FindCellInLevel(bLeaf, ASecondLevel, leaf, AIndexInSecondLevel, c))
                run(FBaseOrder, pair, c);
        }
    }
}

int TtvxMeasureCells::GetDetailRecords(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                       qint32 AIndexInSecondLevel, int ARecIndex) const
{
    qint32 cell;
    if (ARecIndex < 0 || !FindCellInLevel(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return -1;
    const LevelPair &pair = *Pair(ABaseLevel, ASecondLevel);
    if (ARecIndex >= pair.Count[size_t(cell)])
        return -1;
    if (ABaseLevel == FBaseLevels - 1) {
        EnsureBaseOrder();
        return FBaseOrder[size_t(pair.Start[size_t(cell)] + ARecIndex)];
    }
    if (ASecondLevel == FSecondLevels - 1) {
        EnsureSecondStarts(ABaseLevel);
        return FSecondOrder[size_t(pair.Start[size_t(cell)] + ARecIndex)];
    }
    int n = 0, found = -1;
    ForEachDetailRecord(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, [&](int ARecord) {
        if (n++ == ARecIndex)
            found = ARecord;
    });
    return found;
}

// --- for the scripts of the computation ---

void TtvxMeasureCells::ForEachCell(int ABaseLevel, int ASecondLevel,
                                   const std::function<void(qint32, qint32, qint32)> &AProc) const
{
    const LevelPair *pair = Pair(ABaseLevel, ASecondLevel);
    if (!pair)
        return;
    for (qint32 i = 0; i + 1 < qint32(pair->RowStart.size()); ++i)
        for (qint32 c = pair->RowStart[size_t(i)]; c < pair->RowStart[size_t(i) + 1]; ++c)
            AProc(i, pair->Second[size_t(c)], c);
}

Variant TtvxMeasureCells::CellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell) const
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount || !Pair(ABaseLevel, ASecondLevel))
        return {};
    const TtvxAggregateColumn &c = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    return ACell >= 0 && size_t(ACell) < c.Size() ? c.Value(size_t(ACell)) : Variant();
}

void TtvxMeasureCells::SetCellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell,
                                      const Variant &AValue)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount || !Pair(ABaseLevel, ASecondLevel))
        return;
    TtvxAggregateColumn &c = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    if (ACell >= 0 && size_t(ACell) < c.Size())
        c.SetValue(size_t(ACell), AValue);
}

void TtvxMeasureCells::SetAdditionalTotalValueAt(bool ABaseAxis, int AMeasure, int ABaseLevel, int ASecondLevel,
                                                 qint32 ACell, int AAdditionalTotal, const Variant &AValue)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount || !Pair(ABaseLevel, ASecondLevel))
        return;
    MeasureData &m = *FMeasures[size_t(AMeasure)];
    auto &list = (ABaseAxis ? m.BaseAdd : m.SecondAdd)[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    if (AAdditionalTotal < 0 || size_t(AAdditionalTotal) >= list.size())
        return;
    TtvxAggregateColumn &c = list[size_t(AAdditionalTotal)];
    if (ACell >= 0 && size_t(ACell) < c.Size())
        c.SetValue(size_t(ACell), AValue);
}
