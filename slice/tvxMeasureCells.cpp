#include "slice/tvxMeasureCells.h"

#include <algorithm>
#include <limits>

// One level pair: its cells row by row (a row is one node of the base level),
// each row's second-level node indexes ascending.
struct TtvxMeasureCells::LevelPair {
    int BaseLevel = -1, SecondLevel = -1;
    bool Dense = false; // every (base node, second node) combination has a cell, at RowStart[i] + j
    std::vector<qint32> RowStart; // per base node, the first cell of its row; one more entry at the end
    std::vector<qint32> Second;   // per cell, its node on the second level
    std::vector<qint32> Count;    // per cell, the records behind it
    // Per cell, the first of its records in FBaseOrder (base leaf level) or FSecondOrder
    // (second leaf level); empty when both levels are totals.
    std::vector<qint32> Start;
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
};

namespace {

bool CreatesAllCells(const TtvxCellMeasure &AMeasure, bool ALeafPair)
{
    if (AMeasure.UseDifferentAggForTotals && !ALeafPair)
        return AMeasure.CreateAllCellsForTotals && AMeasure.AgrFuncForTotals == af_Func;
    return AMeasure.CreateAllCells && AMeasure.AgrFunc == af_Func;
}

// A stable counting sort of AItems by AKey (values 0 .. AKeyCount-1).
void CountingSort(std::vector<qint32> &AItems, const std::vector<qint32> &AKey, qint32 AKeyCount,
                  std::vector<qint32> &AScratch)
{
    std::vector<qint32> start(size_t(AKeyCount) + 1, 0);
    for (qint32 it : AItems)
        ++start[size_t(AKey[size_t(it)]) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    AScratch.resize(AItems.size());
    for (qint32 it : AItems)
        AScratch[size_t(start[size_t(AKey[size_t(it)])]++)] = it;
    AItems.swap(AScratch);
}

// [level+1][leaf]: the ancestor of every leaf node on each level.
std::vector<std::vector<qint32>> LeafAncestors(const TtvxCellAxis &AAxis)
{
    const int levels = AAxis.LevelCount;
    std::vector<std::vector<qint32>> anc(size_t(levels + 1));
    const qint32 leaves = AAxis.NodeCount(levels - 1);
    anc[size_t(levels)].resize(size_t(leaves));
    for (qint32 n = 0; n < leaves; ++n)
        anc[size_t(levels)][size_t(n)] = n;
    for (int l = levels - 1; l >= 0; --l) {
        const std::vector<qint32> &parents = AAxis.Parents[size_t(l + 1)];
        anc[size_t(l)].resize(size_t(leaves));
        for (qint32 n = 0; n < leaves; ++n)
            anc[size_t(l)][size_t(n)] = parents[size_t(anc[size_t(l + 1)][size_t(n)])];
    }
    return anc;
}

// The leaves under a node: a contiguous range, since every level numbers its nodes in tree order.
std::pair<qint32, qint32> LeafRange(const std::vector<qint32> &AAncestorOfLeaf, qint32 ANode)
{
    const auto lo = std::lower_bound(AAncestorOfLeaf.begin(), AAncestorOfLeaf.end(), ANode);
    const auto hi = std::upper_bound(lo, AAncestorOfLeaf.end(), ANode);
    return {qint32(lo - AAncestorOfLeaf.begin()), qint32(hi - AAncestorOfLeaf.begin())};
}

} // namespace

TtvxMeasureCells::TtvxMeasureCells() = default;
TtvxMeasureCells::~TtvxMeasureCells() = default;

void TtvxMeasureCells::Clear()
{
    FBuilt = false;
    FBaseLevels = FSecondLevels = FMeasureCount = 0;
    FPairs.clear();
    FMeasures.clear();
    FBaseParents.clear();
    FSecondParents.clear();
    FBaseAdditional.clear();
    FSecondAdditional.clear();
    FRecordLeafCell = {};
    FLeafAncestors.reset();
    FLeafCellCount = 0;
    FBaseOrder = {};
    FSecondOrder = {};
    FBaseAnc.clear();
    FSecondAnc.clear();
}

// --- structure ---

void TtvxMeasureCells::BuildPairs(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond,
                                  const std::vector<quint8> &ADense)
{
    const size_t records = ABase.LeafOfRecord.size();
    const int bLeaf = ABase.LeafLevel(), sLeaf = ASecond.LeafLevel();
    const qint32 baseLeaves = ABase.NodeCount(bLeaf), secondLeaves = ASecond.NodeCount(sLeaf);

    // Records grouped by (base leaf, second leaf), good-record order within a group.
    std::vector<qint32> order(records), scratch;
    for (size_t g = 0; g < records; ++g)
        order[g] = qint32(g);
    CountingSort(order, ASecond.LeafOfRecord, secondLeaves, scratch);
    CountingSort(order, ABase.LeafOfRecord, baseLeaves, scratch);

    // Leaf cells: one per distinct (base leaf, second leaf), in that order.
    std::vector<qint32> leafBase, leafSecond, leafCount, leafStart;
    FRecordLeafCell.assign(records, -1);
    for (size_t k = 0; k < records; ++k) {
        const qint32 g = order[k];
        const qint32 b = ABase.LeafOfRecord[size_t(g)], s = ASecond.LeafOfRecord[size_t(g)];
        if (leafBase.empty() || leafBase.back() != b || leafSecond.back() != s) {
            leafBase.push_back(b);
            leafSecond.push_back(s);
            leafCount.push_back(0);
            leafStart.push_back(qint32(k));
        }
        ++leafCount.back();
        FRecordLeafCell[size_t(g)] = qint32(leafBase.size() - 1);
    }
    FBaseOrder.resize(records);
    for (size_t k = 0; k < records; ++k)
        FBaseOrder[k] = order[k]; // good indexes for now: the caller maps them to cube records
    // The second leaf lists: grouped by second leaf, base leaf by base leaf.
    CountingSort(order, ASecond.LeafOfRecord, secondLeaves, scratch);
    FSecondOrder = order;
    const size_t leafCells = leafBase.size();
    std::vector<qint32> leafStart2(leafCells, -1);
    for (size_t k = records; k-- > 0;)
        leafStart2[size_t(FRecordLeafCell[size_t(order[k])])] = qint32(k);

    // Every level pair: the leaf cells' ancestors keyed (base node, second node), sorted by two counting sorts.
    const int pairCount = (FBaseLevels + 1) * (FSecondLevels + 1);
    FPairs.assign(size_t(pairCount), LevelPair());
    FLeafCellCount = leafCells;
    FLeafAncestors.reset(new qint32[leafCells * size_t(pairCount)]); // every entry is written below
    std::vector<qint32> keyB(leafCells), keyS(leafCells), cells(leafCells);
    for (int b = -1; b <= bLeaf; ++b) {
        for (int s = -1; s <= sLeaf; ++s) {
            const int p = PairIndex(b, s);
            LevelPair &pair = FPairs[size_t(p)];
            pair.BaseLevel = b;
            pair.SecondLevel = s;
            const std::vector<qint32> &ancB = FBaseAnc[size_t(b + 1)], &ancS = FSecondAnc[size_t(s + 1)];
            const bool startInBase = b == bLeaf, startInSecond = !startInBase && s == sLeaf;
            if (ADense[size_t(p)]) {
                const qint32 rows = ABase.NodeCount(b), columns = ASecond.NodeCount(s);
                const size_t n = size_t(rows) * size_t(columns);
                pair.Dense = true;
                pair.RowStart.resize(size_t(rows) + 1);
                for (qint32 i = 0; i <= rows; ++i)
                    pair.RowStart[size_t(i)] = i * columns;
                pair.Second.resize(n);
                for (size_t c = 0; c < n; ++c)
                    pair.Second[c] = qint32(c % size_t(columns));
                pair.Count.assign(n, 0);
                if (startInBase || startInSecond)
                    pair.Start.assign(n, std::numeric_limits<qint32>::max());
                for (size_t c = 0; c < leafCells; ++c) {
                    const qint32 cell = ancB[size_t(leafBase[c])] * columns + ancS[size_t(leafSecond[c])];
                    pair.Count[size_t(cell)] += leafCount[c];
                    if (startInBase)
                        pair.Start[size_t(cell)] = std::min(pair.Start[size_t(cell)], leafStart[c]);
                    else if (startInSecond)
                        pair.Start[size_t(cell)] = std::min(pair.Start[size_t(cell)], leafStart2[c]);
                    FLeafAncestors[size_t(p) * leafCells + c] = cell;
                }
                continue;
            }
            for (size_t c = 0; c < leafCells; ++c) {
                keyB[c] = ancB[size_t(leafBase[c])];
                keyS[c] = ancS[size_t(leafSecond[c])];
                cells[c] = qint32(c);
            }
            // Leaf cells are already in (base leaf, second leaf) order.
            if (b != bLeaf || s != sLeaf) {
                CountingSort(cells, keyS, ASecond.NodeCount(s), scratch);
                CountingSort(cells, keyB, ABase.NodeCount(b), scratch);
            }
            pair.RowStart.assign(size_t(ABase.NodeCount(b)) + 1, 0);
            for (size_t k = 0; k < leafCells; ++k) {
                const qint32 c = cells[k];
                const bool fresh = k == 0 || keyB[size_t(cells[k - 1])] != keyB[size_t(c)]
                                || keyS[size_t(cells[k - 1])] != keyS[size_t(c)];
                if (fresh) {
                    pair.Second.push_back(keyS[size_t(c)]);
                    pair.Count.push_back(0);
                    if (startInBase || startInSecond)
                        pair.Start.push_back(std::numeric_limits<qint32>::max());
                    ++pair.RowStart[size_t(keyB[size_t(c)]) + 1];
                }
                const qint32 cell = pair.CellCount() - 1;
                pair.Count.back() += leafCount[size_t(c)];
                if (startInBase)
                    pair.Start.back() = std::min(pair.Start.back(), leafStart[size_t(c)]);
                else if (startInSecond)
                    pair.Start.back() = std::min(pair.Start.back(), leafStart2[size_t(c)]);
                FLeafAncestors[size_t(p) * leafCells + size_t(c)] = cell;
            }
            for (size_t r = 1; r < pair.RowStart.size(); ++r)
                pair.RowStart[r] += pair.RowStart[r - 1];
        }
    }
}

// --- measures ---

void TtvxMeasureCells::PrepareMeasure(int AMeasure, const TtvxCellMeasure &AMeasureDef, const TtvxCellAxis &ABase,
                                      const TtvxCellAxis &ASecond)
{
    MeasureData &m = *FMeasures[size_t(AMeasure)];
    const int pairCount = int(FPairs.size());
    const int bLeaf = ABase.LeafLevel(), sLeaf = ASecond.LeafLevel();
    m.Func.assign(size_t(pairCount), af_None);
    m.Pass.assign(size_t(pairCount), 0);
    m.CreateAll.assign(size_t(pairCount), 0);
    m.UseTotalOfBase.assign(size_t(pairCount), 0);
    m.Cells.resize(size_t(pairCount));
    m.BaseAdd.resize(size_t(pairCount));
    m.SecondAdd.resize(size_t(pairCount));
    std::vector<quint8> useTotal(size_t(pairCount), 0);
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
            const size_t n = size_t(FPairs[size_t(p)].CellCount());
            m.Cells[size_t(p)] = TtvxAggregateColumn(f);
            m.Cells[size_t(p)].Resize(n);
            m.BaseAdd[size_t(p)].clear();
            m.SecondAdd[size_t(p)].clear();
            if (b != bLeaf)
                for (TtvxAgrFunc af : FBaseAdditional[size_t(b + 1)]) {
                    m.BaseAdd[size_t(p)].emplace_back(af);
                    m.BaseAdd[size_t(p)].back().Resize(n);
                }
            if (s != sLeaf)
                for (TtvxAgrFunc af : FSecondAdditional[size_t(s + 1)]) {
                    m.SecondAdd[size_t(p)].emplace_back(af);
                    m.SecondAdd[size_t(p)].back().Resize(n);
                }
        }
    }
}

void TtvxMeasureCells::RecordPass(int APassKind, const std::vector<TtvxCellMeasure> &AMeasures,
                                  const std::vector<std::vector<quint8>> &APasses)
{
    const size_t pairCount = FPairs.size();
    const size_t records = FRecordLeafCell.size();
    const qint32 *leafOf = FRecordLeafCell.data();
    const Variant one(1);
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        MeasureData &m = *FMeasures[size_t(mi)];
        if (def.AgrFunc == af_Func)
            continue; // a calculated measure gets no record values, even with a source field
        // Per dictionary entry: a plain double, and whether it has a value (the typed fast paths).
        std::vector<double> doubles;
        std::vector<quint8> kinds; // 0 no value, 1 another value, 2 a double
        if (def.HasSource) {
            doubles.resize(def.UVValues.size());
            kinds.resize(def.UVValues.size());
            for (size_t uv = 0; uv < def.UVValues.size(); ++uv) {
                const Variant &v = def.UVValues[uv];
                kinds[uv] = v.IsNullOrEmpty() ? 0 : v.VarType() == varDouble ? 2 : 1;
                doubles[uv] = kinds[uv] == 2 ? v.RawDouble() : 0.0;
            }
        }
        const quint8 *passes = APasses.empty() ? nullptr : APasses[size_t(mi)].data();
        // Column by column: each cell still meets its records in good-record order.
        for (size_t p = 0; p < pairCount; ++p) {
            if (m.Pass[p] != 0)
                continue;
            const qint32 *anc = FLeafAncestors.get() + p * FLeafCellCount;
            auto feed = [&](TtvxAggregateColumn &c) {
                if (c.AgrFunc() == af_Func || c.AgrFunc() == af_None)
                    return;
                if (APassKind == 1 && !TtvxAggregateColumn::IsVariance(c.AgrFunc()))
                    return;
                if (!def.HasSource) {
                    for (size_t g = 0; g < records; ++g) {
                        if (passes && !passes[g])
                            continue;
                        const size_t cell = size_t(anc[leafOf[g]]);
                        if (!c.TryCountOne(cell))
                            c.Accumulate(cell, one, APassKind, -1);
                    }
                    return;
                }
                const qint32 *uvOf = def.UVOfRecord.data();
                for (size_t g = 0; g < records; ++g) {
                    if (passes && !passes[g])
                        continue;
                    const size_t cell = size_t(anc[leafOf[g]]);
                    const qint32 uv = uvOf[g];
                    const quint8 kind = kinds[size_t(uv)];
                    if (kind == 2 && c.TryAddDouble(cell, doubles[size_t(uv)]))
                        continue;
                    if (kind != 0 && c.TryCountOne(cell))
                        continue;
                    c.Accumulate(cell, def.UVValues[size_t(uv)], APassKind, uv);
                }
            };
            feed(m.Cells[p]);
            for (TtvxAggregateColumn &c : m.BaseAdd[p])
                feed(c);
            for (TtvxAggregateColumn &c : m.SecondAdd[p])
                feed(c);
        }
    }
}

qint32 TtvxMeasureCells::ParentNode(bool ABaseAxis, int ALevel, qint32 ANode) const
{
    const auto &parents = ABaseAxis ? FBaseParents : FSecondParents;
    return parents[size_t(ALevel + 1)][size_t(ANode)];
}

void TtvxMeasureCells::TotalsFromSubTotals(int APass, int APassKind)
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        for (size_t p = 0; p < FPairs.size(); ++p) {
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
    FBaseParents = ABase.Parents;
    FSecondParents = ASecond.Parents;
    FBaseAdditional = ABase.AdditionalTotals;
    FSecondAdditional = ASecond.AdditionalTotals;
    FBaseAdditional.resize(size_t(FBaseLevels + 1));
    FSecondAdditional.resize(size_t(FSecondLevels + 1));
    FBaseAnc = LeafAncestors(ABase);
    FSecondAnc = LeafAncestors(ASecond);

    // A pair where some measure creates all its cells stores every node combination.
    std::vector<quint8> dense(size_t((FBaseLevels + 1) * (FSecondLevels + 1)), 0);
    for (int b = -1; b < FBaseLevels; ++b)
        for (int s = -1; s < FSecondLevels; ++s)
            for (const TtvxCellMeasure &m : AMeasures)
                if (CreatesAllCells(m, b == FBaseLevels - 1 && s == FSecondLevels - 1))
                    dense[size_t(PairIndex(b, s))] = 1;
    BuildPairs(ABase, ASecond, dense);
    for (qint32 &r : FBaseOrder)
        r = AAbsOfGood[size_t(r)];
    for (qint32 &r : FSecondOrder)
        r = AAbsOfGood[size_t(r)];

    int passCount = 1;
    bool variance = false;
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        FMeasures.push_back(std::make_unique<MeasureData>());
        PrepareMeasure(mi, AMeasures[size_t(mi)], ABase, ASecond);
        passCount = std::max(passCount, FMeasures.back()->PassCount);
    }
    for (const auto &m : FMeasures)
        for (size_t p = 0; p < FPairs.size(); ++p) {
            variance = variance || TtvxAggregateColumn::IsVariance(m->Cells[p].AgrFunc());
            for (const auto &c : m->BaseAdd[p])
                variance = variance || TtvxAggregateColumn::IsVariance(c.AgrFunc());
            for (const auto &c : m->SecondAdd[p])
                variance = variance || TtvxAggregateColumn::IsVariance(c.AgrFunc());
        }

    // A measure filter decides once per record and measure, whatever the number of rounds.
    std::vector<std::vector<quint8>> passes;
    if (AFilter) {
        passes.resize(size_t(FMeasureCount));
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            passes[size_t(mi)].resize(FRecordLeafCell.size());
            for (size_t g = 0; g < FRecordLeafCell.size(); ++g)
                passes[size_t(mi)][g] = AFilter(mi, int(g)) ? 1 : 0;
        }
    }
    auto forEachColumn = [&](const std::function<void(TtvxAggregateColumn &)> &AProc) {
        for (const auto &m : FMeasures)
            for (size_t p = 0; p < FPairs.size(); ++p) {
                AProc(m->Cells[p]);
                for (auto &c : m->BaseAdd[p])
                    AProc(c);
                for (auto &c : m->SecondAdd[p])
                    AProc(c);
            }
    };

    if (variance) {
        RecordPass(1, AMeasures, passes);
        forEachColumn([](TtvxAggregateColumn &c) { c.TakeMeans(); });
    }
    RecordPass(2, AMeasures, passes);
    for (int k = 1; k < passCount; ++k) {
        if (variance) {
            TotalsFromSubTotals(k, 1);
            for (const auto &m : FMeasures)
                for (size_t p = 0; p < FPairs.size(); ++p)
                    if (m->Pass[p] == k)
                        m->Cells[p].TakeMeans();
        }
        TotalsFromSubTotals(k, 2);
    }
    forEachColumn([](TtvxAggregateColumn &c) { c.FinishAll(); });
    FLeafAncestors.reset(); // only the record passes walk it
}

void TtvxMeasureCells::FreeMeasureCells(int AMeasure)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount)
        return;
    FMeasures.erase(FMeasures.begin() + AMeasure);
    --FMeasureCount;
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
    if (ABaseLevel == FBaseLevels - 1)
        return FBaseOrder[size_t(pair.Start[size_t(cell)] + ARecIndex)];
    if (ASecondLevel == FSecondLevels - 1)
        return FSecondOrder[size_t(pair.Start[size_t(cell)] + ARecIndex)];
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
