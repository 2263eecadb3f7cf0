/*
 * Keeps the installed owner of the process-wide objects and makes and frees them. Get and Find in
 * the header first read a type's slot without a lock, then fall back to get and find here, which
 * search FObjects under the recursive lock. Owners nest: each constructor installs itself over the
 * previous owner, and the destructor frees its objects newest first before putting that owner
 * back.
 */
#include "platform/rtl/ProcessObjects.h"

#include <QtGlobal>

#include <algorithm>

std::atomic<TProcessObjects *> TProcessObjects::FInstalled{nullptr};
std::atomic<int> TProcessObjects::FNextSlot{0};

TProcessObjects::TProcessObjects() : FPrevious(FInstalled.exchange(this)) {}

// The objects go while this owner is still installed: their destructors may
// still find the ones made before them.
TProcessObjects::~TProcessObjects()
{
    {
        std::lock_guard g(FLock);
        FEnding = true;
        // Each slot is cleared and each object taken out of the list before its destructor runs,
        // so that destructor cannot find the object again.
        while (!FObjects.empty()) {
            TObject &last = FObjects.back();
            if (last.Slot < kSlotCount)
                FSlots[size_t(last.Slot)].store(nullptr, std::memory_order_release);
            THolder object = std::move(last.Holder);
            FObjects.pop_back();
            object.reset();
        }
    }
    FInstalled.store(FPrevious);
}

TProcessObjects &TProcessObjects::Installed()
{
    TProcessObjects *owner = FInstalled.load();
    if (!owner)
        qFatal("No process objects installed: main() and each test program build one TProcessObjects first");
    return *owner;
}

void *TProcessObjects::find(std::type_index AType)
{
    std::lock_guard g(FLock);
    const auto it = std::find_if(FObjects.begin(), FObjects.end(), [&](const TObject &o) { return o.Type == AType; });
    return it == FObjects.end() ? nullptr : it->Holder.get();
}

void *TProcessObjects::get(std::type_index AType, int ASlot, THolder (*AMake)())
{
    std::lock_guard g(FLock);
    // find takes FLock a second time on this thread, which the recursive mutex allows.
    if (void *existing = find(AType))
        return existing;
    if (FEnding)
        qFatal("Process object %s asked for while the process objects are being freed", AType.name());
    // AMake runs under the lock, so a constructor that gets another object re-enters get on the
    // same thread.
    THolder made = AMake();
    void *object = made.get();
    FObjects.push_back({AType, ASlot, std::move(made)});
    if (ASlot < kSlotCount)
        FSlots[size_t(ASlot)].store(object, std::memory_order_release);
    return object;
}
