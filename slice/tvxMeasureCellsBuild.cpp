// The build of the cells: its steps in order, and the plan of each base level's walk (whether
// the coarser base levels come from child rows, which sums are fused into the row count).

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include <algorithm>
#include <cmath>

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
    const size_t records = ABase.LeafOfRecord.size();
    const bool filtered = AFilter != nullptr;
    TakeAxes(ABase, ASecond);
    const std::vector<quint8> dense = SizePairs(AMeasures);
    const int passCount = PrepareMeasures(AMeasures);
    TakeFilterVerdicts(AFilter, records);
    TypeGoodValues(AMeasures, records, filtered);
    StartRecordLists(AAbsOfGood, records);
    // The coarse base levels whose node combinations are few are added up in tables indexed by
    // node. Where the totals allow it, and some level does not fit, only the base leaf level reads
    // the records; the coarser base levels are taken from their child rows afterwards.
    const int lastDense = LastDenseBaseLevel(AMeasures, filtered, dense, records);
    const bool fromChildRows = lastDense < FBaseLevels - 1 && TotalsFromChildRows(AMeasures, filtered, dense, records);
    if (lastDense >= -1 && !fromChildRows)
        FillDenseLevels(lastDense, ABase, ASecond, AMeasures);
    FScratch.UpOfGood.clear();
    FScratch.PairSums.resize(TtvxCellBuildScratch::MaxFusedSums);
    for (auto &levels : FScratch.PairSums)
        if (levels.size() < size_t(FSecondLevels + 1))
            levels.resize(size_t(FSecondLevels + 1));
    bool variance = false;
    for (int b = fromChildRows ? FBaseLevels - 1 : lastDense + 1; b < FBaseLevels; ++b)
        variance = FeedBaseLevel(b, fromChildRows, ABase, ASecond, AMeasures, filtered, dense) || variance;
    if (fromChildRows)
        DeriveCoarserBaseLevels(AMeasures);
    RunTotalsPasses(passCount, variance || AnyVariance());
    FinishColumns();
}

// The axis trees and additional totals of the build. The store's own build input stays as it is
// until the next build: its trees are read in place; another caller's are copied.
void TtvxMeasureCells::TakeAxes(const TtvxCellAxis &ABase, const TtvxCellAxis &ASecond)
{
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
    tvxcells::LeafAncestors(BaseParents(), FBaseAnc);
    FSecondAncReady = false;
}

// Room for every level pair (pairs beyond the count keep their storage for later layouts); per
// pair whether it stores every node combination, as it does where some measure creates all cells.
std::vector<quint8> TtvxMeasureCells::SizePairs(const std::vector<TtvxCellMeasure> &AMeasures)
{
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    FPairCount = (FBaseLevels + 1) * (FSecondLevels + 1);
    if (FPairs.size() < size_t(FPairCount))
        FPairs.resize(size_t(FPairCount));
    std::vector<quint8> dense(size_t(FPairCount), 0);
    for (int b = -1; b <= bLeaf; ++b)
        for (int s = -1; s <= sLeaf; ++s)
            for (const TtvxCellMeasure &m : AMeasures)
                if (tvxcells::CreatesAllCells(m, b == bLeaf && s == sLeaf))
                    dense[size_t(PairIndex(b, s))] = 1;
    return dense;
}

// Every measure's aggregates and passes per pair, its columns back in the pool; the number of
// passes the build needs.
int TtvxMeasureCells::PrepareMeasures(const std::vector<TtvxCellMeasure> &AMeasures)
{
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
    return passCount;
}

// A measure filter decides once per record and measure, whatever the number of rounds.
void TtvxMeasureCells::TakeFilterVerdicts(const TRecordFilter &AFilter, size_t ARecords)
{
    std::vector<std::vector<quint8>> &passes = FScratch.Passes;
    passes.clear();
    if (!AFilter)
        return;
    passes.resize(size_t(FMeasureCount));
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        passes[size_t(mi)].resize(ARecords);
        for (size_t g = 0; g < ARecords; ++g)
            passes[size_t(mi)][g] = AFilter(mi, int(g)) ? 1 : 0;
    }
}

// The record lists behind the cells start empty: they are made from the build's last walk on the
// first request. The store's own build input stays as it is until the next build: its record
// numbers are read in place; another caller's are copied.
void TtvxMeasureCells::StartRecordLists(const std::vector<qint32> &AAbsOfGood, size_t ARecords)
{
    ReserveBulk(FBaseOrder, ARecords);
    FBaseOrder.resize(ARecords);
    FBaseOrderReady = false;
    if (&AAbsOfGood == &FInput.AbsOfGood) {
        FAbsOfGood = AAbsOfGood.data();
        return;
    }
    ReserveBulk(FAbsOfGoodCopy, ARecords);
    FAbsOfGoodCopy.assign(AAbsOfGood.begin(), AAbsOfGood.end());
    FAbsOfGood = FAbsOfGoodCopy.data();
}

// One base level read from the records: its records sorted by base node, its rows, its columns
// sized and fed. True when some column fed takes a variance (two rounds).
bool TtvxMeasureCells::FeedBaseLevel(int ABaseLevel, bool AFromChildRows, const TtvxCellAxis &ABase,
                                     const TtvxCellAxis &ASecond, const std::vector<TtvxCellMeasure> &AMeasures,
                                     bool AFiltered, const std::vector<quint8> &ADense)
{
    ChooseFusedSums(ABaseLevel, AFromChildRows, AMeasures, AFiltered, ADense);
    FScratch.LeafFed = LeafPairReadsRecords(ABaseLevel, AMeasures, AFiltered);
    FScratch.LeanSort = OnlySumsOfDoubles(ABaseLevel, AMeasures, AFiltered);
    if (!FScratch.LeafFed && !(FScratch.FuseAll && !FScratch.FusedSums.empty()) && FSecondLevels > 1
        && FScratch.UpOfGood.empty())
        FindUpNodeOfGood(ASecond, ABase.LeafOfRecord.size());
    SortRecordsByBaseNode(ABaseLevel, ABase, ASecond);
    BuildRows(ABaseLevel, ASecond, ADense);
    SizeColumns(ABaseLevel, AMeasures, AFiltered);
    const bool variance = FeedColumns(ABaseLevel, AMeasures, AFiltered);
    SetFusedSums(ABaseLevel);
    return variance;
}

// Every record's second node one level above the leaves, carried along by the sorts.
void TtvxMeasureCells::FindUpNodeOfGood(const TtvxCellAxis &ASecond, size_t ARecords)
{
    const qint32 *parents = SecondParents()[size_t(FSecondLevels)].data();
    ReserveBulk(FScratch.UpOfGood, ARecords);
    FScratch.UpOfGood.resize(ARecords);
    for (size_t g = 0; g < ARecords; ++g)
        FScratch.UpOfGood[g] = parents[ASecond.LeafOfRecord[g]];
}

// The base levels above the leaves, taken from their child rows.
void TtvxMeasureCells::DeriveCoarserBaseLevels(const std::vector<TtvxCellMeasure> &AMeasures)
{
    for (int b = FBaseLevels - 2; b >= -1; --b) {
        DeriveRows(b);
        SizeColumns(b, AMeasures, false);
        if (FScratch.FusedSums.empty())
            MergeChildSums(b);
        else
            SetFusedSums(b);
    }
}

bool TtvxMeasureCells::AnyVariance() const
{
    for (int mi = 0; mi < FMeasureCount; ++mi)
        for (size_t p = 0; p < size_t(FPairCount); ++p)
            if (TtvxAggregateColumn::IsVariance(FMeasures[size_t(mi)]->Func[p]))
                return true;
    return false;
}

// The totals taken from the cells of other totals, pass after pass (a variance in two rounds).
void TtvxMeasureCells::RunTotalsPasses(int APassCount, bool AVariance)
{
    for (int k = 1; k < APassCount; ++k) {
        if (AVariance) {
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
}

// Every column's values final; debug builds check that each column has a value per cell.
void TtvxMeasureCells::FinishColumns()
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            m.Cells[p].FinishAll();
            for (auto &c : m.BaseAdd[p])
                c.FinishAll();
            for (auto &c : m.SecondAdd[p])
                c.FinishAll();
#ifndef QT_NO_DEBUG
            const size_t cells = size_t(FPairs[p].CellCount());
            Q_ASSERT(m.Cells[p].Size() == cells || m.Func[p] == af_None);
            for (const auto *list : {&m.BaseAdd[p], &m.SecondAdd[p]})
                for (const TtvxAggregateColumn &c : *list)
                    Q_ASSERT(c.Size() == cells);
#endif
        }
    }
}

// --- the plan of a base level's walk ---

// The plain double sums that base level ABaseLevel adds up during its row count: with AAllLevels
// (totals taken from child rows) every sum on every second level, else a sum on the leaf pair
// wherever it reads only doubles (in record order, as the walk would add them).
void TtvxMeasureCells::ChooseFusedSums(int ABaseLevel, bool AAllLevels, const std::vector<TtvxCellMeasure> &AMeasures,
                                       bool AFiltered, const std::vector<quint8> &ADense)
{
    FScratch.FuseAll = AAllLevels;
    FScratch.FusedSums.clear();
    const size_t p = size_t(PairIndex(ABaseLevel, FSecondLevels - 1));
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        const MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func)
            continue;
        if (m.KindsMet != 4 || AFiltered || ADense[p] || m.Func[p] != af_Sum || m.Pass[p] != 0
            || FScratch.FusedSums.size() == TtvxCellBuildScratch::MaxFusedSums) {
            if (AAllLevels) { // every sum fused, or none
                FScratch.FusedSums.clear();
                return;
            }
            continue;
        }
        FScratch.FusedSums.push_back(mi);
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
        if (std::find(FScratch.FusedSums.begin(), FScratch.FusedSums.end(), mi) == FScratch.FusedSums.end())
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
