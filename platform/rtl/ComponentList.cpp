/*
 * Keeps components in append order in a vector made on the first Append and freed when the last
 * entry leaves. While the list is short, lookups scan the vector and removals shift it. Past
 * kIndexFrom, a map from component to place answers lookups, and removals leave nullptr gaps that
 * Remove trims at both ends and Compact closes. At and IndexOf compact before reading positions,
 * which is why Compact is const over a mutable pointer.
 */
#include "platform/rtl/ComponentList.h"

#include <algorithm>

TComponentList::TComponentList() = default;
TComponentList::~TComponentList() = default;

// --- changes ---

void TComponentList::Append(TComponent *AComponent)
{
    if (!data_)
        data_ = std::make_unique<Data>();
    Data &d = *data_;
    d.places.push_back(AComponent);
    ++d.count;
    if (d.indexed) {
        d.index.emplace(AComponent, d.places.size() - 1);
    } else if (d.places.size() > kIndexFrom) {
        d.indexed = true;
        for (size_t i = 0; i < d.places.size(); ++i)
            d.index.emplace(d.places[i], i);
    }
}

bool TComponentList::Remove(const TComponent *AComponent)
{
    const long place = PlaceOf(AComponent);
    if (place < 0)
        return false;
    Data &d = *data_;
    if (--d.count == 0) {
        data_.reset();
        return true;
    }
    if (!d.indexed) {
        d.places.erase(d.places.begin() + place);
        return true;
    }
    // A gap instead of a shift: the places behind keep their numbers. Gaps at either end
    // go at once, so that removing from the front or the back never compacts.
    d.index.erase(AComponent);
    d.places[size_t(place)] = nullptr;
    // Both loops end, since count is at least one here and so some place is not null.
    while (d.places.back() == nullptr)
        d.places.pop_back();
    while (d.places[d.head] == nullptr)
        ++d.head;
    // With 10 entries this compacts at 29 places (19 gaps), but not at 28.
    if (d.places.size() - size_t(d.count) > size_t(d.count) + kIndexFrom)
        Compact();
    return true;
}

void TComponentList::Compact() const
{
    Data &d = *data_;
    size_t to = 0;
    for (size_t i = d.head; i < d.places.size(); ++i)
        if (d.places[i])
            d.places[to++] = d.places[i];
    d.places.resize(to);
    d.head = 0;
    if (to <= kIndexFrom) {
        // Swapping with an empty map releases its storage.
        std::unordered_map<const TComponent *, size_t>().swap(d.index);
        d.indexed = false;
        return;
    }
    for (size_t i = 0; i < to; ++i)
        d.index[d.places[i]] = i;
}

// --- reading ---

long TComponentList::PlaceOf(const TComponent *AComponent) const
{
    if (!data_)
        return -1;
    const Data &d = *data_;
    if (d.indexed) {
        const auto it = d.index.find(AComponent);
        return it == d.index.end() ? -1 : long(it->second);
    }
    const auto it = std::find(d.places.begin(), d.places.end(), AComponent);
    return it == d.places.end() ? -1 : long(it - d.places.begin());
}

TComponent *TComponentList::At(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    if (HasGaps())
        Compact();
    return data_->places[data_->head + size_t(AIndex)];
}

int TComponentList::IndexOf(const TComponent *AComponent) const
{
    if (PlaceOf(AComponent) < 0)
        return -1;
    if (HasGaps())
        Compact();
    // PlaceOf is called again because Compact renumbers the places; head can still be past zero
    // when only the front had gaps.
    return int(PlaceOf(AComponent) - long(data_->head));
}

TComponent *TComponentList::Last() const
{
    // Remove pops trailing gaps, so the back is always an entry that is present.
    return data_ ? data_->places.back() : nullptr;
}

std::vector<TComponent *> TComponentList::Entries() const
{
    std::vector<TComponent *> entries;
    if (!data_)
        return entries;
    entries.reserve(size_t(data_->count));
    for (size_t i = data_->head; i < data_->places.size(); ++i)
        if (data_->places[i])
            entries.push_back(data_->places[i]);
    return entries;
}
