// Base levels whose node combinations are few: every record adds its values straight into a table
// per level pair, indexed by (base node, second node), in good-record order, so that these levels
// need no sort by base node. Each entry adds its records in the order a walk would, so the sums
// come out bit for bit; counts are added up once, on the finest pair, and derived for the others.
// The tables are then compacted into the pairs' rows.

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>

namespace {

constexpr size_t DenseChunk = 8192;           // records per step: their leaves and values stay in cache
constexpr size_t DenseEntriesAlways = 65536;  // a level with this many entries always fits
constexpr size_t ThreadedRecords = 65536;     // fewer records are added up on the calling thread
constexpr int MostDenseThreads = 4;

using DensePair = TtvxCellBuildScratch::DensePair;

} // namespace

// Whether every column that reads records on any pair is a sum of plain finite doubles or a count:
// those add up per entry. Records without a value may stand among the doubles of a sum, as long as
// they are all Null or all Empty: they add nothing, and a cell that holds only them takes theirs.
// Calculated measures and the totals of other totals read no records.
bool TtvxMeasureCells::DenseFeedable(const std::vector<TtvxCellMeasure> &AMeasures) const
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (def.AgrFunc == af_Func)
            continue;
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            const TtvxAgrFunc f = m.Func[p];
            if (m.Pass[p] != 0 || f == af_Func || f == af_None || f == af_Count)
                continue;
            if (f != af_Sum || !def.HasSource || (m.KindsMet & ~quint8(5)) != 0 || m.NullAndEmpty || !m.Finite)
                return false;
        }
    }
    return true;
}

// The finest base level up to which every level's tables fit (-2: none): a level's entries are its
// nodes times the nodes of every second level.
int TtvxMeasureCells::LastDenseBaseLevel(const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered,
                                         const std::vector<quint8> &ADense, size_t ARecords) const
{
    if (AFiltered || HasAdditionalTotals() || std::find(ADense.begin(), ADense.end(), 1) != ADense.end()
        || !DenseFeedable(AMeasures))
        return -2;
    size_t secondNodes = 0;
    for (int s = -1; s < FSecondLevels; ++s)
        secondNodes += SecondParents()[size_t(s + 1)].size();
    const size_t limit = FDenseLimitSet ? FDenseEntryLimit : std::max(DenseEntriesAlways, ARecords / 4);
    int last = -2;
    for (int b = -1; b < FBaseLevels; ++b) {
        if (BaseParents()[size_t(b + 1)].size() * secondNodes > limit)
            break;
        last = b;
    }
    return last;
}

// The pairs of base levels -1 .. ALastLevel, built from tables indexed by node.
void TtvxMeasureCells::FillDenseLevels(int ALastLevel, const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                                       const std::vector<TtvxCellMeasure> &AMeasures)
{
    std::vector<int> summed, counted;
    PlanDenseTables(ALastLevel, AMeasures, summed, counted);
    AddUpDenseTables(ABase, ASecond, summed, counted);
    DeriveDenseCounts(ALastLevel);
    const bool leafKeys = ALastLevel == FBaseLevels - 1;
    for (int b = -1; b <= ALastLevel; ++b) {
        for (int s = -1; s < FSecondLevels; ++s)
            CompactDensePair(size_t(PairIndex(b, s)));
        FillDenseColumns(b, AMeasures, summed, counted);
    }
    FRows.FromEntries = leafKeys;
    if (leafKeys)
        KeepLeafEntries(ABase, ASecond);
}

// What the record lists of a base leaf level added up in tables are made from: every record's
// leaves, and the leaf cell of each entry of the leaf pair's table.
void TtvxMeasureCells::KeepLeafEntries(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond)
{
    auto keep = [](const TtvxCellAxis &AAxis, const TtvxCellAxis &AOwn, std::vector<qint32> &ACopy) {
        if (&AAxis == &AOwn)
            return AAxis.LeafOfRecord.data();
        ACopy.assign(AAxis.LeafOfRecord.begin(), AAxis.LeafOfRecord.end());
        return static_cast<const qint32 *>(ACopy.data());
    };
    FRows.BaseLeafOf = keep(ABase, FInput.Base, FRows.BaseLeafCopy);
    FRows.SecondLeafOf = keep(ASecond, FInput.Second, FRows.SecondLeafCopy);
    const DensePair &leaf = FScratch.DensePairs.back();
    const std::vector<qint32> &entries = FScratch.DenseEntries[size_t(FSecondLevels)];
    FRows.CellOfEntry.assign(size_t(leaf.Rows) * size_t(leaf.Columns), -1);
    for (size_t c = 0; c < entries.size(); ++c)
        FRows.CellOfEntry[size_t(entries[c])] = qint32(c);
}

// The tables' layout (pairs in the order of PairIndex, base level by base level) and the measures
// that are summed (ASummed) or summed or counted with records lacking a value (ACounted); every
// table at rest.
void TtvxMeasureCells::PlanDenseTables(int ALastLevel, const std::vector<TtvxCellMeasure> &AMeasures,
                                       std::vector<int> &ASummed, std::vector<int> &ACounted)
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func)
            continue;
        bool sums = false, counts = false;
        for (int b = -1; b <= ALastLevel; ++b)
            for (int s = -1; s < FSecondLevels; ++s) {
                const size_t p = size_t(PairIndex(b, s));
                sums = sums || (m.Pass[p] == 0 && m.Func[p] == af_Sum);
                counts = counts || (m.Pass[p] == 0 && m.Func[p] == af_Count);
            }
        if (sums)
            ASummed.push_back(mi);
        if ((counts || sums) && (m.KindsMet & 1))
            ACounted.push_back(mi);
    }
    std::vector<DensePair> &pairs = FScratch.DensePairs;
    pairs.clear();
    size_t entries = 0;
    for (int b = -1; b <= ALastLevel; ++b)
        for (int s = -1; s < FSecondLevels; ++s) {
            const DensePair d{b, s, qint32(BaseParents()[size_t(b + 1)].size()),
                              qint32(SecondParents()[size_t(s + 1)].size()), entries};
            pairs.push_back(d);
            entries += size_t(d.Rows) * size_t(d.Columns);
        }
    FScratch.DenseSums.resize(ASummed.size());
    for (std::vector<double> &sums : FScratch.DenseSums)
        sums.assign(entries, -0.0); // -0 + x is x for every x, -0 included
    FScratch.DenseCounts.resize(1 + ACounted.size());
    for (std::vector<qint32> &counts : FScratch.DenseCounts)
        counts.assign(entries, 0);
    if (FScratch.DenseEntries.size() < size_t(FSecondLevels + 1))
        FScratch.DenseEntries.resize(size_t(FSecondLevels + 1));
    if (!FSecondAncReady) {
        tvxcells::LeafAncestors(SecondParents(), FSecondAnc);
        FSecondAncReady = true;
    }
}

namespace {

// One pair's table as a walk adds to it: the entry of a record is its base node's row and its
// second node's column.
struct TSumTable {
    const qint32 *BaseAnc = nullptr;   // per base leaf, its node on the pair's base level
    const qint32 *SecondAnc = nullptr; // per second leaf, its node on the pair's second level
    size_t Columns = 0;
    double *Table = nullptr;
};

// Adds the values of records AFrom .. ATo to the tables of ACount pairs in one walk, and, with
// ASingle, to a pair of a single entry, whose sum stays in a register. The additions of different
// pairs overlap; those of one entry follow record order.
template <int ACount, bool ASingle>
void AddToTables(const TSumTable *ATables, double *ASingleSum, const qint32 *ABaseLeaf, const qint32 *ASecondLeaf,
                 const double *AValues, size_t AFrom, size_t ATo)
{
    double single = ASingle ? *ASingleSum : 0.0;
    for (size_t g = AFrom; g < ATo; ++g) {
        const qint32 base = ABaseLeaf[g], second = ASecondLeaf[g];
        const double value = AValues[g];
        if (ASingle)
            single += value;
        for (int k = 0; k < ACount; ++k) {
            const TSumTable &t = ATables[k];
            t.Table[size_t(t.BaseAnc[base]) * t.Columns + size_t(t.SecondAnc[second])] += value;
        }
    }
    if (ASingle)
        *ASingleSum = single;
}

constexpr int MostFusedTables = 4; // tables one walk adds to

void AddToTables(const TSumTable *ATables, int ACount, double *ASingleSum, const qint32 *ABaseLeaf,
                 const qint32 *ASecondLeaf, const double *AValues, size_t AFrom, size_t ATo)
{
    using TWalk = void (*)(const TSumTable *, double *, const qint32 *, const qint32 *, const double *, size_t, size_t);
    static constexpr TWalk Walks[2][MostFusedTables + 1] = {
        {nullptr, AddToTables<1, false>, AddToTables<2, false>, AddToTables<3, false>, AddToTables<4, false>},
        {AddToTables<0, true>, AddToTables<1, true>, AddToTables<2, true>, AddToTables<3, true>, AddToTables<4, true>}};
    Walks[ASingleSum ? 1 : 0][ACount](ATables, ASingleSum, ABaseLeaf, ASecondLeaf, AValues, AFrom, ATo);
}

} // namespace

// One pass over the records in good-record order, a chunk at a time: every pair's sums, and the
// counts of the finest pair. The pairs and the counts are shared out among threads; each entry is
// added up by one thread alone, in record order, so the threads change no bit of the result.
void TtvxMeasureCells::AddUpDenseTables(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                                        const std::vector<int> &ASummed, const std::vector<int> &ACounted)
{
    const size_t records = ABase.LeafOfRecord.size();
    const qint32 *baseLeaf = ABase.LeafOfRecord.data(), *secondLeaf = ASecond.LeafOfRecord.data();
    const std::vector<DensePair> &pairs = FScratch.DensePairs;
    const DensePair &finest = pairs.back(); // (ALastLevel, second leaf level)
    std::vector<const quint8 *> kinds;
    for (int mi : ACounted)
        kinds.push_back(FMeasures[size_t(mi)]->GoodKind.data());
    auto countFinest = [&](size_t AFrom, size_t ATo) {
        const qint32 *baseAnc = FBaseAnc[size_t(finest.BaseLevel + 1)].data();
        const size_t columns = size_t(finest.Columns);
        auto entry = [&](size_t g) { return size_t(baseAnc[baseLeaf[g]]) * columns + size_t(secondLeaf[g]); };
        qint32 *counts = FScratch.DenseCounts[0].data() + finest.Offset;
        for (size_t g = AFrom; g < ATo; ++g)
            ++counts[entry(g)];
        for (size_t k = 0; k < kinds.size(); ++k) {
            qint32 *missing = FScratch.DenseCounts[k + 1].data() + finest.Offset;
            for (size_t g = AFrom; g < ATo; ++g)
                if (kinds[k][g] == 0)
                    ++missing[entry(g)];
        }
    };

    // The counts and the pairs are handed out to the threads round the table; a thread walks its
    // pairs of several entries a few at a time, its pairs of one entry beside the first of them.
    const size_t summedPairs = ASummed.empty() ? 0 : pairs.size();
    const int threads = records < ThreadedRecords ? 1 : std::min(WorkerThreads(), MostDenseThreads);
    struct TThreadWork {
        bool Counts = false;
        std::vector<size_t> Tables, Singles; // pairs
    };
    std::vector<TThreadWork> work(static_cast<size_t>(threads));
    work[0].Counts = true;
    for (size_t k = 0; k < summedPairs; ++k) {
        TThreadWork &w = work[(k + 1) % work.size()];
        (pairs[k].Rows == 1 && pairs[k].Columns == 1 ? w.Singles : w.Tables).push_back(k);
    }
    RunInParallel(threads, [&](int AThread) {
        const TThreadWork &w = work[size_t(AThread)];
        std::vector<TSumTable> tables(w.Tables.size());
        for (size_t from = 0; from < records; from += DenseChunk) {
            const size_t to = std::min(records, from + DenseChunk);
            if (w.Counts)
                countFinest(from, to);
            for (size_t m = 0; m < ASummed.size(); ++m) {
                const double *values = FMeasures[size_t(ASummed[m])]->GoodValue.data();
                double *sums = FScratch.DenseSums[m].data();
                for (size_t t = 0; t < w.Tables.size(); ++t) {
                    const DensePair &d = pairs[w.Tables[t]];
                    tables[t] = {FBaseAnc[size_t(d.BaseLevel + 1)].data(), FSecondAnc[size_t(d.SecondLevel + 1)].data(),
                                 size_t(d.Columns), sums + d.Offset};
                }
                size_t single = 0;
                for (size_t t = 0; t < tables.size() || single < w.Singles.size();) {
                    const int n = int(std::min(tables.size() - t, size_t(MostFusedTables)));
                    double *singleSum = single < w.Singles.size() ? sums + pairs[w.Singles[single++]].Offset : nullptr;
                    AddToTables(tables.data() + t, n, singleSum, baseLeaf, secondLeaf, values, from, to);
                    t += size_t(n);
                }
            }
        }
    });
}

// The counts of every pair but the finest, from the pair one second level finer (or, on the second
// leaf level, one base level finer): integers, exact in any order.
void TtvxMeasureCells::DeriveDenseCounts(int ALastLevel)
{
    const std::vector<DensePair> &pairs = FScratch.DensePairs;
    const int sLeaf = FSecondLevels - 1;
    for (int b = ALastLevel; b >= -1; --b)
        for (int s = sLeaf; s >= -1; --s) {
            if (b == ALastLevel && s == sLeaf)
                continue;
            const DensePair &to = pairs[size_t(PairIndex(b, s))];
            const bool alongSecond = s < sLeaf;
            const DensePair &from = pairs[size_t(alongSecond ? PairIndex(b, s + 1) : PairIndex(b + 1, s))];
            const qint32 *parents = alongSecond ? SecondParents()[size_t(s + 2)].data() : BaseParents()[size_t(b + 2)].data();
            for (std::vector<qint32> &table : FScratch.DenseCounts) {
                const qint32 *source = table.data() + from.Offset;
                qint32 *target = table.data() + to.Offset;
                for (qint32 i = 0; i < from.Rows; ++i) {
                    const qint32 *sourceRow = source + size_t(i) * size_t(from.Columns);
                    qint32 *targetRow = target + size_t(alongSecond ? i : parents[i]) * size_t(to.Columns);
                    if (alongSecond)
                        for (qint32 j = 0; j < from.Columns; ++j)
                            targetRow[parents[j]] += sourceRow[j];
                    else
                        for (qint32 j = 0; j < from.Columns; ++j)
                            targetRow[j] += sourceRow[j];
                }
            }
        }
}

// A pair's cells from its table: the entries that hold records, row by row (on the base leaf
// level, with the start of each cell's records in FBaseOrder); FScratch.DenseEntries keeps the
// entry of every cell.
void TtvxMeasureCells::CompactDensePair(size_t ADensePair)
{
    const DensePair &d = FScratch.DensePairs[ADensePair];
    LevelPair &pair = FPairs[size_t(PairIndex(d.BaseLevel, d.SecondLevel))];
    const bool baseLeaf = d.BaseLevel == FBaseLevels - 1;
    pair.BaseLevel = d.BaseLevel;
    pair.SecondLevel = d.SecondLevel;
    pair.Dense = false;
    pair.RowStart.clear();
    pair.RowStart.reserve(size_t(d.Rows) + 1);
    pair.Second.clear();
    pair.Count.clear();
    pair.Start.clear();
    pair.StartReady = baseLeaf;
    std::vector<qint32> &entries = FScratch.DenseEntries[size_t(d.SecondLevel + 1)];
    entries.clear();
    const qint32 *counts = FScratch.DenseCounts[0].data() + d.Offset;
    qint64 offset = 0;
    for (qint32 i = 0; i < d.Rows; ++i) {
        pair.RowStart.push_back(pair.CellCount());
        const size_t row = size_t(i) * size_t(d.Columns);
        for (qint32 j = 0; j < d.Columns; ++j) {
            const qint32 c = counts[row + size_t(j)];
            if (c == 0)
                continue;
            pair.Second.push_back(j);
            pair.Count.push_back(c);
            entries.push_back(qint32(row + size_t(j)));
            if (baseLeaf) {
                pair.Start.push_back(qint32(offset));
                offset += c;
            }
        }
    }
    pair.RowStart.push_back(pair.CellCount());
    pair.CheckShape(d.Rows);
}

// The columns of base level ABaseLevel: sized as any level's, then the sums and the counts of
// values taken from the tables in cell order.
void TtvxMeasureCells::FillDenseColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures,
                                        const std::vector<int> &ASummed, const std::vector<int> &ACounted)
{
    FScratch.FusedSums.clear();
    FScratch.FuseAll = false;
    SizeColumns(ABaseLevel, AMeasures, false);
    std::vector<double> &doubles = FScratch.DenseDoubles;
    std::vector<qint32> &integers = FScratch.DenseIntegers;
    for (int s = -1; s < FSecondLevels; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        const LevelPair &pair = FPairs[p];
        const DensePair &d = FScratch.DensePairs[p];
        const std::vector<qint32> &entries = FScratch.DenseEntries[size_t(s + 1)];
        const size_t n = entries.size();
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            const TtvxCellMeasure &def = AMeasures[size_t(mi)];
            MeasureData &m = *FMeasures[size_t(mi)];
            if (!def.HasSource || def.AgrFunc == af_Func || m.Pass[p] != 0)
                continue;
            const auto k = std::find(ACounted.begin(), ACounted.end(), mi);
            const qint32 *missing = k == ACounted.end() ? nullptr
                                    : FScratch.DenseCounts[size_t(k - ACounted.begin()) + 1].data() + d.Offset;
            if (m.Func[p] == af_Sum) {
                const size_t summed = size_t(std::find(ASummed.begin(), ASummed.end(), mi) - ASummed.begin());
                const double *sums = FScratch.DenseSums[summed].data() + d.Offset;
                doubles.resize(n);
                for (size_t c = 0; c < n; ++c)
                    doubles[c] = sums[entries[c]];
                m.Cells[p].ResetToDoubles(af_Sum, doubles.data(), n);
                const Variant noValue = m.NoValueIsNull ? Variant::Null() : Variant();
                for (size_t c = 0; missing && c < n; ++c)
                    if (missing[entries[c]] == pair.Count[c])
                        m.Cells[p].SetValue(c, noValue);
            } else if (m.Func[p] == af_Count) {
                if (!missing) { // every record holds a value
                    m.Cells[p].ResetToValueCounts(pair.Count.data(), n);
                    continue;
                }
                integers.resize(n);
                for (size_t c = 0; c < n; ++c)
                    integers[c] = pair.Count[c] - missing[entries[c]];
                m.Cells[p].ResetToValueCounts(integers.data(), n);
            }
        }
    }
}
