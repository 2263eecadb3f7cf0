#pragma once

#include "slice/tvxRecordBuffer.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The working arrays of a cell store build. They live only during a build, but stay allocated
// so that the next build (a re-pivot) reuses their memory.
struct TtvxCellBuildScratch {
    // Sums of doubles added up per leaf node during a base level's row count (see ChooseFusedSums).
    static constexpr size_t MaxFusedSums = 4;

    TtvxRecordBuffer<qint32> Identity; // 0, 1, 2, ...: the good records of the grand total row
    // Per second level (+1), the row's nodes ascending, their record counts, and for the level
    // below each node's place in that list.
    std::vector<std::vector<qint32>> Touched, NodeRecords, ParentPos;
    // [second level+1][cell of the level below]: its cell on that level (the base level's pairs).
    std::vector<std::vector<qint32>> UpCell;
    // [2 * leaf node]: the row's records on that leaf during the count, then the leaf's cell;
    // [2 * leaf node + 1]: the leaf cell's cell one second level up. 0 outside the row walk.
    std::vector<qint32> LeafIndex;
    std::vector<qint32> FirstSeen, LevelCell;
    std::vector<quint64> LeafBits; // the leaves a long row touches, one bit per leaf node
    // Rows taken from child rows: per node of the level below, its first child row; per level pair
    // (second level+1), the cell that takes each cell of the child rows; word ranks of LeafBits.
    std::vector<qint32> ChildStart, WordRank, ChildCells;
    std::vector<std::vector<qint32>> TargetOf;
    // Per record of the current base level: its cell one second level up.
    TtvxRecordBuffer<qint32> LeafUpOf;
    // The measures whose sums are fused into the row count, and whether every second level of
    // them comes from the leaf cells (not just the leaves).
    std::vector<int> FusedSums;
    bool FuseAll = false;
    // Whether a column of the current base level's leaf pair reads records one by one; where none
    // does, records reach their cells one level up through their node there: per good record
    // (and per record of the current rows) that node, and per node its cell in the current row.
    bool LeafFed = true;
    // Every column of the current base level that reads records sums doubles: the sort leaves out
    // the good index and the kind of each record.
    bool LeanSort = false;
    TtvxRecordBuffer<qint32> UpOfGood, SortedUp;
    std::vector<qint32> CellOfUpNode;
    const qint32 *RecUp = nullptr;
    // The running count and fused sums of every leaf node, side by side; per fused measure and
    // second level (+1) the sums of one base level's cells in cell order.
    std::vector<double> LeafSums;
    size_t LeafSumsStride = 0;
    bool LeafSumsClean = false; // every entry holds 0 and -0 (each row resets what it touched)
    std::vector<std::vector<std::vector<double>>> PairSums;
    std::vector<qint32> CellOf; // per record of a chunk and second level, its cell
    // Per measure, the measure filter's verdict on every good record; empty without a filter.
    std::vector<std::vector<quint8>> Passes;

    // Base levels added up in tables indexed by node (see FillDenseLevels). Per level pair its
    // place in the tables: its table has Rows x Columns entries from Offset on.
    struct DensePair {
        int BaseLevel = -1, SecondLevel = -1;
        qint32 Rows = 0, Columns = 0;
        size_t Offset = 0;
    };
    std::vector<DensePair> DensePairs;
    std::vector<std::vector<double>> DenseSums; // per measure summed, the sum of every entry
    // The record count of every entry, then per measure counted with values missing, the records
    // without a value.
    std::vector<std::vector<qint32>> DenseCounts;
    // Per second level (+1), the entry of each cell of the pair being compacted; the values of a
    // column gathered in cell order.
    std::vector<std::vector<qint32>> DenseEntries;
    std::vector<double> DenseDoubles;
    std::vector<qint32> DenseIntegers;
};
