#pragma once

#include "platform/rtl/Exception.h"

#include <memory>
#include <vector>

// A list that owns its items: removing, clearing or destroying it frees them.
// Items are reached by position as raw pointers, which stay valid while the
// item is in the list; a position outside the list raises EListError. An item
// is freed only once the list no longer holds it.
template <class T>
class TOwnedList {
public:
    TOwnedList() = default;
    TOwnedList(const TOwnedList &) = delete;
    TOwnedList &operator=(const TOwnedList &) = delete;
    ~TOwnedList() { Clear(); }

    // Appends and takes ownership; returns the new position.
    int Add(std::unique_ptr<T> AItem)
    {
        FItems.push_back(std::move(AItem));
        return Count() - 1;
    }
    void Insert(int AIndex, std::unique_ptr<T> AItem)
    {
        Check(AIndex, Count());
        FItems.insert(FItems.begin() + AIndex, std::move(AItem));
    }
    void Delete(int AIndex) { Extract(AIndex); }
    // Takes the item out without freeing it.
    std::unique_ptr<T> Extract(int AIndex)
    {
        Check(AIndex, Count() - 1);
        std::unique_ptr<T> item = std::move(FItems[size_t(AIndex)]);
        FItems.erase(FItems.begin() + AIndex);
        return item;
    }
    // Moves an item to another position; the others keep their order.
    void Move(int ACurIndex, int ANewIndex)
    {
        Check(ACurIndex, Count() - 1);
        Check(ANewIndex, Count() - 1);
        std::unique_ptr<T> item = std::move(FItems[size_t(ACurIndex)]);
        FItems.erase(FItems.begin() + ACurIndex);
        FItems.insert(FItems.begin() + ANewIndex, std::move(item));
    }
    // Frees the items from the last to the first.
    void Clear()
    {
        std::vector<std::unique_ptr<T>> gone;
        gone.swap(FItems);
        while (!gone.empty())
            gone.pop_back();
    }

    int Count() const { return int(FItems.size()); }
    T *Items(int AIndex) const
    {
        Check(AIndex, Count() - 1);
        return FItems[size_t(AIndex)].get();
    }
    T *operator[](int AIndex) const { return Items(AIndex); }
    T *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    int IndexOf(const T *AItem) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == AItem)
                return int(i);
        return -1;
    }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    static void Check(int AIndex, int ALast)
    {
        if (AIndex < 0 || AIndex > ALast)
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    }

    std::vector<std::unique_ptr<T>> FItems;
};
