#pragma once

#include "platform/rtl/Object.h"

#include <QString>
#include <functional>
#include <vector>

// Compares the items at two base indexes: negative, zero or positive.
using TtvxIntegerCompare = std::function<int(int AIndex1, int AIndex2)>;

// An ordered list of untyped pointers with the engine's growth rule. It owns
// nothing: an owning list is TOwnedList, or TtvxOwnedOrderList with an order.
class TtvxList : public TPersistent {
public:
    TtvxList();
    explicit TtvxList(int AAddBy);
    TtvxList(const TtvxList &) = delete;
    TtvxList &operator=(const TtvxList &) = delete;

    virtual void Put(int Index, void *Item);
    virtual void SetCapacity(int Value);
    [[noreturn]] static void Error(const QString &Msg, int Data);
    virtual void Clear();
    virtual void Delete(int Index);
    virtual int Add(void *Item);
    virtual void Insert(int Index, void *Item);
    virtual void Move(int CurIndex, int NewIndex);

    void *Get(int Index) const;
    void *Items(int Index) const { return Get(Index); }
    int IndexOf(const void *Item) const;
    void ReCapacity();

    void *const *List() const { return FList.data(); }
    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }

protected:
    void Grow();
    void CheckIndex(int Index, int Limit) const;

    std::vector<void *> FList; // size() == FCapacity
    int FCount = 0;
    int FCapacity = 0;
    int fAddBy = 0; // fixed growth step; 0: the default rule
};

// A list that also keeps its items in compare order: an item is addressed by
// its base index (position in the list) or by its rank in the order.
class TtvxOrderList : public TtvxList {
public:
    TtvxOrderList();
    explicit TtvxOrderList(bool AAutoSort);

    void Put(int Index, void *Item) override;
    void SetCapacity(int Value) override;
    void Delete(int Index) override;
    int Add(void *Item) override;
    void Insert(int Index, void *Item) override;
    void Move(int CurIndex, int NewIndex) override;
    virtual void ReIndex();

    int GetOrderAtIndex(int AIndex) const;
    int GetIndexAtOrder(int AOrder) const;
    void *GetItemsByOrder(int Order) const;
    void SetItemsByOrder(int Order, void *Value);
    int Order(int BaseIndex) const { return GetOrderAtIndex(BaseIndex); }
    void *ItemsByOrder(int AOrder) const { return GetItemsByOrder(AOrder); }

    bool AutoSort() const { return FAutoSort; }
    void SetAutoSort(bool Value);
    bool UseRandomMiddle() const { return FUseRandomMiddle; }
    void SetUseRandomMiddle(bool Value) { FUseRandomMiddle = Value; }
    bool Sorted() const { return FSorted; }
    const TtvxIntegerCompare &Compare() const { return FCompare; }
    void SetCompare(TtvxIntegerCompare Value);

protected:
    int CompareItems(int A, int B) const;
    // First sorted position among the other items whose item compares greater than ABase.
    int SearchPosition(int ABase, int ACountOthers) const;
    void PlaceAt(int ABase, int APos, int ACount) const;
    void Renumber(int From, int To) const;
    // Places items appended since the maps were last complete. Descendants
    // that read FIndex or FOrder directly call it first.
    void FlushPending() const;

    bool FAutoSort = false;
    bool FSorted = false;
    TtvxIntegerCompare FCompare;
    bool FMoving = false;
    bool FUseRandomMiddle = false;
    mutable std::vector<int> FIndex; // sorted position -> base index
    mutable std::vector<int> FOrder; // base index -> sorted position
    // With AutoSort, appended items wait from this base index on until the
    // order is next read or changed otherwise, then are merged in one pass:
    // placing them one by one costs a renumbering per item. -1: none wait.
    mutable int FPendingFrom = -1;
    // The sorted order agrees with CompareItems (no Move since the last
    // ReIndex), so a merge places the waiting items exactly where inserting
    // them one by one would.
    bool FOrderConsistent = true;
};

// The caller-owned stack of SortIndexArray.
struct TtvxSortWorkStack {
    explicit TtvxSortWorkStack(int ACapacity = 2048) : Capacity(ACapacity), Low(ACapacity), High(ACapacity) {}
    int Capacity;
    std::vector<int> Low;
    std::vector<int> High;
};

int CompareIntegers(int A, int B);

namespace tvxsort {
inline constexpr int InsertionLimit = 12; // ranges with R - L <= 12 use insertion sort

template <class Cmp>
void insertionSort(int *a, int L, int R, Cmp &cmp)
{
    for (int i = L + 1; i <= R; ++i) {
        const int v = a[i];
        int j = i;
        while (j > L && cmp(a[j - 1], v) > 0) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = v;
    }
}

// Partitions a[l..r] around the value at pivotPos; returns the pivot's final place.
template <class Cmp>
int partition(int *a, int l, int r, int pivotPos, Cmp &cmp)
{
    const int pivot = a[pivotPos];
    a[pivotPos] = a[l];
    int i = l + 1;
    int j = r;
    for (;;) {
        while (i < j && cmp(pivot, a[i]) > 0)
            ++i;
        while (j >= i && cmp(a[j], pivot) > 0)
            --j;
        if (j > i) {
            std::swap(a[i], a[j]);
            ++i;
            --j;
        } else {
            break;
        }
    }
    a[l] = a[j];
    a[j] = pivot;
    return j;
}

inline void push(TtvxSortWorkStack &ws, int &top, int l, int r)
{
    if (top >= ws.Capacity) {
        ws.Capacity += 2048;
        ws.Low.resize(ws.Capacity);
        ws.High.resize(ws.Capacity);
    }
    ws.Low[top] = l;
    ws.High[top] = r;
    ++top;
}
} // namespace tvxsort

// Sorts Items[L..R] ascending by Compare(x, y) of the values themselves,
// without recursion: the larger part of each split waits on WorkStack.
template <class Cmp>
void SortIndexArray(int *Items, int L, int R, TtvxSortWorkStack &WorkStack, Cmp &&Compare)
{
    if (R <= L)
        return;
    int top = 0;
    int l = L, r = R;
    for (;;) {
        while (r - l > tvxsort::InsertionLimit) {
            const int j = tvxsort::partition(Items, l, r, (l + r) / 2, Compare);
            const int leftCount = j - l;
            const int rightCount = r - j;
            if (leftCount >= rightCount) {
                if (leftCount >= 2)
                    tvxsort::push(WorkStack, top, l, j - 1);
                l = j + 1;
            } else {
                if (rightCount >= 2)
                    tvxsort::push(WorkStack, top, j + 1, r);
                r = j - 1;
            }
        }
        if (r > l)
            tvxsort::insertionSort(Items, l, r, Compare);
        if (top == 0)
            break;
        --top;
        l = WorkStack.Low[top];
        r = WorkStack.High[top];
    }
}
