#pragma once

// The program's process-wide objects (registries, the drag manager): one owner
// that main() builds, and each test program in its environment. It makes each
// object on first use and frees them all when it ends, the last made first,
// so that a registry is still there while the objects made after it go.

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
        return *static_cast<T *>(Installed().get(typeid(T), &make<T>));
    }

    // The installed owner's object of type T when it has been made, else null:
    // for leaving a registry that may be gone already at the program's end.
    template <class T>
    static T *Find()
    {
        TProcessObjects *owner = FInstalled.load();
        return owner ? static_cast<T *>(owner->find(typeid(T))) : nullptr;
    }

private:
    using TDeleter = void (*)(void *);
    using THolder = std::unique_ptr<void, TDeleter>;

    template <class T>
    static THolder make()
    {
        return THolder(new T, [](void *p) { delete static_cast<T *>(p); });
    }

    void *get(std::type_index AType, THolder (*AMake)());
    void *find(std::type_index AType);

    static std::atomic<TProcessObjects *> FInstalled;
    TProcessObjects *FPrevious;                               // installed again when this one ends
    std::recursive_mutex FLock;                               // an object's constructor may get another
    std::vector<std::pair<std::type_index, THolder>> FObjects; // in the order they were made
    bool FEnding = false;                                     // freeing: nothing new is made
};
