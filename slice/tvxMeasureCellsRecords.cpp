// The records behind the cells: lists made on the first request from the last walk of the build.

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include <algorithm>

// FBaseOrder from the base leaf walk of the build (the last one, whose row order and leaf cells
// are still at hand), or from the records' leaves where the base leaf level was added up in
// tables: each leaf cell's records in good-record order, cell after cell.
void TtvxMeasureCells::EnsureBaseOrder() const
{
    if (FBaseOrderReady)
        return;
    FBaseOrderReady = true;
    const LevelPair &leaf = FPairs[size_t(PairIndex(FBaseLevels - 1, FSecondLevels - 1))];
    if (FRows.FromEntries) { // the leaf level was added up in a table: each record's entry there
        std::vector<qint32> cursor(leaf.Start.begin(), leaf.Start.end());
        const size_t columns = SecondParents()[size_t(FSecondLevels)].size();
        for (size_t g = 0; g < FBaseOrder.size(); ++g) {
            const size_t entry = size_t(FRows.BaseLeafOf[g]) * columns + size_t(FRows.SecondLeafOf[g]);
            FBaseOrder[size_t(cursor[size_t(FRows.CellOfEntry[entry])]++)] = FAbsOfGood[g];
        }
        return;
    }
    if (!FRows.LeafCellOfReady) { // each record's leaf cell: its second leaf among its row's cells
        FRows.LeafCellOfReady = true;
        for (size_t i = 0; i + 1 < FRows.RowStart.size(); ++i) {
            const auto first = leaf.Second.begin() + leaf.RowStart[i], last = leaf.Second.begin() + leaf.RowStart[i + 1];
            for (qint32 k = FRows.RowStart[i]; k < FRows.RowStart[i + 1]; ++k)
                FRows.LeafCellOf[size_t(k)] = qint32(std::lower_bound(first, last, FRows.RecSecond[k]) - leaf.Second.begin());
        }
    }
    EnsureRecGood();
    std::vector<qint32> cursor(leaf.Start.begin(), leaf.Start.end());
    for (size_t k = 0; k < FBaseOrder.size(); ++k)
        FBaseOrder[size_t(cursor[size_t(FRows.LeafCellOf[k])]++)] = FAbsOfGood[size_t(FRows.RecGood[k])];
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
    auto run = [&](const TtvxRecordBuffer<qint32> &AOrder, const LevelPair &APair, qint32 ACell) {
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
            tvxcells::LeafAncestors(SecondParents(), FSecondAnc);
            FSecondAncReady = true;
        }
        const auto [lo, hi] = tvxcells::LeafRange(FSecondAnc[size_t(ASecondLevel + 1)], AIndexInSecondLevel);
        const auto first = pair.Second.begin() + pair.RowStart[size_t(AIndexInBaseLevel)];
        const auto last = pair.Second.begin() + pair.RowStart[size_t(AIndexInBaseLevel) + 1];
        for (auto it = std::lower_bound(first, last, lo); it != last && *it < hi; ++it)
            run(FSecondOrder, pair, qint32(it - pair.Second.begin()));
    } else {
        const LevelPair &pair = *Pair(bLeaf, ASecondLevel);
        const auto [lo, hi] = tvxcells::LeafRange(FBaseAnc[size_t(ABaseLevel + 1)], AIndexInBaseLevel);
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
    const std::vector<qint32> &records = TotalCellRecords(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel);
    return size_t(ARecIndex) < records.size() ? records[size_t(ARecIndex)] : -1;
}

// A total cell's records lie apart, under several leaf cells: one walk gathers them all for the
// reads of the same cell that follow.
const std::vector<qint32> &TtvxMeasureCells::TotalCellRecords(int ABaseLevel, int ASecondLevel,
                                                              qint32 AIndexInBaseLevel,
                                                              qint32 AIndexInSecondLevel) const
{
    DetailRecordsOfCell &last = FLastDetailCell;
    if (last.Valid && last.BaseLevel == ABaseLevel && last.SecondLevel == ASecondLevel &&
        last.IndexInBaseLevel == AIndexInBaseLevel && last.IndexInSecondLevel == AIndexInSecondLevel)
        return last.Records;
    last.Valid = false;
    last.Records.clear();
    ForEachDetailRecord(ABaseLevel, ASecondLevel, AIndexInBaseLevel, AIndexInSecondLevel,
                        [&](int ARecord) { last.Records.push_back(qint32(ARecord)); });
    last.BaseLevel = ABaseLevel;
    last.SecondLevel = ASecondLevel;
    last.IndexInBaseLevel = AIndexInBaseLevel;
    last.IndexInSecondLevel = AIndexInSecondLevel;
    last.Valid = true;
    return last.Records;
}
