// Ranks of a measure's cells within their sibling groups, computed on first
// use after a build and kept with the measure until its cells change.
#include "slice/tvxCellRanks.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxMeasureCells.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>
#include <memory>

// --- cells and sibling groups ---

bool FindMeasureCell(const TtvxMeasuresContainer *AContainer, int AMeasureIndex, int ABaseLevel, int ASecondLevel,
                     qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, qint32 &ACell)
{
    const TtvxMeasureCells &cells = AContainer->Cells();
    if (cells.FindCellInLevel(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, ACell))
        return true;
    // Not in the list, yet the measure has the cell: a pair that stores every node combination,
    // row by row, where this one holds no record.
    Variant v;
    if (!cells.GetCell(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, AMeasureIndex, v))
        return false;
    ACell = AIndexInBaseLevel * AContainer->SecondContainer()->AxisTreeLevel(ASecondLevel).Count() + AIndexInSecondLevel;
    return true;
}

std::vector<TtvxGroupCell> MeasureCellsOfPair(const TtvxMeasureCells &ACells, int AMeasureIndex, int ABaseLevel,
                                              int ASecondLevel)
{
    std::vector<TtvxGroupCell> out;
    Variant v;
    // A pair storing every combination lists some that this measure does not have.
    ACells.ForEachCell(ABaseLevel, ASecondLevel, [&](qint32 i, qint32 j, qint32 c) {
        if (ACells.GetCell(ABaseLevel, ASecondLevel, i, j, AMeasureIndex, v))
            out.push_back({i, j, c, v});
    });
    return out;
}

void ForEachSiblingGroup(const TtvxMeasureCells &ACells, int ABaseLevel, int ASecondLevel, bool AAlongBase,
                         std::vector<TtvxGroupCell> &APairCells,
                         const std::function<void(const TtvxGroupCell *AFirst, size_t ACount)> &AGroup)
{
    // Level -1 has no parent, so no groups along an axis at its grand total.
    if ((AAlongBase ? ABaseLevel : ASecondLevel) < 0 || APairCells.empty())
        return;
    // Rows come base node by base node, second nodes ascending; along the base axis the
    // walk goes second node by second node, base nodes ascending.
    using TOrder = bool (*)(const TtvxGroupCell &, const TtvxGroupCell &);
    const TOrder order = AAlongBase ? TOrder([](const TtvxGroupCell &a, const TtvxGroupCell &b) {
        return a.Second != b.Second ? a.Second < b.Second : a.Base < b.Base;
    })
                                    : TOrder([](const TtvxGroupCell &a, const TtvxGroupCell &b) {
                                          return a.Base != b.Base ? a.Base < b.Base : a.Second < b.Second;
                                      });
    if (!std::is_sorted(APairCells.begin(), APairCells.end(), order))
        std::sort(APairCells.begin(), APairCells.end(), order);
    auto groupKey = [&](const TtvxGroupCell &c) {
        return AAlongBase ? std::pair(c.Second, ACells.ParentOf(true, ABaseLevel, c.Base))
                          : std::pair(c.Base, ACells.ParentOf(false, ASecondLevel, c.Second));
    };
    size_t start = 0;
    auto key = groupKey(APairCells[0]);
    for (size_t k = 1; k <= APairCells.size(); ++k) {
        if (k < APairCells.size()) {
            const auto next = groupKey(APairCells[k]);
            if (next == key)
                continue;
            key = next;
        }
        AGroup(APairCells.data() + start, k - start);
        start = k;
    }
}

// --- ranks ---

TtvxCellRanks::TtvxCellRanks(int ABaseLevels, int ASecondLevels, quint64 ASerial)
    : FBaseLevels(ABaseLevels), FSecondLevels(ASecondLevels), FSerial(ASerial),
      FBaseRanks(size_t((ABaseLevels + 1) * (ASecondLevels + 1))),
      FSecondRanks(size_t((ABaseLevels + 1) * (ASecondLevels + 1)))
{
}

qint32 TtvxCellRanks::Rank(bool ABaseRanks, int ABaseLevel, int ASecondLevel, qint32 ACell) const
{
    if (ABaseLevel < -1 || ABaseLevel >= FBaseLevels || ASecondLevel < -1 || ASecondLevel >= FSecondLevels
        || ACell < 0)
        return 0;
    const std::vector<qint32> &r = (ABaseRanks ? FBaseRanks : FSecondRanks)[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    return size_t(ACell) < r.size() ? r[size_t(ACell)] : 0;
}

std::vector<qint32> &TtvxCellRanks::Ranks(bool ABaseRanks, int ABaseLevel, int ASecondLevel)
{
    return (ABaseRanks ? FBaseRanks : FSecondRanks)[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

const TtvxMeasureCells *ComputedCellsOf(const TtvxMeasuresContainer *AContainer, int AMeasureIndex)
{
    if (!AContainer || AContainer->IsCleared() || AMeasureIndex < 0 || AMeasureIndex >= AContainer->Count())
        return nullptr;
    const TtvxMeasureCells &cells = AContainer->Cells();
    return cells.Built() && AMeasureIndex < cells.MeasureCount() ? &cells : nullptr;
}

namespace {

// The measure's ranks when they belong to the current cells.
const TtvxCellRanks *CurrentRanks(const TtvxMeasuresContainer *AContainer, int AMeasureIndex)
{
    if (!ComputedCellsOf(AContainer, AMeasureIndex))
        return nullptr;
    const TtvxCellRanks *r = AContainer->GetMeasure(AMeasureIndex)->Ranks();
    return r && r->Serial() == AContainer->Slice()->CellsSerial() ? r : nullptr;
}

} // namespace

void ComputeRanks(const TtvxMeasuresContainer *AContainer, int AMeasureIndex)
{
    const TtvxMeasureCells *computed = ComputedCellsOf(AContainer, AMeasureIndex);
    if (!computed || CurrentRanks(AContainer, AMeasureIndex))
        return;
    const TtvxMeasureCells &cells = *computed;
    const int bLevels = cells.BaseLevelCount(), sLevels = cells.SecondLevelCount();
    auto ranks = std::make_unique<TtvxCellRanks>(bLevels, sLevels, AContainer->Slice()->CellsSerial());
    std::vector<Variant> values;
    std::vector<qint32> order, scratch;
    for (int b = bLevels - 1; b >= -1; --b) {
        for (int s = sLevels - 1; s >= -1; --s) {
            std::vector<TtvxGroupCell> pairCells = MeasureCellsOfPair(cells, AMeasureIndex, b, s);
            qint32 count = 0;
            for (const TtvxGroupCell &c : pairCells)
                count = std::max(count, c.Cell + 1);
            for (const bool alongBase : {false, true}) {
                std::vector<qint32> &target = ranks->Ranks(alongBase, b, s);
                target.assign(size_t(count), 0);
                ForEachSiblingGroup(cells, b, s, alongBase, pairCells, [&](const TtvxGroupCell *AFirst, size_t ACount) {
                    values.clear();
                    for (size_t k = 0; k < ACount; ++k)
                        values.push_back(AFirst[k].Value);
                    SortAscending(values, order, scratch, CompareCellValues);
                    // From the largest down: a new value takes the next rank, an equal one shares it.
                    qint32 rank = 1;
                    for (size_t k = order.size(); k-- > 0;) {
                        if (k + 1 < order.size()
                            && CompareCellValues(values[size_t(order[k])], values[size_t(order[k + 1])]) != 0)
                            ++rank;
                        target[size_t(AFirst[order[k]].Cell)] = rank;
                    }
                });
            }
        }
    }
    AContainer->GetMeasure(AMeasureIndex)->SetRanks(std::move(ranks));
}

qint32 GetCellRanksDirect(const TtvxMeasuresContainer *AContainer, qint16 ABaseLevel, qint16 ASecondLevel,
                          qint32 ACell, qint16 AMeasureIndex, bool AXAxis)
{
    const TtvxCellRanks *r = CurrentRanks(AContainer, AMeasureIndex);
    // By row means along the column axis: the base axis when it is the column axis.
    return r ? r->Rank(AXAxis == AContainer->BaseAxisIsX(), ABaseLevel, ASecondLevel, ACell) : 0;
}

qint32 GetCellRanks(const TtvxMeasuresContainer *AContainer, qint16 ABaseLevel, qint16 ASecondLevel,
                    qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, qint16 AMeasureIndex, bool AXAxis)
{
    if (!CurrentRanks(AContainer, AMeasureIndex))
        return 0;
    qint32 cell;
    if (!FindMeasureCell(AContainer, AMeasureIndex, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel,
                         cell))
        return 0;
    return GetCellRanksDirect(AContainer, ABaseLevel, ASecondLevel, cell, AMeasureIndex, AXAxis);
}
