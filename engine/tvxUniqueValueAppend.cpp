// The values an append brings: made as they come, placed in value order together.
#include "engine/tvxUniqueValue.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"

#include <algorithm>

namespace {

// AList with AEntries (in value order) put in before the old entries at
// APositions; ANewToOld, when given, gets the old position of each merged
// one (-1 for a new one).
std::vector<PtvxCommonUV> mergedAt(const std::vector<PtvxCommonUV> &AList, const std::vector<PtvxCommonUV> &AEntries,
                                   const std::vector<int> &APositions, std::vector<int> *ANewToOld)
{
    std::vector<PtvxCommonUV> merged;
    tvxReserveLarge(merged, AList.size() + AEntries.size());
    if (ANewToOld)
        tvxReserveLarge(*ANewToOld, AList.size() + AEntries.size());
    size_t j = 0;
    for (size_t i = 0; i <= AList.size(); ++i) {
        for (; j < AEntries.size() && size_t(APositions[j]) == i; ++j) {
            merged.push_back(AEntries[j]);
            if (ANewToOld)
                ANewToOld->push_back(-1);
        }
        if (i < AList.size()) {
            merged.push_back(AList[i]);
            if (ANewToOld)
                ANewToOld->push_back(int(i));
        }
    }
    return merged;
}

// Sets the Index of the entries from AFrom on to their positions. The
// entries lie in the order they were made, not in this one: each is asked
// for well before it is written, so that the waits overlap.
void renumberFrom(const std::vector<PtvxCommonUV> &AList, size_t AFrom)
{
    constexpr size_t kAhead = 16;
    for (size_t p = AFrom; p < AList.size(); ++p) {
        if (p + kAhead < AList.size())
            __builtin_prefetch(AList[p + kAhead], 1);
        AList[p]->Index = qint32(p);
    }
}

} // namespace

PtvxCommonUV TtvxBaseUniqueValues::NewAppendedEntry(const TtvxValueBuffer *AValue, quint64 AKey)
{
    quint32 id;
    PtvxCommonUV uv = NewEntry(AValue, id);
    if (AValue) {
        HashInsert(id, AKey);
    } else {
        FNullValue = uv;
        FNullId = id;
        FHasNull = true;
    }
    FAppended.push_back(uv);
    FSplitManager->AttributesManager()->NewValueAttributes(uv, FAppendedAttributes);
    return uv;
}

qint64 TtvxBaseUniqueValues::PositionFrom(const std::vector<PtvxCommonUV> &AList, qint64 AFrom,
                                          const void *AValue) const
{
    const qint64 count = qint64(AList.size());
    auto below = [&](qint64 AAt) { return FTypeProcessor->CompareForInsert(AList[size_t(AAt)], AValue) < 0; };
    qint64 lo = AFrom, hi = count;
    for (qint64 step = 1; lo + step - 1 < count; step *= 2) {
        if (!below(lo + step - 1)) {
            hi = lo + step - 1;
            break;
        }
        lo += step;
    }
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (below(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

PtvxCommonUV TtvxBaseUniqueValues::FindInOrder(const void *AValue)
{
    const std::vector<PtvxCommonUV> &L = FIndexList.empty() ? FList : FIndexList;
    const qint64 first = !L.empty() && FNullValue && L[0] == FNullValue ? 1 : 0;
    qint64 from = std::max(FSearchFrom, first);
    // A value below the one before (values out of order) is searched from the start.
    if (from > first && FTypeProcessor->CompareForInsert(L[size_t(from - 1)], AValue) >= 0)
        from = first;
    FSearchFrom = PositionFrom(L, from, AValue);
    if (FSearchFrom < qint64(L.size()) && FTypeProcessor->CompareForInsert(L[size_t(FSearchFrom)], AValue) == 0)
        return L[size_t(FSearchFrom)];
    return nullptr;
}

std::vector<int> TtvxBaseUniqueValues::PositionsAmong(const std::vector<PtvxCommonUV> &AList,
                                                      const std::vector<PtvxCommonUV> &AEntries) const
{
    // Each is searched from where the one before went.
    std::vector<int> positions;
    positions.reserve(AEntries.size());
    qint64 from = !AList.empty() && FNullValue && AList[0] == FNullValue ? 1 : 0;
    for (PtvxCommonUV e : AEntries) {
        if (e == FNullValue) { // a new null, first of all
            positions.push_back(0);
            continue;
        }
        from = PositionFrom(AList, from, FTypeProcessor->ValueOf(e));
        positions.push_back(int(from));
    }
    return positions;
}

void TtvxBaseUniqueValues::PlaceAppended()
{
    if (FAppended.empty())
        return;
    std::vector<PtvxCommonUV> appended, attributes;
    appended.swap(FAppended);
    attributes.swap(FAppendedAttributes);
    std::vector<int> order;
    ValueOrderOf(appended, order);
    std::vector<PtvxCommonUV> sorted;
    tvxReserveLarge(sorted, appended.size());
    for (const int i : order)
        sorted.push_back(appended[size_t(i)]);
    const int oldCount = Count();
    std::vector<int> newToOld;
    if (FIndexList.empty()) {
        const std::vector<int> positions = PositionsAmong(FList, sorted);
        FList = mergedAt(FList, sorted, positions, &newToOld);
        renumberFrom(FList, size_t(positions.front()));
    } else {
        // The list keeps another order: the new entries go to its end, in the
        // order they came, and into the value-order index at their places.
        FIndexList = mergedAt(FIndexList, sorted, PositionsAmong(FIndexList, sorted), nullptr);
        tvxReserveLarge(newToOld, size_t(oldCount) + appended.size());
        for (int i = 0; i < oldCount; ++i)
            newToOld.push_back(i);
        for (PtvxCommonUV e : appended) {
            e->Index = Count();
            FList.push_back(e);
            newToOld.push_back(-1);
        }
    }
    FCapacity = std::max(FCapacity, Count());
    FAddedUValues = true;
    // The companions in the order a single insert tells them.
    if (FGroupManager)
        FGroupManager->Reorder(newToOld);
    FSplitManager->ValuesInserted(newToOld, oldCount, appended, attributes);
    if (FCustomCaptionManager)
        FCustomCaptionManager->Reorder(newToOld);
}
