#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// A list that owns its objects: clearing or destroying it frees them.
template <class T>
class TObjList {
public:
    // Appends and takes ownership; returns the new position.
    qsizetype Add(std::unique_ptr<T> obj)
    {
        FItems.push_back(std::move(obj));
        return qsizetype(FItems.size()) - 1;
    }
    T *operator[](qsizetype i) const { return FItems[size_t(i)].get(); }
    T *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    qsizetype Count() const { return qsizetype(FItems.size()); }
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};
