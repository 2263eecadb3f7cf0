#include "platform/rtl/ProcessObjects.h"

#include <QtGlobal>

#include <algorithm>

std::atomic<TProcessObjects *> TProcessObjects::FInstalled{nullptr};

TProcessObjects::TProcessObjects() : FPrevious(FInstalled.exchange(this)) {}

// The objects go while this owner is still installed: their destructors may
// still find the ones made before them.
TProcessObjects::~TProcessObjects()
{
    {
        std::lock_guard g(FLock);
        FEnding = true;
        while (!FObjects.empty()) {
            THolder last = std::move(FObjects.back().second);
            FObjects.pop_back();
            last.reset();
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
    const auto it = std::find_if(FObjects.begin(), FObjects.end(), [&](const auto &o) { return o.first == AType; });
    return it == FObjects.end() ? nullptr : it->second.get();
}

void *TProcessObjects::get(std::type_index AType, THolder (*AMake)())
{
    std::lock_guard g(FLock);
    if (void *existing = find(AType))
        return existing;
    if (FEnding)
        qFatal("Process object %s asked for while the process objects are being freed", AType.name());
    THolder made = AMake();
    void *object = made.get();
    FObjects.emplace_back(AType, std::move(made));
    return object;
}
