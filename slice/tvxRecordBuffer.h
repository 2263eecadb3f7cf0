#pragma once

#include "platform/rtl/UnfilledAllocator.h"

// One entry per record, written whole after every resize (a resize leaves new entries undefined),
// so that a per-record buffer is not filled twice.
template <class T>
using TtvxRecordBuffer = TUnfilledVector<T>;
