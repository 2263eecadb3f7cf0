// Per-group minimum, maximum and percentiles of a measure's cells, computed
// on first use after a build and kept with the measure until its cells change.
#include "slice/tvxCellStatistics.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxCellRanks.h"
#include "slice/tvxMeasureCells.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Allocates one empty record list per level pair, counting the -1 grand-total level of each axis,
// so (ABaseLevels+1)*(ASecondLevels+1) lists. For example, 2 base and 3 second levels give 3*4 =
// 12 lists. ComputeCellBounds sizes them afterwards.
TtvxCellStatistics::TtvxCellStatistics(int ABaseLevels, int ASecondLevels, quint64 ASerial)
    : FBaseLevels(ABaseLevels), FSecondLevels(ASecondLevels), FSerial(ASerial),
      FRecords(size_t((ABaseLevels + 1) * (ASecondLevels + 1)))
{
}

// A linear search over the percentiles asked for so far. The position found is also the entry
// index into the records' BasePercentiles and SecondPercentiles, because AddPercentile appends to
// FPercentiles first and then pushes one value per group in that same call.
int TtvxCellStatistics::IndexOfPercentile(double APercent) const
{
    // NaN equals nothing, yet once computed it must be found like any other percentile.
    const auto it = std::find_if(FPercentiles.begin(), FPercentiles.end(), [APercent](double p) {
        return p == APercent || (std::isnan(p) && std::isnan(APercent));
    });
    return it == FPercentiles.end() ? -1 : int(it - FPercentiles.begin());
}

const TtvxCellStatisticsRecord *TtvxCellStatistics::Record(int ABaseLevel, int ASecondLevel, qint32 ACell) const
{
    // Levels outside -1..count-1 of the build, or a negative cell, give nullptr instead of
    // indexing outside FRecords. A cell beyond its pair's list also gives nullptr.
    if (ABaseLevel < -1 || ABaseLevel >= FBaseLevels || ASecondLevel < -1 || ASecondLevel >= FSecondLevels
        || ACell < 0)
        return nullptr;
    const auto &records = FRecords[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    return size_t(ACell) < records.size() ? &records[size_t(ACell)] : nullptr;
}

TtvxCellStatisticsRecord *TtvxCellStatistics::Record(int ABaseLevel, int ASecondLevel, qint32 ACell)
{
    // Reuses the const overload's range checks. The record belongs to this non-const object, so
    // handing it back writable is allowed.
    return const_cast<TtvxCellStatisticsRecord *>(std::as_const(*this).Record(ABaseLevel, ASecondLevel, ACell));
}

std::vector<TtvxCellStatisticsRecord> &TtvxCellStatistics::Records(int ABaseLevel, int ASecondLevel)
{
    // Unlike Record, this has no range check. ComputeCellBounds calls it only with levels inside
    // the counts the object was built with.
    return FRecords[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

namespace {

TtvxCellStatistics *CurrentStatistics(const TtvxMeasuresContainer *AContainer, int AMeasureIndex)
{
    // Statistics count only while the measure's computed cells exist and their serial matches the
    // slice's current cells serial. A stale object left on the measure therefore reads as none,
    // and ComputeCellBounds then builds a new one.
    if (!ComputedCellsOf(AContainer, AMeasureIndex))
        return nullptr;
    TtvxCellStatistics *s = AContainer->GetMeasure(AMeasureIndex)->CellStatistics();
    return s && s->Serial() == AContainer->Slice()->CellsSerial() ? s : nullptr;
}

// Every group of a measure's cells on every level pair (the second-axis groups of a pair first),
// with the record of the group's parent cell; AAlongBase tells which half of it the group fills.
void ForEachGroupWithParent(const TtvxMeasuresContainer *AContainer, int AMeasureIndex,
                            TtvxCellStatistics &AStatistics,
                            const std::function<void(const TtvxGroupCell *, size_t, bool AAlongBase,
                                                     TtvxCellStatisticsRecord &AParent)> &AProc)
{
    const TtvxMeasureCells &cells = AContainer->Cells();
    // Walks the level pairs from the deepest levels up to the grand total (-1) on both axes.
    for (int b = cells.BaseLevelCount() - 1; b >= -1; --b) {
        for (int s = cells.SecondLevelCount() - 1; s >= -1; --s) {
            // The pair's cells are gathered once and serve both passes. ForEachSiblingGroup groups
            // the vector itself on each call.
            std::vector<TtvxGroupCell> pairCells = MeasureCellsOfPair(cells, AMeasureIndex, b, s);
            for (const bool alongBase : {false, true}) {
                ForEachSiblingGroup(cells, b, s, alongBase, pairCells, [&](const TtvxGroupCell *AFirst, size_t ACount) {
                    // The parent cell holds every record below it, so it exists.
                    const int pb = alongBase ? b - 1 : b, ps = alongBase ? s : s - 1;
                    // Every cell of a group shares one parent, so the first cell is enough to find
                    // it. Along the base axis the parent is (b-1, s, parent of the base node, same
                    // second node). Along the second axis it is (b, s-1, same base node, parent of
                    // the second node).
                    const qint32 pi = alongBase ? cells.ParentOf(true, b, AFirst->Base) : AFirst->Base;
                    const qint32 pj = alongBase ? AFirst->Second : cells.ParentOf(false, s, AFirst->Second);
                    qint32 parent;
                    // A group whose parent cell cannot be found gets no statistics. Record also
                    // yields nullptr for a parent position outside the sized lists.
                    if (!FindMeasureCell(AContainer, AMeasureIndex, pb, ps, pi, pj, parent))
                        return;
                    if (TtvxCellStatisticsRecord *rec = AStatistics.Record(pb, ps, parent))
                        AProc(AFirst, ACount, alongBase, *rec);
                });
            }
        }
    }
}

// The percentile p (a fraction) of ascending values; the ends of the range clamp to the
// smallest and the largest value, where the position formula would leave the group.
double PercentileOfSorted(const std::vector<double> &ASorted, double p)
{
    const size_t n = ASorted.size();
    if (n < 2)
        return ASorted.front();
    // For example, with n = 4 and p = 0.5, x = 2 is whole, so the result is the mean of sorted[1]
    // and sorted[2]. With p = 0.3, x = 1.2 and the result is sorted[1]. A NaN p fails x > 0 and
    // gives the smallest value.
    const double x = double(n) * p;
    if (!(x > 0))
        return ASorted.front();
    if (x >= double(n))
        return ASorted.back();
    const size_t k = size_t(std::trunc(x));
    // A fractional position takes the value at its truncated index. An exact position averages the
    // values on either side of it.
    if (x != double(k))
        return ASorted[k];
    return (ASorted[k - 1] + ASorted[k]) / 2;
}

} // namespace

void ComputeCellBounds(const TtvxMeasuresContainer *AContainer, int AMeasureIndex)
{
    const TtvxMeasureCells *computed = ComputedCellsOf(AContainer, AMeasureIndex);
    // Nothing is done without computed cells, and nothing while the measure already holds
    // statistics for the current cells serial.
    if (!computed || CurrentStatistics(AContainer, AMeasureIndex))
        return;
    const TtvxMeasureCells &cells = *computed;
    auto stats = std::make_unique<TtvxCellStatistics>(cells.BaseLevelCount(), cells.SecondLevelCount(),
                                                      AContainer->Slice()->CellsSerial());
    // Each pair's record list is sized to one past the highest cell position the pair reports.
    // This lets every parent found later have a record; positions without a cell keep zeros.
    for (int b = -1; b < cells.BaseLevelCount(); ++b)
        for (int s = -1; s < cells.SecondLevelCount(); ++s) {
            qint32 count = 0;
            cells.ForEachCell(b, s, [&](qint32, qint32, qint32 c) { count = std::max(count, c + 1); });
            stats->Records(b, s).resize(size_t(count));
        }
    // Finds the minimum and maximum of each group. The result goes into the base or the second
    // half of the parent's record, depending on the axis the group runs along.
    ForEachGroupWithParent(AContainer, AMeasureIndex, *stats,
                           [&](const TtvxGroupCell *AFirst, size_t ACount, bool AAlongBase,
                               TtvxCellStatisticsRecord &AParent) {
                               double lo = 0, hi = 0;
                               for (size_t k = 0; k < ACount; ++k) {
                                   const double v = CellValueToFloat(AFirst[k].Value);
                                   // The first value seeds both bounds, so an all-negative group
                                   // does not report 0 as its maximum.
                                   lo = k == 0 ? v : std::min(lo, v);
                                   hi = k == 0 ? v : std::max(hi, v);
                               }
                               (AAlongBase ? AParent.BaseMin : AParent.SecondMin) = lo;
                               (AAlongBase ? AParent.BaseMax : AParent.SecondMax) = hi;
                           });
    // The statistics are stored on the measure, where their serial ties them to the cells they
    // were computed from.
    AContainer->GetMeasure(AMeasureIndex)->SetCellStatistics(std::move(stats));
}

void AddPercentile(const TtvxMeasuresContainer *AContainer, int AMeasureIndex, double APercent)
{
    // Makes sure the records exist first. Without computed cells, stats stays null and nothing
    // happens.
    ComputeCellBounds(AContainer, AMeasureIndex);
    TtvxCellStatistics *stats = CurrentStatistics(AContainer, AMeasureIndex);
    // A percentile that is already present is not added again, so each percent appears once in
    // FPercentiles.
    if (!stats || stats->IndexOfPercentile(APercent) >= 0)
        return;
    stats->AppendPercentile(APercent);
    // The percent becomes a fraction: 25 gives 0.25.
    const double p = APercent / 100.0;
    // These buffers are reused for every group instead of being reallocated each time.
    std::vector<double> values, sorted;
    std::vector<qint32> order, scratch;
    ForEachGroupWithParent(AContainer, AMeasureIndex, *stats,
                           [&](const TtvxGroupCell *AFirst, size_t ACount, bool AAlongBase,
                               TtvxCellStatisticsRecord &AParent) {
                               values.clear();
                               for (size_t k = 0; k < ACount; ++k)
                                   values.push_back(CellValueToFloat(AFirst[k].Value));
                               // SortAscending returns positions, so the values are then gathered
                               // in that order. Under this three-way test a NaN compares equal to
                               // everything.
                               SortAscending(values, order, scratch,
                                             [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; });
                               sorted.clear();
                               for (qint32 k : order)
                                   sorted.push_back(values[size_t(k)]);
                               (AAlongBase ? AParent.BasePercentiles : AParent.SecondPercentiles)
                                   .push_back(PercentileOfSorted(sorted, p));
                           });
}

const TtvxCellStatisticsRecord *GetSecondGroupStatistics(const TtvxMeasuresContainer *AContainer,
                                                         int AMeasureIndex, int ABaseLevel, int ASecondLevel,
                                                         qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel)
{
    const TtvxCellStatistics *stats = CurrentStatistics(AContainer, AMeasureIndex);
    // The grand-total second level (-1) has no group along the second axis, and neither does a
    // level beyond the cells' count. Both give nullptr.
    if (!stats || ASecondLevel < 0 || ASecondLevel >= AContainer->Cells().SecondLevelCount())
        return nullptr;
    const TtvxMeasureCells &cells = AContainer->Cells();
    qint32 parent;
    // The group's record is held by the parent cell (b, s-1, i, parent of j). If that cell cannot
    // be located, the result is nullptr.
    if (!FindMeasureCell(AContainer, AMeasureIndex, ABaseLevel, ASecondLevel - 1, AIndexInBaseLevel,
                         cells.ParentOf(false, ASecondLevel, AIndexInSecondLevel), parent))
        return nullptr;
    return stats->Record(ABaseLevel, ASecondLevel - 1, parent);
}

const TtvxCellStatisticsRecord *GetBaseGroupStatistics(const TtvxMeasuresContainer *AContainer, int AMeasureIndex,
                                                       int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                       qint32 AIndexInSecondLevel)
{
    const TtvxCellStatistics *stats = CurrentStatistics(AContainer, AMeasureIndex);
    // The grand-total base level (-1) and levels beyond the count have no base-axis group.
    if (!stats || ABaseLevel < 0 || ABaseLevel >= AContainer->Cells().BaseLevelCount())
        return nullptr;
    const TtvxMeasureCells &cells = AContainer->Cells();
    qint32 parent;
    // The record is held by the parent cell (b-1, s, parent of i, j).
    if (!FindMeasureCell(AContainer, AMeasureIndex, ABaseLevel - 1, ASecondLevel,
                         cells.ParentOf(true, ABaseLevel, AIndexInBaseLevel), AIndexInSecondLevel, parent))
        return nullptr;
    return stats->Record(ABaseLevel - 1, ASecondLevel, parent);
}
