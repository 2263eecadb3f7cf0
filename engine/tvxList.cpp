/*
 * Implements a pointer list that grows capacity in steps and throws EListError on bad indexes, and
 * an order list that keeps two maps beside it: FIndex from sorted position to base index and
 * FOrder back, inverse to each other whenever nothing waits. Add, Insert, Delete, Put and Move
 * change the list and patch both maps; with AutoSort an item is placed by binary search, or, when
 * appended, left waiting until FlushPending merges it. Every reader of the maps flushes first, and
 * ReIndex rebuilds the whole order with an iterative quicksort.
 */
#include "engine/tvxList.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace {
const char *const SListIndexError = "List index out of bounds (%d)";
const char *const SNonSortedList = "Operation not allowed with nonsorted list";
} // namespace

int CompareIntegers(int A, int B)
{
    return A == B ? 0 : (A < B ? -1 : 1);
}

// --- TtvxList ---

TtvxList::TtvxList() = default;

TtvxList::TtvxList(int AAddBy) : TtvxList()
{
    // Zero or a negative step keeps the default growth rule.
    if (AAddBy > 0)
        fAddBy = AAddBy;
}

void TtvxList::Error(const QString &Msg, int Data)
{
    QString text = Msg;
    // Every %d in the message becomes Data.
    text.replace(QLatin1String("%d"), QString::number(Data));
    throw EListError(text);
}

void TtvxList::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index > Limit)
        Error(QString::fromLatin1(SListIndexError), Index);
}

void *TtvxList::Get(int Index) const
{
    CheckIndex(Index, FCount - 1);
    return FList[Index];
}

void TtvxList::Put(int Index, void *Item)
{
    CheckIndex(Index, FCount - 1);
    FList[Index] = Item;
}

// Capacity never drops below the count; FList's size always equals the capacity, and zero releases
// its storage.
void TtvxList::SetCapacity(int Value)
{
    if (Value < FCount)
        Value = FCount;
    if (Value == FCapacity)
        return;
    FList.resize(size_t(Value), nullptr);
    if (Value == 0)
        std::vector<void *>().swap(FList);
    FCapacity = Value;
}

void TtvxList::Grow()
{
    // Capacity 100 grows by 25 to 125; 20 grows by 16 to 36; 4 grows by 4 to 8.
    int delta;
    if (fAddBy != 0)
        delta = fAddBy;
    else if (FCapacity > 64)
        delta = FCapacity / 4;
    else if (FCapacity > 8)
        delta = 16;
    else
        delta = 4;
    SetCapacity(FCapacity + delta);
}

void TtvxList::Clear()
{
    FCount = 0;
    SetCapacity(0);
}

void TtvxList::Delete(int Index)
{
    CheckIndex(Index, FCount - 1);
    --FCount;
    // Items after Index shift down one, and the vacated last slot is cleared.
    std::copy(FList.begin() + Index + 1, FList.begin() + FCount + 1, FList.begin() + Index);
    FList[FCount] = nullptr;
}

int TtvxList::Add(void *Item)
{
    const int index = FCount;
    // Growth comes first because FList has no room past the capacity.
    if (FCount == FCapacity)
        Grow();
    FList[index] = Item;
    ++FCount;
    return index;
}

void TtvxList::Insert(int Index, void *Item)
{
    // Index may equal FCount, which appends.
    CheckIndex(Index, FCount);
    if (FCount == FCapacity)
        Grow();
    std::copy_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[Index] = Item;
    ++FCount;
}

void TtvxList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(NewIndex, FCount - 1);
    CheckIndex(CurIndex, FCount - 1);
    void *item = FList[CurIndex];
    // Delete and Insert are virtual; TtvxOrderList sets FMoving so they act here as plain list
    // moves, and the item is then written directly.
    Delete(CurIndex);
    Insert(NewIndex, nullptr);
    FList[NewIndex] = item;
}

int TtvxList::IndexOf(const void *Item) const
{
    for (int i = 0; i < FCount; ++i)
        if (FList[i] == Item)
            return i;
    return -1;
}

void TtvxList::ReCapacity()
{
    // Trims the capacity to the count.
    SetCapacity(FCount);
}

// --- TtvxOrderList ---

TtvxOrderList::TtvxOrderList() = default;

TtvxOrderList::TtvxOrderList(bool AAutoSort) : TtvxOrderList()
{
    FAutoSort = AAutoSort;
    // An empty list counts as sorted.
    FSorted = true;
}

void TtvxOrderList::SetCapacity(int Value)
{
    TtvxList::SetCapacity(Value);
    if (FCount == 0)
        FPendingFrom = -1;
    // The maps always keep the same length as FList.
    FIndex.resize(size_t(FCapacity), 0);
    FOrder.resize(size_t(FCapacity), 0);
    if (FCapacity == 0) {
        std::vector<int>().swap(FIndex);
        std::vector<int>().swap(FOrder);
    }
}

int TtvxOrderList::CompareItems(int A, int B) const
{
    if (FCompare) {
        const int r = FCompare(A, B);
        if (r != 0)
            return r;
    }
    // Ties fall back to base index, so no two distinct items compare equal and equal items keep
    // their base order.
    return CompareIntegers(A, B);
}

int TtvxOrderList::SearchPosition(int ABase, int ACountOthers) const
{
    // Binary search over the first ACountOthers sorted entries; returns the first place whose item
    // does not compare below ABase.
    int lo = 0, hi = ACountOthers - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (CompareItems(FIndex[mid], ABase) < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return lo;
}

// Makes room at sorted position APos among the first ACount-1 entries and stores ABase there.
void TtvxOrderList::PlaceAt(int ABase, int APos, int ACount) const
{
    // Entries APos..ACount-2 shift up one, so only positions APos..ACount-1 need renumbering.
    std::copy_backward(FIndex.begin() + APos, FIndex.begin() + ACount - 1, FIndex.begin() + ACount);
    FIndex[APos] = ABase;
    Renumber(APos, ACount - 1);
}

void TtvxOrderList::Renumber(int From, int To) const
{
    for (int k = From; k <= To; ++k)
        FOrder[FIndex[k]] = k;
}

void TtvxOrderList::FlushPending() const
{
    if (FPendingFrom < 0)
        return;
    const int m = FPendingFrom;
    const int n = FCount;
    // Cleared before any compare runs, so a nested call into FlushPending finds nothing waiting.
    FPendingFrom = -1;
    // 16 is the cutoff between placing items singly and sorting them as a batch.
    if (n - m <= 16) {
        // A few: one by one, a binary search each, cheaper than a full merge.
        int b = m;
        try {
            for (; b < n; ++b)
                PlaceAt(b, SearchPosition(b, b), b + 1);
        } catch (...) {
            FPendingFrom = b; // a raising compare: the rest still waits
            throw;
        }
        return;
    }
    // A raising compare leaves every waiting item waiting: FIndex is only written at the end.
    struct Restore {
        int &pending;
        int from;
        bool done = false;
        ~Restore() { if (!done) pending = from; }
    } restore{FPendingFrom, m};
    std::vector<int> waiting(size_t(n - m));
    for (int b = m; b < n; ++b)
        waiting[size_t(b - m)] = b;
    auto cmp = [this](int a, int b) { return CompareItems(a, b); };
    TtvxSortWorkStack stack;
    // The waiting base indexes are sorted among themselves first.
    SortIndexArray(waiting.data(), 0, n - m - 1, stack, cmp);
    // Merge: an earlier item goes first unless it compares greater.
    std::vector<int> merged;
    merged.reserve(size_t(n));
    // firstChange marks the first merged place that differs from FIndex; places before it keep
    // their entries.
    int i = 0, j = 0, firstChange = -1;
    while (i < m || j < n - m) {
        if (j >= n - m || (i < m && CompareItems(FIndex[size_t(i)], waiting[size_t(j)]) < 0)) {
            merged.push_back(FIndex[size_t(i++)]);
        } else {
            if (firstChange < 0)
                firstChange = int(merged.size());
            merged.push_back(waiting[size_t(j++)]);
        }
    }
    restore.done = true;
    // Example: FIndex holds bases 0 and 1 with values 3 and 7, base 2 (value 5) waits; merged is
    // 0, 2, 1, firstChange is 1, and only places 1..2 are rewritten.
    std::copy(merged.begin() + firstChange, merged.end(), FIndex.begin() + firstChange);
    Renumber(firstChange, n - 1);
}

int TtvxOrderList::Add(void *Item)
{
    const int index = TtvxList::Add(Item);
    // During Move the add is a plain list add; Move fixes the maps itself.
    if (FMoving)
        return index;
    // While the order agrees with CompareItems, appends are deferred for one merge; after a Move
    // they are placed at once, since a merge could put them elsewhere.
    if (FAutoSort && FOrderConsistent) {
        if (FPendingFrom < 0)
            FPendingFrom = index;
    } else if (FAutoSort) {
        PlaceAt(index, SearchPosition(index, FCount - 1), FCount);
    } else {
        // Without AutoSort the new item takes the last sorted place and the list is marked
        // unsorted.
        FSorted = false;
        FIndex[FCount - 1] = index;
        FOrder[index] = FCount - 1;
    }
    return index;
}

void TtvxOrderList::Insert(int Index, void *Item)
{
    if (!FMoving)
        FlushPending();
    TtvxList::Insert(Index, Item);
    if (FMoving)
        return;
    // Items at base Index.. moved up by one.
    for (int b = FCount - 2; b >= Index; --b)
        FIndex[FOrder[b]] = b + 1;
    // FOrder entries shift with their items, freeing FOrder[Index] for the new item.
    std::copy_backward(FOrder.begin() + Index, FOrder.begin() + FCount - 1, FOrder.begin() + FCount);
    if (FAutoSort) {
        PlaceAt(Index, SearchPosition(Index, FCount - 1), FCount);
    } else {
        FSorted = false;
        FIndex[FCount - 1] = Index;
        FOrder[Index] = FCount - 1;
    }
}

void TtvxOrderList::Delete(int Index)
{
    if (FMoving) {
        TtvxList::Delete(Index);
        return;
    }
    CheckIndex(Index, FCount - 1);
    FlushPending();
    const int oldCount = FCount;
    // p is the sorted place of the item being removed.
    const int p = FOrder[Index];
    // Later items move down one base index, so their FIndex entries and FOrder slots shift too.
    for (int b = Index + 1; b < oldCount; ++b)
        FIndex[FOrder[b]] = b - 1;
    std::copy(FOrder.begin() + Index + 1, FOrder.begin() + oldCount, FOrder.begin() + Index);
    if (FAutoSort) {
        // With AutoSort the gap at p closes and the places after it renumber.
        std::copy(FIndex.begin() + p + 1, FIndex.begin() + oldCount, FIndex.begin() + p);
        Renumber(p, oldCount - 2);
    } else {
        FSorted = false;
        // Without AutoSort the last sorted entry fills the hole at p, so only one entry changes
        // place.
        if (p != oldCount - 1) {
            FIndex[p] = FIndex[oldCount - 1];
            FOrder[FIndex[p]] = p;
        }
    }
    TtvxList::Delete(Index);
}

void TtvxOrderList::Put(int Index, void *Item)
{
    CheckIndex(Index, FCount - 1);
    if (!FMoving)
        FlushPending();
    TtvxList::Put(Index, Item);
    if (FMoving)
        return;
    if (!FAutoSort) {
        FSorted = false;
        return;
    }
    // With AutoSort the changed item is taken out of its place and searched in again, as its value
    // may compare differently now.
    const int oldPos = FOrder[Index];
    // Take the entry out, then find its place among the others.
    std::copy(FIndex.begin() + oldPos + 1, FIndex.begin() + FCount, FIndex.begin() + oldPos);
    const int newPos = SearchPosition(Index, FCount - 1);
    std::copy_backward(FIndex.begin() + newPos, FIndex.begin() + FCount - 1, FIndex.begin() + FCount);
    FIndex[newPos] = Index;
    // Only places between the old and new position have changed entries.
    Renumber(std::min(oldPos, newPos), std::max(oldPos, newPos));
}

void TtvxOrderList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(NewIndex, FCount - 1);
    CheckIndex(CurIndex, FCount - 1);
    // Waiting items are placed first so the maps are whole before they are rotated.
    FlushPending();
    FMoving = true;
    try {
        TtvxList::Move(CurIndex, NewIndex);
    } catch (...) {
        FMoving = false;
        throw;
    }
    FMoving = false;
    // The order entry travels with its item; the sorted order stays as it was.
    if (CurIndex < NewIndex)
        std::rotate(FOrder.begin() + CurIndex, FOrder.begin() + CurIndex + 1, FOrder.begin() + NewIndex + 1);
    else
        std::rotate(FOrder.begin() + NewIndex, FOrder.begin() + CurIndex, FOrder.begin() + CurIndex + 1);
    for (int b = std::min(CurIndex, NewIndex); b <= std::max(CurIndex, NewIndex); ++b)
        FIndex[FOrder[b]] = b;
    FOrderConsistent = false; // equal items may now stand against their base order
    if (!FAutoSort)
        FSorted = false;
}

int TtvxOrderList::GetOrderAtIndex(int AIndex) const
{
    CheckIndex(AIndex, FCount - 1);
    FlushPending();
    return FOrder[AIndex];
}

int TtvxOrderList::GetIndexAtOrder(int AOrder) const
{
    CheckIndex(AOrder, FCount - 1);
    FlushPending();
    return FIndex[AOrder];
}

void *TtvxOrderList::GetItemsByOrder(int Order) const
{
    // Addressing by order is refused on an unsorted list.
    if (!FSorted)
        Error(QString::fromLatin1(SNonSortedList), Order);
    return Get(GetIndexAtOrder(Order));
}

void TtvxOrderList::SetItemsByOrder(int Order, void *Value)
{
    if (!FSorted)
        Error(QString::fromLatin1(SNonSortedList), Order);
    Put(GetIndexAtOrder(Order), Value);
}

void TtvxOrderList::SetAutoSort(bool Value)
{
    FlushPending();
    FAutoSort = Value;
    // Turning AutoSort on sorts an unsorted list at once.
    if (Value && !FSorted)
        ReIndex();
}

void TtvxOrderList::SetCompare(TtvxIntegerCompare Value)
{
    FCompare = std::move(Value);
    // A new compare re-sorts under AutoSort; otherwise the list is only marked unsorted.
    if (FAutoSort)
        ReIndex();
    else
        FSorted = false;
}

void TtvxOrderList::ReIndex()
{
    const int L = 0, R = FCount - 1;
    // Waiting items hold the last places in base order so that the sort covers them too.
    if (FPendingFrom >= 0) {
        // The waiting items fill the last sorted places; the sort below orders all.
        for (int b = FPendingFrom; b < FCount; ++b)
            FIndex[b] = b;
        FPendingFrom = -1;
    }
    auto cmp = [this](int a, int b) { return CompareItems(a, b); };
    // Ranges of at most InsertionLimit + 1 items go straight to insertion sort.
    if (R - L <= tvxsort::InsertionLimit) {
        if (R > L)
            tvxsort::insertionSort(FIndex.data(), L, R, cmp);
    } else {
        // The generator is seeded from the clock; a random pivot lies in l..r-1.
        std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
        TtvxSortWorkStack stack;
        int top = 0;
        int l = L, r = R;
        int *a = FIndex.data();
        for (;;) {
            while (r - l > tvxsort::InsertionLimit) {
                const int pivotPos = FUseRandomMiddle
                                         ? l + int(std::uniform_int_distribution<int>(0, r - l - 1)(random))
                                         : (l + r) / 2;
                const int j = tvxsort::partition(a, l, r, pivotPos, cmp);
                // The right part waits on the stack unless it has fewer than two items, and the
                // loop continues with the left part.
                if (r - j >= 2)
                    tvxsort::push(stack, top, j + 1, r);
                r = j - 1;
            }
            if (r > l)
                tvxsort::insertionSort(a, l, r, cmp);
            if (top == 0)
                break;
            --top;
            l = stack.Low[top];
            r = stack.High[top];
        }
    }
    // After sorting, every FOrder entry is rebuilt and the order agrees with CompareItems again.
    Renumber(L, R);
    FSorted = true;
    FOrderConsistent = true;
}
