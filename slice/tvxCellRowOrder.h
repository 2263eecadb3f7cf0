#pragma once

#include "slice/tvxRecordBuffer.h"

#include <QtGlobal>

#include <vector>

// The good records of the last base level a build walked, row by row (a row is one base node),
// in good-record order within a row. The build leaves it in place: the record lists behind the
// cells are made from it on the first request.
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
};
