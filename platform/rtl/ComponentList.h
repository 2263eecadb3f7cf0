#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

class TComponent;

// An ordered list of distinct components in which appending, finding and
// removing one cost the same however many it holds: an owner keeps what it
// owns in one, and a component those it exchanges free notifications with.
// An empty list holds no memory beyond a pointer.
class TComponentList {
public:
    TComponentList();
    ~TComponentList();
    TComponentList(const TComponentList &) = delete;
    TComponentList &operator=(const TComponentList &) = delete;

    int Count() const { return data_ ? data_->count : 0; }
    bool Contains(const TComponent *AComponent) const { return PlaceOf(AComponent) >= 0; }
    // Appends a component that is not in the list.
    void Append(TComponent *AComponent);
    // False when the component was not in the list.
    bool Remove(const TComponent *AComponent);

    // Positions count the entries present, in the order they were appended.
    // The first read after a removal in the middle closes the gaps once.
    TComponent *At(int AIndex) const;
    int IndexOf(const TComponent *AComponent) const;
    TComponent *Last() const;
    // The entries in order, as a copy that stays as it is while the list changes.
    std::vector<TComponent *> Entries() const;

private:
    // Shorter lists are searched in place and close their gaps at once.
    static constexpr size_t kIndexFrom = 8;

    struct Data {
        std::vector<TComponent *> places;  // nullptr where an entry left
        size_t head = 0;                  // the places before it are all empty
        int count = 0;                    // entries present
        // The place of every entry, once the list is longer than kIndexFrom.
        std::unordered_map<const TComponent *, size_t> index;
        bool indexed = false;
    };

    long PlaceOf(const TComponent *AComponent) const;
    bool HasGaps() const { return data_ && data_->places.size() - data_->head != size_t(data_->count); }
    // Drops the empty places and renumbers the index.
    void Compact() const;

    mutable std::unique_ptr<Data> data_;
};
