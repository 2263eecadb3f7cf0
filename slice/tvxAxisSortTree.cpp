/*
 * Orders the children of each axis node and keeps the axis's list of visible entries together with
 * a lookup from a cell back to its entry position. The sort tree holds one permutation per level:
 * BuildSortTree resets every level to axis order, and SortAxisNodes, when sorting by value, writes
 * each level's permutation and sorts every parent's child range by the cells found at a position
 * on the other axis. TtvxVisibleAxisNodes keeps three parallel lists (cell, measure, additional
 * total), filled by Add and AddRun and trimmed by Delete. BuildVisibleIndex marks the reverse
 * table stale, and GetVisibleIndex rewrites it on demand.
 */
#include "slice/tvxAxisSortTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxList.h"

// --- sort tree ---

void TtvxAxisSortTree::BuildSortTree()
{
    // Levels beyond the axis's count keep their storage for a later, deeper axis.
    const size_t levels = size_t(std::max<int>(FAxisContainer->LevelCount(), 0));
    if (FStore.size() < levels)
        FStore.resize(levels);
    // Every level in axis order: no permutation is written until a sort needs one.
    FPermuted.assign(std::max(levels, FStore.size()), 0);
    // FPermuted spans every stored level, not only this axis's, so a deeper axis that later reuses
    // the storage finds no level marked as sorted.
    FLevels = levels;
    FBuiltEmpty = levels == 0;
}

int TtvxAxisSortTree::CompareByValue(int ALevel, qint32 A, qint32 B, int AOtherLevel, int AOtherIndex, int AMeasure,
                                     int AAdditionalTotal) const
{
    const TtvxSlice *slice = FAxisContainer->Slice();
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    // Cell lookups take the base axis's level and index first; sortedIsBase tells whether this
    // axis is the base one and so fixes the argument order in each lookup below.
    const bool sortedIsBase = mc->BaseAxisIsX() == (FAxisContainer->Region() == rf_CapXAx);
    const TtvxMeasureCells &cells = mc->Cells();
    // A selected additional total of the other axis sorts by that total's cells.
    auto cell = [&](qint32 node, Variant &v) {
        if (AAdditionalTotal >= 0)
            return sortedIsBase ? cells.GetSecondAdditionalTotalCell(ALevel, AOtherLevel, node, AOtherIndex, AMeasure,
                                                                     AAdditionalTotal, v)
                                : cells.GetBaseAdditionalTotalCell(AOtherLevel, ALevel, AOtherIndex, node, AMeasure,
                                                                   AAdditionalTotal, v);
        return sortedIsBase ? mc->GetCell(ALevel, AOtherLevel, AMeasure, AOtherIndex, node, v)
                            : mc->GetCell(AOtherLevel, ALevel, AMeasure, node, AOtherIndex, v);
    };
    Variant va, vb;
    const bool ha = cell(A, va);
    const bool hb = cell(B, vb);
    return CompareSortValues(ha, va, hb, vb, A, B);
}

int CompareSortValues(bool AHasA, const Variant &AValueA, bool AHasB, const Variant &AValueB, qint32 A, qint32 B)
{
    int r = 0;
    // A node without a stored cell sorts before one with a cell: AHasA false and AHasB true give
    // -1.
    if (AHasA != AHasB)
        r = AHasA ? 1 : -1;
    else if (AHasA)
        r = VarCompareTotal(AValueA, AValueB); // never raises, whatever the two values hold
    // Only the sign is kept, and equal values fall back to the node indices, so two distinct nodes
    // never compare equal. Example: equal values for nodes A=7 and B=2 give 1, which places node 2
    // first.
    if (r != 0)
        return r < 0 ? -1 : 1;
    return A < B ? -1 : A > B ? 1 : 0;
}

void TtvxAxisSortTree::SortAxisNodes()
{
    const TtvxSlice *slice = FAxisContainer->Slice();
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    const TtvxAxisContainer *other = FAxisContainer->OtherAxis();
    const TtvxTypeSortAxis type = FAxisContainer->DefaultTypeSort();
    // Sorting by value needs at least one measure in a container that is not cleared; any other
    // sort type keeps axis order.
    bool byValue = (type == md_tsa_ByTotalValue || type == md_tsa_BySelected) && mc->Count() > 0 && !mc->IsCleared();
    const int m = std::max<int>(other->SelectedMeasureIndex(), 0);
    int otherLevel = -1, otherIndex = 0, otherAT = -1;
    if (byValue && type == md_tsa_BySelected) {
        const int lv = other->SelectedLevelIndex();
        // The other axis's selection must name a level from -1 (its grand total) up, a saved
        // measure, an additional total of that level or none (-1), and a node index inside the
        // level; otherwise axis order is kept.
        byValue = lv < other->LevelCount() && lv >= -1 && other->SelectedMeasureIndex() < mc->SaveCountMeasures() &&
                  other->SelectedAdditionalTotalIndex() < other->GetCountAdditionalTotalFunctionsInLevel(lv) &&
                  other->HasAxisTree() && other->SelectedIndexInLevel() >= 0 &&
                  other->SelectedIndexInLevel() < other->AxisTreeLevel(lv).Count();
        otherLevel = lv;
        otherIndex = other->SelectedIndexInLevel();
        otherAT = other->SelectedAdditionalTotalIndex();
    } else if (byValue) {
        // Sorting by total value reads the other axis's grand total: level -1, index 0 and no
        // additional total.
        byValue = other->SelectedMeasureIndex() < mc->SaveCountMeasures();
    }
    if (!byValue) {
        // Each parent's children sorted by index: every level in axis order again.
        std::fill(FPermuted.begin(), FPermuted.end(), 0);
        return;
    }
    TtvxSortWorkStack ws;
    for (int l = -1; l < FAxisContainer->LevelCount() - 1; ++l) {
        const TtvxAxisTreeLevel &al = FAxisContainer->AxisTreeLevel(l);
        auto &order = FStore[size_t(l + 1)];
        // A level's permutation starts as identity on its first sort and is reordered in place
        // afterwards; because the comparison is a total order, the result does not depend on the
        // order held before.
        if (!FPermuted[size_t(l + 1)]) {
            const size_t n = size_t(FAxisContainer->AxisTreeLevel(l + 1).Count());
            ReserveBulk(order, n);
            order.resize(n);
            for (size_t i = 0; i < n; ++i)
                order[i] = qint32(i);
            FPermuted[size_t(l + 1)] = 1;
        }
        // Each node of level l owns the child range [IndFirst, IndLast] of level l+1, so each
        // range is sorted on its own and children never move between parents; nodes with fewer
        // than two children are skipped.
        for (const TtvxAxisTreeNode &node : al.Nodes) {
            if (node.IndFirst < 0 || node.IndLast - node.IndFirst < 1)
                continue;
            if (byValue)
                SortIndexArray(order.data(), node.IndFirst, node.IndLast, ws, [&](qint32 a, qint32 b) {
                    return CompareByValue(l + 1, a, b, otherLevel, otherIndex, m, otherAT);
                });
            else
                SortIndexArray(order.data(), node.IndFirst, node.IndLast, ws,
                               [](qint32 a, qint32 b) { return a < b ? -1 : a > b ? 1 : 0; });
        }
    }
}

// --- visible cells ---

bool TtvxVisibleAxisNodes::MeasuresHere() const
{
    return FAxisContainer->MeasuresLevel() >= 0;
}

void TtvxVisibleAxisNodes::Clear()
{
    // The lists keep their storage: the next fill of an axis of the same size touches no fresh memory.
    FIndexes.clear();
    FMeasureIndexes.clear();
    FAdditionalTotalsIndexes.clear();
    FVisIndexes.clear();
    FSlotBase.clear();
    FVisCells = 0;
    FIndexPending = false;
    FCount = FCapacity = 0;
    // Cached for AddRun, which stores measure 0 for every entry when the measures are not on this
    // axis.
    FMeasuresHere = MeasuresHere();
}

void TtvxVisibleAxisNodes::AddRun(const qint32 *ACells, int ACount, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex)
{
    if (ACount <= 0)
        return;
    // The capacity as ACount single additions leave it.
    if (FCount + ACount > FCapacity)
        FCapacity += (FCount + ACount - FCapacity + 999) / 1000 * 1000;
    FIndexes.insert(FIndexes.end(), ACells, ACells + ACount);
    FMeasureIndexes.insert(FMeasureIndexes.end(), size_t(ACount), FMeasuresHere ? AMeasureIndex : qint16(0));
    FAdditionalTotalsIndexes.insert(FAdditionalTotalsIndexes.end(), size_t(ACount), AAdditionalTotalIndex);
    FCount += ACount;
}

void TtvxVisibleAxisNodes::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCount)
        TtvxList::Error(QStringLiteral("List index out of bounds (%d)"), AIndex);
    // Each entry is erased from all three lists together, so position i keeps describing one
    // entry; the reverse table follows only after BuildVisibleIndex, which UpdateVisibleCells
    // calls once the fill and its deletions are done.
    FIndexes.erase(FIndexes.begin() + AIndex);
    FMeasureIndexes.erase(FMeasureIndexes.begin() + AIndex);
    FAdditionalTotalsIndexes.erase(FAdditionalTotalsIndexes.begin() + AIndex);
    --FCount;
}

// One flat table: the slots of a cell lie at its level's base plus its index in the level times
// the level's slot count (every cell of a level has the same variants).
void TtvxVisibleAxisNodes::BuildVisibleIndex()
{
    // Only marks the table stale; GetVisibleIndex writes it at its next call, so a fill that is
    // never looked up costs no table.
    FIndexPending = true;
}

void TtvxVisibleAxisNodes::WriteVisibleIndex() const
{
    FIndexPending = false;
    const int cells = FAxisContainer->CellsCount();
    const int M = FAxisContainer->Slice()->MeasuresContainer()->Count();
    const bool withM = MeasuresHere() && M >= 2;
    const int levels = FAxisContainer->LevelCount();
    const int last = levels - 1;
    FSlotBase.assign(size_t(levels + 1), 0);
    FSlotCount.assign(size_t(levels + 1), 1);
    FSlotT.assign(size_t(levels + 1), 0);
    size_t total = 0;
    for (int l = -1; l < levels; ++l) {
        const int T = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(l);
        // Measure slots exist only with two or more measures on the axis, as MeasureIndex reports.
        // The last level keeps one slot per measure; every other level keeps T+1 per measure, slot
        // 0 for the node's own entry and 1..T for its additional totals. Example: T=2 with 3
        // measures gives 9 slots, and measure 1 with additional total 0 lands in slot 3*1+0+1 = 4.
        const int size = l == last ? (withM ? M : 1) : (T + 1) * (withM ? M : 1);
        FSlotBase[size_t(l + 1)] = total;
        FSlotCount[size_t(l + 1)] = std::max(size, 1);
        FSlotT[size_t(l + 1)] = T;
        const qint32 nodes = cells > 0 && FAxisContainer->HasAxisTree() ? FAxisContainer->AxisTreeLevel(l).Count() : 0;
        total += size_t(FSlotCount[size_t(l + 1)]) * size_t(nodes);
    }
    FVisCells = cells;
    ReserveBulk(FVisIndexes, total);
    FVisIndexes.assign(total, -1);
    // Plain pointers: the stores below then do not make the compiler reload the lists.
    const qint16 *levelOf = FAxisContainer->LevelOfCells();
    const qint32 *indexInLevel = FAxisContainer->IndexInLevelOfCells();
    const qint32 *cellOf = FIndexes.data();
    const qint16 *measureOf = FMeasureIndexes.data();
    const qint16 *totalOf = FAdditionalTotalsIndexes.data();
    const size_t *slotBase = FSlotBase.data();
    const int *slotCount = FSlotCount.data(), *slotT = FSlotT.data();
    qint32 *visIndexes = FVisIndexes.data();
    for (int i = 0; i < FCount; ++i) {
        const qint32 c = cellOf[i];
        if (c < 0 || c >= cells)
            continue;
        const int level = levelOf[c];
        const int T = slotT[level + 1];
        const int m = withM ? std::max<int>(measureOf[i], 0) : 0;
        const int t = totalOf[i];
        const int slot = level == last ? m : (T + 1) * m + t + 1;
        // A slot beyond the level's count, such as an additional total index past T, is skipped;
        // when two entries share a slot, the later position stays.
        if (slot >= 0 && slot < slotCount[level + 1])
            visIndexes[slotBase[level + 1] + size_t(indexInLevel[c]) * size_t(slotCount[level + 1]) + size_t(slot)] = i;
    }
}

qint32 TtvxVisibleAxisNodes::Index(int AVisIndex) const
{
    return AVisIndex >= 0 && AVisIndex < FCount ? FIndexes[size_t(AVisIndex)] : -1;
}

qint16 TtvxVisibleAxisNodes::MeasureIndex(int AVisIndex) const
{
    if (AVisIndex < 0 || AVisIndex >= FCount)
        return -1;
    if (!MeasuresHere() || FAxisContainer->Slice()->MeasuresContainer()->Count() < 2)
        return 0;
    return FMeasureIndexes[size_t(AVisIndex)];
}

qint16 TtvxVisibleAxisNodes::AdditionalTotalIndex(int AVisIndex) const
{
    return AVisIndex >= 0 && AVisIndex < FCount ? FAdditionalTotalsIndexes[size_t(AVisIndex)] : -1;
}

qint16 TtvxVisibleAxisNodes::LevelOf(int AVisIndex) const
{
    return FAxisContainer->LevelOfCell(FIndexes[size_t(AVisIndex)]);
}

int TtvxVisibleAxisNodes::GetVisibleIndex(qint32 AAbsIndex, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex) const
{
    if (FIndexPending)
        WriteVisibleIndex();
    if (AAbsIndex < 0 || AAbsIndex >= FVisCells)
        return -1;
    const int level = FAxisContainer->LevelOfCell(AAbsIndex);
    if (level + 1 < 0 || size_t(level + 1) >= FSlotBase.size())
        return -1;
    const int T = FSlotT[size_t(level + 1)];
    const int m = std::max<int>(AMeasureIndex, 0);
    // Uses the same slot formula as WriteVisibleIndex, with a negative measure read as 0; without
    // measure slots, any measure above 0 falls past the level's count and returns -1.
    const int slot = level == FAxisContainer->LevelCount() - 1 ? m : (T + 1) * m + AAdditionalTotalIndex + 1;
    if (slot < 0 || slot >= FSlotCount[size_t(level + 1)])
        return -1;
    const size_t at = FSlotBase[size_t(level + 1)] +
                      size_t(FAxisContainer->IndexInLevelOfCell(AAbsIndex)) * size_t(FSlotCount[size_t(level + 1)]) +
                      size_t(slot);
    return at < FVisIndexes.size() ? FVisIndexes[at] : -1;
}
