#pragma once

#include "slice/tvxRecordBuffer.h"

#include <QtGlobal>

#include <vector>

// The good records of the last base level a build walked, row by row (a row is one base node),
// in good-record order within a row. The build leaves it in place: the record lists behind the
// cells are made from it on the first request. Where the base leaf level was added up in tables
// indexed by node, they are made from every good record's leaves instead (the store's own build
// input read in place, another caller's copied) and the leaf cell of each entry of the leaf
// pair's table.
struct TtvxCellRowOrder {
    std::vector<qint32> RowStart; // per row, its first record; one more entry at the end
    TtvxRecordBuffer<qint32> Key; // per good record, its row
    std::vector<qint32> Cursor;   // the running write position of each row during a sort
    TtvxRecordBuffer<qint32> SortedGood, SortedSecond;
    const qint32 *RecGood = nullptr;   // per record in row order, its good index
    bool RecGoodReady = true;          // false: SortedGood is made on the first detail request
    const qint32 *RecSecond = nullptr; // per record in row order, its second leaf node
    // Per record in row order, its leaf cell (made on the first detail request where the sums
    // were fused).
    TtvxRecordBuffer<qint32> LeafCellOf;
    bool LeafCellOfReady = false;
    bool FromEntries = false;
    const qint32 *BaseLeafOf = nullptr, *SecondLeafOf = nullptr;
    std::vector<qint32> BaseLeafCopy, SecondLeafCopy;
    std::vector<qint32> CellOfEntry; // per entry (base leaf x second leaves + second leaf)
};
