#include "platform/rtl/Component.h"

#include "platform/rtl/Exception.h"

#include <algorithm>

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
    for (TComponent *c : FComponents)
        c->Destroying();
}

void TComponent::BeforeDestruction()
{
    if (FDeparted)
        return;
    FDeparted = true;
    Destroying();

    // A subscriber's Notification may remove entries (its own or others'),
    // so walk by index and re-check the bound after every call.
    for (int i = int(FFreeNotifies.size()) - 1; i >= 0; --i) {
        if (i >= int(FFreeNotifies.size()))
            i = int(FFreeNotifies.size()) - 1;
        if (i < 0)
            break;
        FFreeNotifies[i]->Notification(this, opRemove);
    }
    // An override that did not call the base would keep a dangling link.
    const std::vector<TComponent *> rest = std::move(FFreeNotifies);
    FFreeNotifies.clear();
    for (TComponent *c : rest)
        c->removeNotification(this);

    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent *c = FComponents.back();
        // Siblings watching c were told through the free-notification lists
        // unless they share our ownership; those hear it from the broadcast.
        if (c->FState & csFreeNotification)
            RemoveComponent(c);
        else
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
    FName = name;
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= int(FComponents.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FComponents[size_t(index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto &list = FOwner->FComponents;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *c : FComponents) {
        if (c->FName.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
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
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::removeItem(TComponent *component)
{
    const auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
    component->FOwner = nullptr;
}

// --- free notification ---

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    // Components of one owner hear of each other through the owner.
    if (!FOwner || component->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(component);
            component->FreeNotification(this);
        }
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
    const auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Owned components may leave during the walk: re-check the bound.
    for (int i = int(FComponents.size()) - 1; i >= 0; --i) {
        if (i >= int(FComponents.size()))
            i = int(FComponents.size()) - 1;
        if (i < 0)
            break;
        FComponents[size_t(i)]->Notification(component, operation);
    }
}
