#pragma once

#include "platform/rtl/UnfilledAllocator.h"

#include <QtGlobal>

#include <atomic>

// One entry per record, written whole after every resize (a resize leaves new entries undefined),
// so that a per-record buffer is not filled twice.
template <class T>
using TtvxRecordBuffer = TUnfilledVector<T>;

// The fewest records a thread takes in a parallel pass of the slice over the records: fewer stay
// on one thread, where starting threads (and waiting for them on a busy machine) costs more than
// the pass. Tests lower it so that small data takes the parallel ways too.
inline std::atomic<qint64> gtvxRecordBlock{qint64(1) << 19};

inline qint64 RecordBlockRecords() { return gtvxRecordBlock.load(std::memory_order_relaxed); }
