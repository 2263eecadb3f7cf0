#pragma once

// The program's process-wide objects (registries, the drag manager): one owner
// that main() builds, and each test program in its environment. It makes each
// object on first use and frees them all when it ends, the last made first,
// so that a registry is still there while the objects made after it go.
// Asking again for an object already made takes no lock: each type has a slot
// of its own, so registries on hot paths cost an atomic load.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

class TProcessObjects {
public:
    // Installs itself; the owner installed before it comes back when it ends.
    TProcessObjects();
    ~TProcessObjects();
    TProcessObjects(const TProcessObjects &) = delete;
    TProcessObjects &operator=(const TProcessObjects &) = delete;

    // The installed owner. None installed is a fault of the program's start:
    // it stops the program with a message that says so.
    static TProcessObjects &Installed();

    // The installed owner's object of type T, made on first use.
    template <class T>
    static T &Get()
    {
        TProcessObjects &owner = Installed();
        const int slot = SlotOf<T>();
        if (slot < kSlotCount)
            if (void *made = owner.FSlots[size_t(slot)].load(std::memory_order_acquire))
                return *static_cast<T *>(made);
        return *static_cast<T *>(owner.get(typeid(T), slot, &make<T>));
    }

    // The installed owner's object of type T when it has been made, else null:
    // for leaving a registry that may be gone already at the program's end.
    template <class T>
    static T *Find()
    {
        TProcessObjects *owner = FInstalled.load();
        if (!owner)
            return nullptr;
        const int slot = SlotOf<T>();
        if (slot < kSlotCount)
            return static_cast<T *>(owner->FSlots[size_t(slot)].load(std::memory_order_acquire));
        return static_cast<T *>(owner->find(typeid(T)));
    }

private:
    using TDeleter = void (*)(void *);
    using THolder = std::unique_ptr<void, TDeleter>;

    template <class T>
    static THolder make()
    {
        return THolder(new T, [](void *p) { delete static_cast<T *>(p); });
    }

    // The type's slot, the same in every owner; numbered on first use.
    template <class T>
    static int SlotOf()
    {
        static const int slot = FNextSlot.fetch_add(1);
        return slot;
    }

    struct TObject {
        std::type_index Type;
        int Slot;
        THolder Holder;
    };

    void *get(std::type_index AType, int ASlot, THolder (*AMake)());
    void *find(std::type_index AType);

    // Types past the slots are still served, by a search under the lock.
    static constexpr int kSlotCount = 128;

    static std::atomic<TProcessObjects *> FInstalled;
    static std::atomic<int> FNextSlot;
    TProcessObjects *FPrevious;                          // installed again when this one ends
    std::recursive_mutex FLock;                          // an object's constructor may get another
    std::vector<TObject> FObjects;                       // in the order they were made
    std::array<std::atomic<void *>, kSlotCount> FSlots{}; // each made object by its type's slot
    bool FEnding = false;                                // freeing: nothing new is made
};
