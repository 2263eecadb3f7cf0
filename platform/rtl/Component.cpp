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
    if (state_ & csDestroying)
        return;
    state_ |= csDestroying;
    for (TComponent *c : components_)
        c->Destroying();
}

void TComponent::BeforeDestruction()
{
    if (departed_)
        return;
    departed_ = true;
    Destroying();

    // A subscriber's Notification may remove entries (its own or others'),
    // so walk by index and re-check the bound after every call.
    for (int i = int(freeNotifies_.size()) - 1; i >= 0; --i) {
        if (i >= int(freeNotifies_.size()))
            i = int(freeNotifies_.size()) - 1;
        if (i < 0)
            break;
        freeNotifies_[i]->Notification(this, opRemove);
    }
    // An override that did not call the base would keep a dangling link.
    const std::vector<TComponent *> rest = std::move(freeNotifies_);
    freeNotifies_.clear();
    for (TComponent *c : rest)
        c->removeNotification(this);

    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent *c = components_.back();
        // Siblings watching c were told through the free-notification lists
        // unless they share our ownership; those hear it from the broadcast.
        if (c->state_ & csFreeNotification)
            RemoveComponent(c);
        else
            removeItem(c);
        delete c;
    }
}

// --- ownership ---

void TComponent::SetName(const QString &name)
{
    if (name == name_)
        return;
    if (owner_ && !name.isEmpty()) {
        TComponent *other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    name_ = name;
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= int(components_.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return components_[size_t(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    const auto &list = owner_->components_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *c : components_) {
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent *component)
{
    if (!component || component->owner_ == this)
        return;
    if (!component->name_.isEmpty() && FindComponent(component->name_))
        throw EComponentError(
            QStringLiteral("A component named %1 already exists").arg(component->name_));
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    insertItem(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (!component || component->owner_ != this)
        return;
    Notification(component, opRemove);
    removeItem(component);
}

void TComponent::insertItem(TComponent *component)
{
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::removeItem(TComponent *component)
{
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
    component->owner_ = nullptr;
}

// --- free notification ---

void TComponent::FreeNotification(TComponent *component)
{
    if (!component || component == this)
        return;
    // Components of one owner hear of each other through the owner.
    if (!owner_ || component->owner_ != owner_) {
        if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
            freeNotifies_.push_back(component);
            component->FreeNotification(this);
        }
    }
    state_ |= csFreeNotification;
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
    const auto it = std::find(freeNotifies_.begin(), freeNotifies_.end(), component);
    if (it != freeNotifies_.end())
        freeNotifies_.erase(it);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Owned components may leave during the walk: re-check the bound.
    for (int i = int(components_.size()) - 1; i >= 0; --i) {
        if (i >= int(components_.size()))
            i = int(components_.size()) - 1;
        if (i < 0)
            break;
        components_[size_t(i)]->Notification(component, operation);
    }
}
