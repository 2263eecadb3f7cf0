#pragma once

#include "engine/tvxList.h"
#include "platform/rtl/OwnedList.h"

#include <memory>

// An order list that owns its items. The items live in an owning list; the
// order list beside it holds the same pointers, in the same base positions,
// and keeps their compare order. The compare sees base indexes, so an item
// is in the owning list before the order list places it, and leaves the
// owning list only after the order list has let it go.
template <class T>
class TtvxOwnedOrderList {
public:
    explicit TtvxOwnedOrderList(bool AAutoSort) : FOrder(AAutoSort) {}
    TtvxOwnedOrderList(const TtvxOwnedOrderList &) = delete;
    TtvxOwnedOrderList &operator=(const TtvxOwnedOrderList &) = delete;
    virtual ~TtvxOwnedOrderList() { Clear(); }

    // Appends and takes ownership; returns the new base index.
    int Add(std::unique_ptr<T> AItem)
    {
        T *item = AItem.get();
        FItems.Add(std::move(AItem));
        return FOrder.Add(item);
    }
    void Delete(int AIndex)
    {
        FOrder.Delete(AIndex);
        FItems.Delete(AIndex);
    }
    // Frees the items from the last to the first.
    void Clear()
    {
        FOrder.Clear();
        FItems.Clear();
    }

    int Count() const { return FItems.Count(); }
    T *Items(int AIndex) const { return FItems.Items(AIndex); }
    int IndexOf(const T *AItem) const { return FItems.IndexOf(AItem); }
    T *ItemsByOrder(int AOrder) const { return static_cast<T *>(FOrder.GetItemsByOrder(AOrder)); }
    int GetOrderAtIndex(int AIndex) const { return FOrder.GetOrderAtIndex(AIndex); }
    int GetIndexAtOrder(int AOrder) const { return FOrder.GetIndexAtOrder(AOrder); }
    void ReIndex() { FOrder.ReIndex(); }
    bool Sorted() const { return FOrder.Sorted(); }
    void SetCompare(TtvxIntegerCompare Value) { FOrder.SetCompare(std::move(Value)); }

private:
    TOwnedList<T> FItems;
    TtvxOrderList FOrder; // the same pointers, not owned
};
