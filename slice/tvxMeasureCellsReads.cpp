// Reading the cells, and the writes of the computation's scripts.

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include <algorithm>

// Resolves the storage for one pair of levels. Both levels accept -1 as well as 0..count-1, which
// is why PairIndex must map -1 to a valid slot. It returns null before the cells are built, on any
// out-of-range level, or when no pairs exist, so every reader below can treat null as "no data".
const TtvxMeasureCells::LevelPair *TtvxMeasureCells::Pair(int ABaseLevel, int ASecondLevel) const
{
    if (!FBuilt || ABaseLevel < -1 || ABaseLevel >= FBaseLevels || ASecondLevel < -1 || ASecondLevel >= FSecondLevels
        || FPairs.empty())
        return nullptr;
    return &FPairs[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

// Rows are laid out with offsets: the cells of base node i lie in [RowStart[i], RowStart[i+1]), so
// RowStart has one more entry than there are base nodes. In the dense layout each second index has
// its own slot and Count 0 marks an empty slot. In the sparse layout Second holds the row's sorted
// second indexes. For example, with RowStart {0,2,5} and Second {1,4,0,2,7}, base 1 / second 2
// searches cells 2..4 and finds cell 3.
bool TtvxMeasureCells::FindCellInLevel(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                       qint32 AIndexInSecondLevel, qint32 &ACell) const
{
    // Set before any check, so a caller that ignores the false result still sees -1.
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
    // Binary search needs the Second entries of each row in ascending order.
    const auto it = std::lower_bound(first, last, AIndexInSecondLevel);
    if (it == last || *it != AIndexInSecondLevel)
        return false;
    ACell = qint32(it - pair->Second.begin());
    return true;
}

// Picks the cell index used by the measure's columns. Measures without CreateAll on this pair
// share the pair's own layout. With CreateAll, the second index is used directly as an offset into
// the row, and Count is never consulted, so empty combinations still get a cell.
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

// Returns af_None for a bad measure or level pair, so callers cannot tell that case apart from a
// pair that has no function.
TtvxAgrFunc TtvxMeasureCells::AgrFuncAt(int AMeasure, int ABaseLevel, int ASecondLevel) const
{
    if (!Pair(ABaseLevel, ASecondLevel) || AMeasure < 0 || AMeasure >= FMeasureCount)
        return af_None;
    return FMeasures[size_t(AMeasure)]->Func[size_t(PairIndex(ABaseLevel, ASecondLevel))];
}

bool TtvxMeasureCells::GetCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel,
                               int AMeasure, Variant &AValue) const
{
    // Cleared first, so a false result always leaves AValue empty.
    AValue.Clear();
    qint32 cell;
    if (!MeasureCell(AMeasure, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return false;
    AValue = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))].Value(size_t(cell));
    return true;
}

// Calls AProc once per stored cell of one base row, passing the second index and the value. Under
// CreateAll or the dense layout the second index is the offset within the row. Otherwise it is
// read from Second. Empty dense slots are skipped only when the measure does not store every
// combination.
void TtvxMeasureCells::ForEachCellOfRow(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel, int AMeasure,
                                        const std::function<void(qint32, const Variant &)> &AProc) const
{
    const LevelPair *pair = Pair(ABaseLevel, ASecondLevel);
    if (!pair || AMeasure < 0 || AMeasure >= FMeasureCount || AIndexInBaseLevel < 0
        || AIndexInBaseLevel + 1 >= qint32(pair->RowStart.size()))
        return;
    const size_t p = size_t(PairIndex(ABaseLevel, ASecondLevel));
    const TtvxAggregateColumn &cells = FMeasures[size_t(AMeasure)]->Cells[p];
    // As MeasureCell and FindCellInLevel place a cell: row-major where every combination is
    // stored, else by the row's list of second nodes.
    const bool all = FMeasures[size_t(AMeasure)]->CreateAll[p];
    const qint32 rowStart = pair->RowStart[size_t(AIndexInBaseLevel)];
    const qint32 rowEnd = pair->RowStart[size_t(AIndexInBaseLevel) + 1];
    for (qint32 c = rowStart; c < rowEnd; ++c) {
        if (!all && pair->Dense && pair->Count[size_t(c)] == 0)
            continue;
        AProc(all || pair->Dense ? c - rowStart : pair->Second[size_t(c)], cells.Value(size_t(c)));
    }
}

// Each measure keeps, per level pair, a list of extra total columns for the base axis and another
// for the second axis. These columns are indexed by the same cell numbers as Cells. Returns null
// for an unknown pair, measure or total number.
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

bool TtvxMeasureCells::AdditionalTotalCell(bool ABaseAxis, int ABaseLevel, int ASecondLevel,
                                           qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, int AMeasure,
                                           int AAdditionalTotal, Variant &AValue) const
{
    AValue.Clear();
    const TtvxAggregateColumn *column =
        AdditionalColumn(ABaseAxis, ABaseLevel, ASecondLevel, AMeasure, AAdditionalTotal);
    qint32 cell;
    // The cell index comes from MeasureCell, so additional totals follow the measure's layout,
    // including CreateAll.
    if (!column || !MeasureCell(AMeasure, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, cell))
        return false;
    AValue = column->Value(size_t(cell));
    return true;
}

bool TtvxMeasureCells::GetBaseAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                  qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                                  Variant &AValue) const
{
    return AdditionalTotalCell(true, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, AMeasure,
                               AAdditionalTotal, AValue);
}

bool TtvxMeasureCells::GetSecondAdditionalTotalCell(int ABaseLevel, int ASecondLevel, qint32 AIndexInBaseLevel,
                                                    qint32 AIndexInSecondLevel, int AMeasure, int AAdditionalTotal,
                                                    Variant &AValue) const
{
    return AdditionalTotalCell(false, ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel, AMeasure,
                               AAdditionalTotal, AValue);
}

// FBaseAdditional is indexed by level + 1, so level -1 uses slot 0 and level 2 uses slot 3. Any
// out-of-range level or total returns af_None.
TtvxAgrFunc TtvxMeasureCells::BaseAdditionalTotalFunction(int ABaseLevel, int AAdditionalTotal) const
{
    if (ABaseLevel < -1 || size_t(ABaseLevel + 1) >= FBaseAdditional.size() || AAdditionalTotal < 0
        || size_t(AAdditionalTotal) >= FBaseAdditional[size_t(ABaseLevel + 1)].size())
        return af_None;
    return FBaseAdditional[size_t(ABaseLevel + 1)][size_t(AAdditionalTotal)];
}

// Same shifted indexing as the base axis, applied to FSecondAdditional.
TtvxAgrFunc TtvxMeasureCells::SecondAdditionalTotalFunction(int ASecondLevel, int AAdditionalTotal) const
{
    if (ASecondLevel < -1 || size_t(ASecondLevel + 1) >= FSecondAdditional.size() || AAdditionalTotal < 0
        || size_t(AAdditionalTotal) >= FSecondAdditional[size_t(ASecondLevel + 1)].size())
        return af_None;
    return FSecondAdditional[size_t(ASecondLevel + 1)][size_t(AAdditionalTotal)];
}

// There are no bounds checks here. ALevel must be in -1..count-1 for its axis, and ANode must be a
// node of that level, because the parent tables are also indexed by level + 1.
qint32 TtvxMeasureCells::ParentNode(bool ABaseAxis, int ALevel, qint32 ANode) const
{
    const auto &parents = ABaseAxis ? BaseParents() : SecondParents();
    return parents[size_t(ALevel + 1)][size_t(ANode)];
}

// Visits every stored cell of the pair in row order, passing the base index, the Second entry and
// the flat cell index. AProc receives the cell index in the pair's own layout, not one adjusted
// for a measure's CreateAll.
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

// Works on flat cell indexes, such as those passed out by ForEachCell. An index outside the column
// gives an empty Variant instead of failing.
Variant TtvxMeasureCells::CellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell) const
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount || !Pair(ABaseLevel, ASecondLevel))
        return {};
    const TtvxAggregateColumn &c = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    return ACell >= 0 && size_t(ACell) < c.Size() ? c.Value(size_t(ACell)) : Variant();
}

// Writes one value of a measure's main column by flat index. A bad measure, pair or cell index is
// ignored without any signal.
void TtvxMeasureCells::SetCellValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ACell,
                                      const Variant &AValue)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount || !Pair(ABaseLevel, ASecondLevel))
        return;
    TtvxAggregateColumn &c = FMeasures[size_t(AMeasure)]->Cells[size_t(PairIndex(ABaseLevel, ASecondLevel))];
    if (ACell >= 0 && size_t(ACell) < c.Size())
        c.SetValue(size_t(ACell), AValue);
}

// Writes into an additional total column chosen by axis and total number. A bad measure, pair,
// total number or cell index is skipped silently, as in SetCellValueAt.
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
