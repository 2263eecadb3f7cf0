#include "platform/rtl/Component.h"

#include "platform/rtl/Exception.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace {

// The free-notification links of a pair asked for beyond the first. A pair is linked
// more than once when a holder keeps two pointers to one target or two components
// point at each other; RemoveFreeNotification takes one link, and the pair stays
// linked while any is left. Few pairs are ever linked twice, so the table is mostly
// empty and the count of its pairs spares the common case the lock.
class TExtraLinks {
public:
    void Add(const TComponent *A, const TComponent *B)
    {
        std::lock_guard lock(FMutex);
        if (++FCounts[Key(A, B)] == 1)
            ++FPairs;
    }

    // Takes one extra link of the pair; false when it has none.
    bool Take(const TComponent *A, const TComponent *B)
    {
        if (FPairs.load(std::memory_order_relaxed) == 0)
            return false;
        std::lock_guard lock(FMutex);
        const auto it = FCounts.find(Key(A, B));
        if (it == FCounts.end())
            return false;
        if (--*it == 0) {
            FCounts.erase(it);
            --FPairs;
        }
        return true;
    }

    void Drop(const TComponent *A, const TComponent *B)
    {
        if (FPairs.load(std::memory_order_relaxed) == 0)
            return;
        std::lock_guard lock(FMutex);
        if (FCounts.remove(Key(A, B)))
            --FPairs;
    }

private:
    using TPair = std::pair<const TComponent *, const TComponent *>;
    static TPair Key(const TComponent *A, const TComponent *B)
    {
        return std::less<const TComponent *>()(A, B) ? TPair(A, B) : TPair(B, A);
    }

    std::mutex FMutex;
    std::atomic<int> FPairs{0}; // entries of FCounts
    QHash<TPair, int> FCounts;  // extra links by pair, the lower address first
};

// Never freed: components that outlive static destruction still drop their links.
TExtraLinks &extraLinks()
{
    static auto *links = new TExtraLinks;
    return *links;
}

} // namespace

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    BeforeDestruction();
    DestroyComponents();
}

// --- destruction ---

void TComponent::Destroying()
{
    if (FState & csDestroying)
        return;
    FState |= csDestroying;
    for (int i = 0; i < FComponents.Count(); ++i)
        FComponents.At(i)->Destroying();
}

void TComponent::BeforeDestruction()
{
    if (FDeparted)
        return;
    FDeparted = true;
    Destroying();

    // Last first. A subscriber's Notification may remove entries (its own or
    // others'): only those still listed are told.
    const std::vector<TComponent *> subscribers = FFreeNotifies.Entries();
    for (auto it = subscribers.rbegin(); it != subscribers.rend(); ++it)
        if (FFreeNotifies.Contains(*it))
            (*it)->Notification(this, opRemove);
    // An override that did not call the base would keep a dangling link.
    for (TComponent *c : FFreeNotifies.Entries()) {
        removeNotification(c);
        c->removeNotification(this);
    }

    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    while (FComponents.Count() > 0) {
        TComponent *c = FComponents.Last();
        // Those watching c hear it while it is still whole, and so do we.
        if (c->FState & csFreeNotification)
            c->BeforeDestruction();
        if (c->FOwner == this)
            removeItem(c);
        delete c;
    }
}

// --- ownership ---

void TComponent::SetName(const QString &name)
{
    if (name == FName)
        return;
    if (FOwner && !name.isEmpty()) {
        TComponent *other = FOwner->FindComponent(name);
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    if (FOwner && !FName.isEmpty())
        FOwner->FNames.remove(nameKey(FName));
    FName = name;
    if (FOwner && !FName.isEmpty())
        FOwner->FNames.insert(nameKey(FName), this);
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= FComponents.Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FComponents.At(index);
}

int TComponent::ComponentIndex() const
{
    return FOwner ? FOwner->FComponents.IndexOf(this) : -1;
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    return FNames.value(nameKey(name), nullptr);
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->FOwner == this)
        return;
    if (!component->FName.isEmpty() && FindComponent(component->FName))
        throw EComponentError(
            QStringLiteral("A component named %1 already exists").arg(component->FName));
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    insertItem(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->FOwner != this)
        return;
    Notification(component, opRemove);
    removeItem(component);
}

void TComponent::insertItem(TComponent *component)
{
    FComponents.Append(component);
    if (!component->FName.isEmpty())
        FNames.insert(nameKey(component->FName), component);
    component->FOwner = this;
}

void TComponent::removeItem(TComponent *component)
{
    if (FComponents.Remove(component) && !component->FName.isEmpty())
        FNames.remove(nameKey(component->FName));
    component->FOwner = nullptr;
}

// --- free notification ---

// A pair keeps a count of the links asked for, in either direction: each pointer
// that needs the news asks once, and gives its link back when it changes.
void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    if (FFreeNotifies.Contains(component)) {
        extraLinks().Add(this, component);
    } else {
        FFreeNotifies.Append(component);
        component->FFreeNotifies.Append(this);
    }
    FState |= csFreeNotification;
    component->FState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (!component || extraLinks().Take(this, component))
        return;
    removeNotification(component);
    component->removeNotification(this);
}

void TComponent::removeNotification(TComponent *component)
{
    if (FFreeNotifies.Remove(component))
        extraLinks().Drop(this, component);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    // A component that goes takes every link of the pair along. One that only leaves
    // its owner stays linked: whoever points at it still needs to hear of it.
    if (operation == opRemove && component && component->FDeparted) {
        removeNotification(component);
        component->removeNotification(this);
    }
}
