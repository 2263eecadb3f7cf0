#include "platform/rtl/Component.h"

#include "platform/rtl/Exception.h"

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
        FFreeNotifies.Remove(c);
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

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    if (!FFreeNotifies.Contains(component)) {
        FFreeNotifies.Append(component);
        component->FreeNotification(this);
    }
    FState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (!component)
        return;
    removeNotification(component);
    component->removeNotification(this);
}

void TComponent::removeNotification(TComponent *component)
{
    FFreeNotifies.Remove(component);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
}
