// The row structure of the cells: the records sorted by base node, the rows of every base level
// a build walks, and the coarser rows taken from their child rows.

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include <algorithm>

// Debug builds check the shape of a built pair: one row start per row and one at the end, rows
// in cell order, the second nodes of a row strictly ascending, the per-cell arrays of one length.
void TtvxMeasureCells::LevelPair::CheckShape(qint32 ARows) const
{
#ifndef QT_NO_DEBUG
    Q_ASSERT(RowStart.size() == size_t(ARows) + 1);
    Q_ASSERT(RowStart.front() == 0 && RowStart.back() == CellCount());
    Q_ASSERT(Count.size() == Second.size());
    Q_ASSERT(!StartReady || Start.empty() || Start.size() == Second.size());
    for (size_t i = 0; i < size_t(ARows); ++i) {
        Q_ASSERT(RowStart[i] <= RowStart[i + 1]);
        for (qint32 c = RowStart[i] + 1; c < RowStart[i + 1]; ++c)
            Q_ASSERT(Second[size_t(c) - 1] < Second[size_t(c)]);
    }
#else
    Q_UNUSED(ARows);
#endif
}

namespace {

// A measure's typed values travel along in the scatter of the sort by base node, so that the walk
// reads them in sequence.
struct TCarried {
    const double *Value;
    double *SortedValue; // nullptr: a count, which reads the kinds alone
    const quint8 *Kind;
    quint8 *SortedKind; // nullptr: every record holds a double, the walk needs no kinds
};

// The first record of every row (a node of ARows, each record's row its leaf's ancestor AAnc), and
// the write cursors at them; with AKeepKeys every record's row in AOrder.Key too.
void StartRows(const qint32 *AAnc, const qint32 *ALeafOf, size_t ARecords, qint32 ARows, bool AKeepKeys,
               TtvxCellRowOrder &AOrder)
{
    AOrder.RowStart.assign(size_t(ARows) + 1, 0);
    qint32 *counts = AOrder.RowStart.data() + 1;
    if (AKeepKeys) {
        ReserveBulk(AOrder.Key, ARecords);
        AOrder.Key.resize(ARecords);
        for (size_t g = 0; g < ARecords; ++g) {
            const qint32 key = AAnc[ALeafOf[g]];
            AOrder.Key[g] = key;
            ++counts[key];
        }
    } else {
        AOrder.Key.clear();
        for (size_t g = 0; g < ARecords; ++g)
            ++counts[AAnc[ALeafOf[g]]];
    }
    for (size_t r = 1; r < AOrder.RowStart.size(); ++r)
        AOrder.RowStart[r] += AOrder.RowStart[r - 1];
    AOrder.Cursor.assign(AOrder.RowStart.begin(), AOrder.RowStart.end() - 1);
}

} // namespace

// The good records of each node of base level ABaseLevel, in good-record order: FRows.RowStart[i]
// .. FRows.RowStart[i+1] in FRows.RecGood (good indexes) and FRows.RecSecond (second leaf nodes).
void TtvxMeasureCells::SortRecordsByBaseNode(int ABaseLevel, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond)
{
    const size_t records = ABase.LeafOfRecord.size();
    FRows.FromEntries = false;
    FRows.RecSecond = ASecond.LeafOfRecord.data();
    if (FScratch.Identity.size() != records) {
        ReserveBulk(FScratch.Identity, records);
        FScratch.Identity.resize(records);
        for (size_t g = 0; g < records; ++g)
            FScratch.Identity[g] = qint32(g);
    }
    FScratch.RecUp = FScratch.UpOfGood.data();
    if (ABaseLevel < 0) {
        FRows.RowStart.assign({0, qint32(records)});
        FRows.RecGood = FScratch.Identity.data();
        FRows.RecGoodReady = true;
        return;
    }
    const qint32 rows = ABase.NodeCount(ABaseLevel);
    const qint32 *anc = FBaseAnc[size_t(ABaseLevel + 1)].data();
    const qint32 *leafOf = ABase.LeafOfRecord.data();
    constexpr size_t MaxCarried = 4; // measures carried in the one scatter
    TCarried carried[MaxCarried];
    size_t carriedCount = 0;
    std::vector<TCarried> moreCarried; // past those
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        if (m.GoodValue.empty() && m.GoodKind.empty())
            continue;
        if (m.ReadsValues) {
            ReserveBulk(m.SortedValue, records);
            m.SortedValue.resize(records);
        }
        const bool kinds = m.KindsMet != 4;
        if (kinds) {
            ReserveBulk(m.SortedKind, records);
            m.SortedKind.resize(records);
        }
        const TCarried c{m.GoodValue.data(), m.ReadsValues ? m.SortedValue.data() : nullptr, m.GoodKind.data(),
                         kinds ? m.SortedKind.data() : nullptr};
        if (carriedCount < MaxCarried)
            carried[carriedCount++] = c;
        else
            moreCarried.push_back(c);
    }
    // The lean sort leaves the good indexes to the first detail request, which sorts again by the
    // rows kept here; the other sorts read a record's row from its leaf (a small table) twice.
    const bool lean = FScratch.LeanSort && carriedCount == 1 && moreCarried.empty();
    StartRows(anc, ABase.LeafOfRecord.data(), records, rows, lean, FRows);
    ReserveBulk(FRows.SortedGood, records);
    ReserveBulk(FRows.SortedSecond, records);
    FRows.SortedGood.resize(records);
    FRows.SortedSecond.resize(records);
    const qint32 *second = ASecond.LeafOfRecord.data();
    qint32 *cursor = FRows.Cursor.data();
    qint32 *sortedGood = FRows.SortedGood.data(), *sortedSecond = FRows.SortedSecond.data();
    FRows.RecGood = FRows.SortedGood.data();
    FRows.RecSecond = FRows.SortedSecond.data();
    const qint32 *up = FScratch.UpOfGood.empty() ? nullptr : FScratch.UpOfGood.data();
    qint32 *sortedUp = nullptr;
    if (up) {
        ReserveBulk(FScratch.SortedUp, records);
        FScratch.SortedUp.resize(records);
        sortedUp = FScratch.SortedUp.data();
        FScratch.RecUp = sortedUp;
    }
    if (lean) {
        // Sums of doubles alone read neither the good index nor the kind of a record (the first
        // is made on the first detail request).
        const double *value = carried[0].Value;
        double *sortedValue = carried[0].SortedValue;
        const qint32 *key = FRows.Key.data();
        for (size_t g = 0; g < records; ++g) {
            const qint32 at = cursor[key[g]]++;
            sortedSecond[at] = second[g];
            sortedValue[at] = value[g];
            if (up)
                sortedUp[at] = up[g];
        }
        FRows.RecGoodReady = false;
        return;
    }
    FRows.RecGoodReady = true;
    // One scatter for the good indexes, the second leaves and every measure's values.
    for (size_t g = 0; g < records; ++g) {
        const qint32 at = cursor[anc[leafOf[g]]]++;
        sortedGood[at] = qint32(g);
        sortedSecond[at] = second[g];
        if (up)
            sortedUp[at] = up[g];
        for (size_t k = 0; k < carriedCount; ++k) {
            const TCarried &c = carried[k];
            if (c.SortedValue)
                c.SortedValue[at] = c.Value[g];
            if (c.SortedKind)
                c.SortedKind[at] = c.Kind[g];
        }
    }
    for (const TCarried &c : moreCarried) { // rare: a scatter per measure
        FRows.Cursor.assign(FRows.RowStart.begin(), FRows.RowStart.end() - 1);
        cursor = FRows.Cursor.data();
        for (size_t g = 0; g < records; ++g) {
            const qint32 at = cursor[anc[leafOf[g]]]++;
            if (c.SortedValue)
                c.SortedValue[at] = c.Value[g];
            if (c.SortedKind)
                c.SortedKind[at] = c.Kind[g];
        }
    }
}

// The good indexes of the rows of the last sort, where the sort left them out.
void TtvxMeasureCells::EnsureRecGood() const
{
    if (FRows.RecGoodReady)
        return;
    FRows.RecGoodReady = true;
    FRows.Cursor.assign(FRows.RowStart.begin(), FRows.RowStart.end() - 1);
    for (size_t g = 0; g < FRows.Key.size(); ++g)
        FRows.SortedGood[size_t(FRows.Cursor[size_t(FRows.Key[g])]++)] = qint32(g);
}

// What the steps of BuildRows share while they walk one base level's rows.
struct TtvxMeasureCells::RowWalk {
    int BaseLevel = -1;
    int SecondLeaf = -1;
    bool BaseLeaf = false;
    const TtvxCellAxis *Second = nullptr;
    qint32 LeafNodes = 0;
    size_t Records = 0;
    // Sums added up per leaf node while a row counts its records (see ChooseFusedSums): how many,
    // each one's values in row order, and the leaf node table (count, then sums, per node).
    size_t Fused = 0;
    const double *FusedValues[TtvxCellBuildScratch::MaxFusedSums] = {};
    double *LeafSums = nullptr;
    size_t Stride = 1;
    qint32 *LeafIndex = nullptr;
    bool BigLeafTable = false; // a leaf table past the caches: the walks prefetch
    std::vector<qint64> Offset; // per pair, the running start of the next cell in FBaseOrder
};

// The cells of the pairs (ABaseLevel, every second level), row by row: the second leaves that
// hold records of the row, their ancestors level by level (children of a node are contiguous,
// so the ancestors come out ascending), and their record counts. Every record learns its leaf
// cell (FRows.LeafCellOf) and every cell below the row total its cell one second level up
// (FScratch.UpCell), so that the walks that follow reach a coarse cell through small tables.
void TtvxMeasureCells::BuildRows(int ABaseLevel, const TtvxCellAxis &ASecond, const std::vector<quint8> &ADense)
{
    RowWalk walk;
    walk.BaseLevel = ABaseLevel;
    walk.SecondLeaf = ASecond.LeafLevel();
    walk.BaseLeaf = ABaseLevel == FBaseLevels - 1;
    walk.Second = &ASecond;
    walk.LeafNodes = ASecond.NodeCount(walk.SecondLeaf);
    walk.Records = size_t(FRows.RowStart.back());
    walk.Offset.assign(size_t(walk.SecondLeaf + 2), 0);
    StartRowPairs(walk, ADense);
    PrepareRowTables(walk);
    const qint32 rows = qint32(FRows.RowStart.size()) - 1;
    for (qint32 i = 0; i < rows; ++i) {
        const qint32 from = FRows.RowStart[size_t(i)], to = FRows.RowStart[size_t(i) + 1];
        // A long row counts straight into the node table, marks its leaves in a bitmap and reads
        // them back word by word; a short one collects its leaves and sorts them. Either way a
        // record costs one access to the node table per walk.
        if (qint64(to - from) * 512 >= qint64(walk.LeafNodes))
            CountLongRowLeaves(walk, from, to);
        else
            CountShortRowLeaves(walk, from, to);
        GatherRowAncestors(walk);
        EmitRowCells(walk);
        LinkRowCellsUp(walk);
        if (walk.Fused > 0) {
            TakeRowFusedSums(walk);
            if (FScratch.FuseAll)
                continue;
        }
        if (FScratch.LeafFed)
            MarkRecordLeafCells(walk, from, to);
        else
            MarkRecordUpCells(walk, from, to);
    }
    for (int s = -1; s <= walk.SecondLeaf; ++s) {
        LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, s))];
        pair.RowStart.push_back(pair.CellCount());
        pair.CheckShape(rows);
    }
    FScratch.LeafSumsClean = true;
}

// The pairs of the base level, emptied for their rows; their storage is kept or lent.
void TtvxMeasureCells::StartRowPairs(const RowWalk &AWalk, const std::vector<quint8> &ADense)
{
    const qint32 rows = qint32(FRows.RowStart.size()) - 1;
    for (int s = -1; s <= AWalk.SecondLeaf; ++s) {
        const size_t p = size_t(PairIndex(AWalk.BaseLevel, s));
        if (!ADense[p])
            LendStorage(p, AWalk.Records, 0, 0);
        LevelPair &pair = FPairs[p];
        pair.BaseLevel = AWalk.BaseLevel;
        pair.SecondLevel = s;
        pair.Dense = ADense[p] != 0;
        pair.RowStart.clear();
        pair.RowStart.reserve(size_t(rows) + 1);
        pair.Second.clear();
        pair.Count.clear();
        pair.Start.clear();
        if (!pair.Dense) { // every cell holds a record: the records bound the cells
            ReserveBulk(pair.Second, AWalk.Records);
            ReserveBulk(pair.Count, AWalk.Records);
            if (AWalk.BaseLeaf)
                ReserveBulk(pair.Start, AWalk.Records);
        }
        pair.StartReady = AWalk.BaseLeaf;
    }
}

// The tables of the row walk, sized once for the longest row; the leaf node tables are set up
// only when they grow or change shape, since every row leaves them as it found them.
void TtvxMeasureCells::PrepareRowTables(RowWalk &AWalk)
{
    const int sLeaf = AWalk.SecondLeaf;
    const size_t records = AWalk.Records;
    // The per-level tables only grow: a layout with fewer levels keeps the storage of the others.
    for (auto *lists : {&FScratch.Touched, &FScratch.NodeRecords, &FScratch.ParentPos, &FScratch.UpCell})
        if (lists->size() < size_t(sLeaf + 2))
            lists->resize(size_t(sLeaf + 2));
    for (auto &up : FScratch.UpCell)
        up.clear();
    // Leaf count and up cell side by side, so that a record reads both in one memory access.
    if (FScratch.LeafIndex.size() < 2 * size_t(AWalk.LeafNodes)) {
        ReserveBulk(FScratch.LeafIndex, 2 * size_t(AWalk.LeafNodes));
        FScratch.LeafIndex.resize(2 * size_t(AWalk.LeafNodes), 0);
    }
    // A row has at most as many leaves as records; its tables are reserved once for that.
    const size_t rowBound = std::min(size_t(AWalk.LeafNodes), records) + 1;
    for (std::vector<qint32> *v : {&FScratch.FirstSeen, &FScratch.LevelCell})
        ReserveBulk(*v, rowBound);
    for (auto *lists : {&FScratch.Touched, &FScratch.NodeRecords, &FScratch.ParentPos})
        for (std::vector<qint32> &v : *lists)
            ReserveBulk(v, rowBound);
    for (std::vector<qint32> &v : FScratch.UpCell)
        ReserveBulk(v, records);
    ReserveBulk(FRows.LeafCellOf, records);
    FRows.LeafCellOf.resize(records);
    if (sLeaf > 0) {
        ReserveBulk(FScratch.LeafUpOf, records);
        FScratch.LeafUpOf.resize(records);
    }
    FScratch.LeafBits.assign((size_t(AWalk.LeafNodes) + 63) / 64, 0);
    const size_t fused = FScratch.FusedSums.size();
    AWalk.Fused = fused;
    AWalk.Stride = fused + 1;
    if (fused > 0) {
        // Entry of a leaf node: its record count (as a double, exact far beyond any count), then
        // its sums (-0 at rest: -0 + x is x for every x, -0 included).
        const size_t need = size_t(AWalk.LeafNodes) * (fused + 1);
        if (!FScratch.LeafSumsClean || FScratch.LeafSumsStride != fused + 1 || FScratch.LeafSums.size() < need) {
            FScratch.LeafSumsStride = fused + 1;
            ReserveBulk(FScratch.LeafSums, need);
            FScratch.LeafSums.resize(need);
            for (size_t e = 0; e < FScratch.LeafSums.size(); e += fused + 1) {
                FScratch.LeafSums[e] = 0;
                std::fill_n(FScratch.LeafSums.begin() + ptrdiff_t(e + 1), fused, -0.0);
            }
        }
        for (size_t m = 0; m < fused; ++m) {
            const MeasureData &measure = *FMeasures[size_t(FScratch.FusedSums[m])];
            AWalk.FusedValues[m] = (AWalk.BaseLevel >= 0 ? measure.SortedValue : measure.GoodValue).data();
            for (int level = -1; level <= sLeaf; ++level) {
                std::vector<double> &sums = FScratch.PairSums[m][size_t(level + 1)];
                sums.clear();
                ReserveBulk(sums, records);
            }
        }
    }
    FScratch.LeafSumsClean = false; // until the row walk ends
    AWalk.LeafSums = FScratch.LeafSums.data();
    FRows.LeafCellOfReady = FScratch.LeafFed && !(fused > 0 && FScratch.FuseAll);
    if (!FScratch.LeafFed && sLeaf > 0 && FScratch.CellOfUpNode.size() < size_t(AWalk.Second->NodeCount(sLeaf - 1)))
        FScratch.CellOfUpNode.resize(size_t(AWalk.Second->NodeCount(sLeaf - 1)));
    AWalk.LeafIndex = FScratch.LeafIndex.data();
    AWalk.BigLeafTable = size_t(AWalk.LeafNodes) > tvxcells::PrefetchCells;
}

// A long row's leaves ascending with their record counts: counted in the node table, marked in
// a bitmap and read back word by word.
void TtvxMeasureCells::CountLongRowLeaves(const RowWalk &AWalk, qint32 AFrom, qint32 ATo)
{
    using tvxcells::PrefetchDistance;
    const size_t stride = AWalk.Stride;
    double *leafSums = AWalk.LeafSums;
    qint32 *leafIndex = AWalk.LeafIndex;
    const qint32 *recSecond = FRows.RecSecond;
    quint64 *bits = FScratch.LeafBits.data();
    if (AWalk.Fused > 0) {
        for (qint32 k = AFrom; k < ATo; ++k) {
            if (AWalk.BigLeafTable && k + PrefetchDistance < ATo)
                __builtin_prefetch(leafSums + stride * size_t(recSecond[k + PrefetchDistance]), 1);
            const qint32 n = recSecond[k];
            double *entry = leafSums + stride * size_t(n);
            entry[0] += 1;
            for (size_t m = 0; m < AWalk.Fused; ++m)
                entry[m + 1] += AWalk.FusedValues[m][k];
            bits[n >> 6] |= quint64(1) << (n & 63);
        }
    } else {
        for (qint32 k = AFrom; k < ATo; ++k) {
            if (AWalk.BigLeafTable && k + PrefetchDistance < ATo)
                __builtin_prefetch(leafIndex + 2 * size_t(recSecond[k + PrefetchDistance]), 1);
            const qint32 n = recSecond[k];
            ++leafIndex[2 * n];
            bits[n >> 6] |= quint64(1) << (n & 63);
        }
    }
    std::vector<qint32> &leaves = FScratch.Touched[size_t(AWalk.SecondLeaf + 1)];
    leaves.resize(size_t(std::min(AWalk.LeafNodes, ATo - AFrom)));
    qint32 *out = leaves.data();
    size_t at = 0;
    for (size_t w = 0; w < FScratch.LeafBits.size(); ++w) {
        for (quint64 word = bits[w]; word != 0; word &= word - 1)
            out[at++] = qint32(w * 64 + size_t(__builtin_ctzll(word)));
        bits[w] = 0;
    }
    leaves.resize(at);
    ReadLeafCounts(AWalk);
}

// A short row's leaves ascending with their record counts: collected as first met, then sorted.
void TtvxMeasureCells::CountShortRowLeaves(const RowWalk &AWalk, qint32 AFrom, qint32 ATo)
{
    std::vector<qint32> &firstSeen = FScratch.FirstSeen;
    firstSeen.clear();
    for (qint32 k = AFrom; k < ATo; ++k) {
        const qint32 n = FRows.RecSecond[k];
        if (AWalk.Fused > 0) {
            double *entry = AWalk.LeafSums + AWalk.Stride * size_t(n);
            if (entry[0] == 0)
                firstSeen.push_back(n);
            entry[0] += 1;
            for (size_t m = 0; m < AWalk.Fused; ++m)
                entry[m + 1] += AWalk.FusedValues[m][k];
        } else if (AWalk.LeafIndex[2 * n]++ == 0) {
            firstSeen.push_back(n);
        }
    }
    std::vector<qint32> &leaves = FScratch.Touched[size_t(AWalk.SecondLeaf + 1)];
    leaves.assign(firstSeen.begin(), firstSeen.end());
    std::sort(leaves.begin(), leaves.end());
    ReadLeafCounts(AWalk);
}

// The record count of each of the row's leaves, from the node table.
void TtvxMeasureCells::ReadLeafCounts(const RowWalk &AWalk)
{
    const std::vector<qint32> &leaves = FScratch.Touched[size_t(AWalk.SecondLeaf + 1)];
    std::vector<qint32> &leafCount = FScratch.NodeRecords[size_t(AWalk.SecondLeaf + 1)];
    leafCount.resize(leaves.size());
    for (size_t pos = 0; pos < leaves.size(); ++pos)
        leafCount[pos] = AWalk.Fused > 0 ? qint32(AWalk.LeafSums[AWalk.Stride * size_t(leaves[pos])])
                                         : AWalk.LeafIndex[2 * leaves[pos]];
}

// Coarser levels of the row: the ancestors of the level below, each once, with summed counts.
void TtvxMeasureCells::GatherRowAncestors(const RowWalk &AWalk)
{
    for (int s = AWalk.SecondLeaf - 1; s >= -1; --s) {
        const std::vector<qint32> &below = FScratch.Touched[size_t(s + 2)];
        const std::vector<qint32> &belowCount = FScratch.NodeRecords[size_t(s + 2)];
        std::vector<qint32> &parentPos = FScratch.ParentPos[size_t(s + 2)];
        const qint32 *parents = AWalk.Second->Parents[size_t(s + 2)].data();
        std::vector<qint32> &nodes = FScratch.Touched[size_t(s + 1)];
        std::vector<qint32> &counts = FScratch.NodeRecords[size_t(s + 1)];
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
}

// The row's cells on every pair of the base level, with their record counts (and, on the base
// leaf level, the start of each cell's records in FBaseOrder).
void TtvxMeasureCells::EmitRowCells(RowWalk &AWalk)
{
    for (int s = -1; s <= AWalk.SecondLeaf; ++s) {
        LevelPair &pair = FPairs[size_t(PairIndex(AWalk.BaseLevel, s))];
        const std::vector<qint32> &nodes = FScratch.Touched[size_t(s + 1)];
        const std::vector<qint32> &counts = FScratch.NodeRecords[size_t(s + 1)];
        qint64 &offset = AWalk.Offset[size_t(s + 1)];
        const qint32 first = pair.CellCount();
        pair.RowStart.push_back(first);
        if (pair.Dense) {
            const qint32 all = AWalk.Second->NodeCount(s);
            for (qint32 n = 0; n < all; ++n)
                pair.Second.push_back(n);
            pair.Count.resize(size_t(first + all), 0);
            for (size_t q = 0; q < nodes.size(); ++q)
                pair.Count[size_t(first + nodes[q])] = counts[q];
            if (AWalk.BaseLeaf)
                for (qint32 n = 0; n < all; ++n) {
                    pair.Start.push_back(qint32(offset));
                    offset += pair.Count[size_t(first + n)];
                }
        } else {
            pair.Second.insert(pair.Second.end(), nodes.begin(), nodes.end());
            pair.Count.insert(pair.Count.end(), counts.begin(), counts.end());
            if (AWalk.BaseLeaf)
                for (qint32 c : counts) {
                    pair.Start.push_back(qint32(offset));
                    offset += c;
                }
        }
    }
}

// Each cell of the row on a level finer than the row total learns its cell one level up: only
// the leaf table is large, the coarser ones have as many entries as their level has cells.
void TtvxMeasureCells::LinkRowCellsUp(const RowWalk &AWalk)
{
    for (int s = AWalk.Fused > 0 && FScratch.FuseAll ? -1 : AWalk.SecondLeaf - 1; s >= 0; --s) {
        const LevelPair &pair = FPairs[size_t(PairIndex(AWalk.BaseLevel, s))];
        const LevelPair &finer = FPairs[size_t(PairIndex(AWalk.BaseLevel, s + 1))];
        const std::vector<qint32> &nodes = FScratch.Touched[size_t(s + 1)];
        const std::vector<qint32> &finerNodes = FScratch.Touched[size_t(s + 2)];
        const std::vector<qint32> &parentPos = FScratch.ParentPos[size_t(s + 2)];
        std::vector<qint32> &up = FScratch.UpCell[size_t(s + 1)];
        up.resize(size_t(finer.CellCount()), -1);
        const qint32 rowFirst = pair.RowStart.back(), finerFirst = finer.RowStart.back();
        for (size_t q = 0; q < finerNodes.size(); ++q) {
            const qint32 cell = finer.Dense ? finerFirst + finerNodes[q] : finerFirst + qint32(q);
            const qint32 p = parentPos[q];
            up[size_t(cell)] = pair.Dense ? rowFirst + nodes[size_t(p)] : rowFirst + p;
        }
    }
}

// The leaf cells take the fused sums of the row's leaves (and, for sums exact in any order, each
// coarser cell the sums of its cells one level down: no record needs its cell then); the leaf
// node table is left at rest.
void TtvxMeasureCells::TakeRowFusedSums(const RowWalk &AWalk)
{
    const std::vector<qint32> &leaves = FScratch.Touched[size_t(AWalk.SecondLeaf + 1)];
    for (size_t m = 0; m < AWalk.Fused; ++m) {
        std::vector<double> &leafCells = FScratch.PairSums[m][size_t(AWalk.SecondLeaf + 1)];
        const size_t first = leafCells.size();
        for (size_t pos = 0; pos < leaves.size(); ++pos) {
            double &sum = AWalk.LeafSums[AWalk.Stride * size_t(leaves[pos]) + m + 1];
            leafCells.push_back(sum);
            sum = -0.0;
        }
        size_t finerFirst = first;
        for (int s = AWalk.SecondLeaf - 1; FScratch.FuseAll && s >= -1; --s) {
            const std::vector<double> &finer = FScratch.PairSums[m][size_t(s + 2)];
            std::vector<double> &cells = FScratch.PairSums[m][size_t(s + 1)];
            const size_t rowFirst = cells.size();
            cells.resize(rowFirst + FScratch.Touched[size_t(s + 1)].size(), -0.0);
            const std::vector<qint32> &parentPos = FScratch.ParentPos[size_t(s + 2)];
            for (size_t q = 0; q < parentPos.size(); ++q)
                cells[rowFirst + size_t(parentPos[q])] += finer[finerFirst + q];
            finerFirst = rowFirst;
        }
    }
    for (size_t pos = 0; pos < leaves.size(); ++pos)
        AWalk.LeafSums[AWalk.Stride * size_t(leaves[pos])] = 0;
}

// No column of the leaf pair reads records: a record needs only its cell one level up, found
// through its node there (a small table), not through the large leaf table.
void TtvxMeasureCells::MarkRecordUpCells(const RowWalk &AWalk, qint32 AFrom, qint32 ATo)
{
    const int sLeaf = AWalk.SecondLeaf;
    if (sLeaf > 0) {
        const LevelPair &upPair = FPairs[size_t(PairIndex(AWalk.BaseLevel, sLeaf - 1))];
        const std::vector<qint32> &upNodes = FScratch.Touched[size_t(sLeaf)];
        const qint32 upFirst = upPair.RowStart.back();
        for (size_t pos = 0; pos < upNodes.size(); ++pos)
            FScratch.CellOfUpNode[size_t(upNodes[pos])] = upPair.Dense ? upFirst + upNodes[pos] : upFirst + qint32(pos);
        for (qint32 k = AFrom; k < ATo; ++k)
            FScratch.LeafUpOf[size_t(k)] = FScratch.CellOfUpNode[size_t(FScratch.RecUp[k])];
    }
    if (AWalk.Fused == 0) {
        const std::vector<qint32> &leaves = FScratch.Touched[size_t(sLeaf + 1)];
        for (size_t pos = 0; pos < leaves.size(); ++pos)
            AWalk.LeafIndex[2 * size_t(leaves[pos])] = 0;
    }
}

// Every record learns its leaf cell and that cell's cell one level up; the leaf node table is
// left at rest.
void TtvxMeasureCells::MarkRecordLeafCells(const RowWalk &AWalk, qint32 AFrom, qint32 ATo)
{
    using tvxcells::PrefetchDistance;
    const std::vector<qint32> &leaves = FScratch.Touched[size_t(AWalk.SecondLeaf + 1)];
    const LevelPair &leafPair = FPairs[size_t(PairIndex(AWalk.BaseLevel, AWalk.SecondLeaf))];
    const qint32 leafFirst = leafPair.RowStart.back();
    std::vector<qint32> &levelCell = FScratch.LevelCell;
    levelCell.resize(leaves.size());
    for (size_t pos = 0; pos < leaves.size(); ++pos)
        levelCell[pos] = leafPair.Dense ? leafFirst + leaves[pos] : leafFirst + qint32(pos);
    qint32 *leafIndex = AWalk.LeafIndex;
    const qint32 *leafUp = AWalk.SecondLeaf > 0 ? FScratch.UpCell[size_t(AWalk.SecondLeaf)].data() : nullptr;
    for (size_t pos = 0; pos < leaves.size(); ++pos) {
        qint32 *slot = leafIndex + 2 * size_t(leaves[pos]);
        slot[0] = levelCell[pos];
        slot[1] = leafUp ? leafUp[levelCell[pos]] : 0;
    }
    const qint32 *recSecond = FRows.RecSecond;
    if (leafUp) {
        for (qint32 k = AFrom; k < ATo; ++k) {
            if (AWalk.BigLeafTable && k + PrefetchDistance < ATo)
                __builtin_prefetch(leafIndex + 2 * size_t(recSecond[k + PrefetchDistance]));
            const qint32 *slot = leafIndex + 2 * size_t(recSecond[k]);
            FRows.LeafCellOf[size_t(k)] = slot[0];
            FScratch.LeafUpOf[size_t(k)] = slot[1];
        }
    } else {
        for (qint32 k = AFrom; k < ATo; ++k)
            FRows.LeafCellOf[size_t(k)] = leafIndex[2 * size_t(recSecond[k])];
    }
    for (size_t pos = 0; pos < leaves.size(); ++pos) {
        leafIndex[2 * size_t(leaves[pos])] = 0;
        leafIndex[2 * size_t(leaves[pos]) + 1] = 0;
    }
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

// Per node of base level ABaseLevel, its first child row one level deeper (FScratch.ChildStart).
void TtvxMeasureCells::FindChildRows(int ABaseLevel)
{
    const std::vector<qint32> &childParents = BaseParents()[size_t(ABaseLevel + 2)];
    const qint32 rows = qint32(BaseParents()[size_t(ABaseLevel + 1)].size());
    FScratch.ChildStart.assign(size_t(rows) + 1, 0);
    for (qint32 parent : childParents)
        ++FScratch.ChildStart[size_t(parent) + 1];
    for (size_t r = 1; r < FScratch.ChildStart.size(); ++r)
        FScratch.ChildStart[r] += FScratch.ChildStart[r - 1];
}

// An empty pair for rows taken from child rows, room kept for ACells cells.
void TtvxMeasureCells::LevelPair::StartDerived(int ABaseLevel, int ASecondLevel, qint32 ARows, size_t ACells)
{
    BaseLevel = ABaseLevel;
    SecondLevel = ASecondLevel;
    Dense = false;
    RowStart.clear();
    RowStart.reserve(size_t(ARows) + 1);
    ReserveBulk(Second, ACells);
    ReserveBulk(Count, ACells);
    Second.clear();
    Count.clear();
    Start.clear();
    StartReady = false;
}

// The pairs (ABaseLevel, every second level) from the pairs one base level deeper: a row's cells
// are the union of its child rows' cells, found through a bitmap of second nodes (its words'
// ranks give each child cell its place), or by sorting where the row is sparse. FScratch.TargetOf keeps,
// per child cell, the cell it went to.
void TtvxMeasureCells::DeriveRows(int ABaseLevel)
{
    const int sLeaf = FSecondLevels - 1;
    const qint32 rows = qint32(BaseParents()[size_t(ABaseLevel + 1)].size());
    FindChildRows(ABaseLevel);
    if (FScratch.TargetOf.size() < size_t(sLeaf + 2))
        FScratch.TargetOf.resize(size_t(sLeaf + 2));
    const size_t builtFrom = size_t(PairIndex(ABaseLevel + 1, -1)), builtTo = size_t(FPairCount);
    std::vector<const TtvxAggregateColumn *> fused;
    for (int s = -1; s <= sLeaf; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        const LevelPair &child = FPairs[size_t(PairIndex(ABaseLevel + 1, s))];
        const size_t childCells = size_t(child.CellCount());
        LendStorage(p, childCells, builtFrom, builtTo);
        LevelPair &pair = FPairs[p];
        pair.StartDerived(ABaseLevel, s, rows, childCells);
        std::vector<qint32> &target = FScratch.TargetOf[size_t(s + 1)];
        ReserveBulk(target, childCells);
        target.resize(childCells);
        // The fused sums of the child pair, merged into FScratch.PairSums in the same walk.
        fused.clear();
        for (size_t k = 0; k < FScratch.FusedSums.size(); ++k) {
            fused.push_back(&FMeasures[size_t(FScratch.FusedSums[k])]->Cells[size_t(PairIndex(ABaseLevel + 1, s))]);
            FScratch.PairSums[k][size_t(s + 1)].clear();
            ReserveBulk(FScratch.PairSums[k][size_t(s + 1)], childCells);
        }
        const qint32 nodes = qint32(SecondParents()[size_t(s + 1)].size());
        const size_t words = (size_t(nodes) + 63) / 64;
        FScratch.LeafBits.assign(words, 0);
        FScratch.WordRank.resize(words);
        for (qint32 i = 0; i < rows; ++i) {
            pair.RowStart.push_back(pair.CellCount());
            const qint32 from = child.RowStart[size_t(FScratch.ChildStart[size_t(i)])];
            const qint32 to = child.RowStart[size_t(FScratch.ChildStart[size_t(i) + 1])];
            if (from == to)
                continue;
            if (size_t(to - from) * 8 >= words)
                UnionChildRowsByBitmap(pair, child, s, from, to, fused);
            else
                UnionChildRowsBySort(pair, child, s, from, to, fused);
        }
        pair.RowStart.push_back(pair.CellCount());
        pair.CheckShape(rows);
    }
}

// One row's cells as the union of its child rows' cells AFrom .. ATo, through a bitmap of second
// nodes whose words' ranks give each child cell its place.
void TtvxMeasureCells::UnionChildRowsByBitmap(LevelPair &APair, const LevelPair &AChild, int ASecondLevel,
                                              qint32 AFrom, qint32 ATo,
                                              const std::vector<const TtvxAggregateColumn *> &AFused)
{
    const size_t words = FScratch.LeafBits.size();
    quint64 *bits = FScratch.LeafBits.data();
    qint32 *target = FScratch.TargetOf[size_t(ASecondLevel + 1)].data();
    const qint32 first = APair.CellCount();
    for (qint32 c = AFrom; c < ATo; ++c) {
        const qint32 j = AChild.Second[size_t(c)];
        bits[j >> 6] |= quint64(1) << (j & 63);
    }
    qint32 rank = 0;
    for (size_t w = 0; w < words; ++w) {
        FScratch.WordRank[w] = rank;
        for (quint64 word = bits[w]; word != 0; word &= word - 1)
            APair.Second.push_back(qint32(w * 64 + size_t(__builtin_ctzll(word))));
        rank += tvxcells::BitCount(bits[w]);
    }
    APair.Count.resize(APair.Second.size(), 0);
    for (qint32 c = AFrom; c < ATo; ++c) {
        const qint32 j = AChild.Second[size_t(c)];
        const quint64 below = bits[j >> 6] & ((quint64(1) << (j & 63)) - 1);
        const qint32 cell = first + FScratch.WordRank[size_t(j >> 6)] + tvxcells::BitCount(below);
        target[c] = cell;
        APair.Count[size_t(cell)] += AChild.Count[size_t(c)];
    }
    for (size_t k = 0; k < AFused.size(); ++k) {
        std::vector<double> &sums = FScratch.PairSums[k][size_t(ASecondLevel + 1)];
        sums.resize(APair.Second.size(), -0.0);
        for (qint32 c = AFrom; c < ATo; ++c)
            sums[size_t(target[c])] += AFused[k]->RawDouble(size_t(c));
    }
    for (qint32 c = AFrom; c < ATo; ++c)
        bits[AChild.Second[size_t(c)] >> 6] = 0;
}

// One sparse row's cells as the union of its child rows' cells AFrom .. ATo, by sorting them.
void TtvxMeasureCells::UnionChildRowsBySort(LevelPair &APair, const LevelPair &AChild, int ASecondLevel,
                                            qint32 AFrom, qint32 ATo,
                                            const std::vector<const TtvxAggregateColumn *> &AFused)
{
    qint32 *target = FScratch.TargetOf[size_t(ASecondLevel + 1)].data();
    const qint32 first = APair.CellCount();
    std::vector<qint32> &childCells = FScratch.ChildCells;
    childCells.resize(size_t(ATo - AFrom));
    for (qint32 c = AFrom; c < ATo; ++c)
        childCells[size_t(c - AFrom)] = c;
    std::sort(childCells.begin(), childCells.end(),
              [&](qint32 A, qint32 B) { return AChild.Second[size_t(A)] < AChild.Second[size_t(B)]; });
    for (qint32 c : childCells) {
        const qint32 j = AChild.Second[size_t(c)];
        if (APair.CellCount() == first || APair.Second.back() != j) {
            APair.Second.push_back(j);
            APair.Count.push_back(0);
            for (size_t k = 0; k < AFused.size(); ++k)
                FScratch.PairSums[k][size_t(ASecondLevel + 1)].push_back(-0.0);
        }
        target[c] = APair.CellCount() - 1;
        APair.Count.back() += AChild.Count[size_t(c)];
        for (size_t k = 0; k < AFused.size(); ++k)
            FScratch.PairSums[k][size_t(ASecondLevel + 1)].back() += AFused[k]->RawDouble(size_t(c));
    }
}
