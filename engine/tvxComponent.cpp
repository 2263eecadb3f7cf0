/*
 * Keeps the listener list of an engine component, delivers change alerts to it, counts nested
 * changes and stamps edits to script lists. A listener added through AddListner is registered for
 * free notification, so Notification drops it when it is freed. SendChange wraps each alert in an
 * action and hands it first to the listeners, then to OnChanged. StartChange raises the change
 * depth and fires OnStartChange only on the outermost start.
 */
#include "engine/tvxComponent.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <atomic>

// --- listener list ---

void TtvxListnersManager::SendAction(TtvxAction *AAction)
{
    // Listeners may leave (or make others leave) while the action travels.
    const std::vector<TComponent *> snapshot = FListners;
    for (TComponent *listener : snapshot) {
        // Components that do not implement ItvxListener stay in the list but receive nothing.
        if (IndexOf(listener) < 0)
            continue;
        if (auto *receiver = dynamic_cast<ItvxListener *>(listener))
            receiver->ExecuteAction(AAction);
    }
}

TComponent *TtvxListnersManager::GetListner(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FListners[size_t(AIndex)];
}

int TtvxListnersManager::IndexOf(const TComponent *AComponent) const
{
    const auto it = std::find(FListners.begin(), FListners.end(), AComponent);
    return it == FListners.end() ? -1 : int(it - FListners.begin());
}

void TtvxListnersManager::Listners_Proc(const std::function<void(TComponent *)> &AListnerProc) const
{
    const std::vector<TComponent *> snapshot = FListners;
    // Walks a copy backwards and skips any listener that has left the live list meanwhile.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (IndexOf(*it) >= 0)
            AListnerProc(*it);
}

TtvxListnersManagerComponent::TtvxListnersManagerComponent(TtvxComponent *AOwner) : TtvxListnersManager(AOwner) {}

void TtvxListnersManagerComponent::AddListner(TComponent *AComponent)
{
    // Null and duplicate components are ignored, and the owner can refuse one through
    // AllowAddListner.
    if (!AComponent || IndexOf(AComponent) >= 0)
        return;
    auto *owner = static_cast<TtvxComponent *>(FOwner);
    if (!owner->AllowAddListner(AComponent))
        return;
    // Free notification is registered before the list grows and before ListnerAdded runs.
    AComponent->FreeNotification(owner);
    FListners.push_back(AComponent);
    owner->ListnerAdded(AComponent);
}

void TtvxListnersManagerComponent::RemoveListner(TComponent *AComponent)
{
    const int i = IndexOf(AComponent);
    if (i < 0)
        return;
    // The hook runs after the listener has left the list and its free notification has been
    // withdrawn.
    FListners.erase(FListners.begin() + i);
    auto *owner = static_cast<TtvxComponent *>(FOwner);
    AComponent->RemoveFreeNotification(owner);
    owner->ListnerRemoved(AComponent);
}

// --- script lines ---

void TtvxScriptStringList::Changed()
{
    // One counter for all lists: a tick never repeats, whichever list it came from.
    static std::atomic<quint32> lastTick{0};
    TStringList::Changed();
    FIsChanged = true;
    // Pre-increment starts at 1, keeping 0 for never changed.
    FChangedTick = ++lastTick;
}

// --- component ---

TtvxComponent::TtvxComponent(TComponent *AOwner)
    : TComponent(AOwner), FListnersManager(std::make_unique<TtvxListnersManagerComponent>(this)),
      FScriptLanguage(QStringLiteral("PascalScript"))
{
}

TtvxComponent::~TtvxComponent()
{
    // Watchers hear of our end while the listener list still exists, and
    // take themselves out of it.
    BeforeDestruction();
}

void TtvxComponent::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove && FListnersManager && FListnersManager->IndexOf(AComponent) >= 0)
        FListnersManager->RemoveListner(AComponent);
    TComponent::Notification(AComponent, Operation);
}

void TtvxComponent::StartChange()
{
    // While the semaphore is raised, starts are not counted; e.g. two nested starts give depth 2
    // but fire OnStartChange once.
    if (FChangeSemaphore > 0)
        return;
    ++FChangeCount;
    if (FChangeCount == 1 && OnStartChange)
        OnStartChange(this);
}

void TtvxComponent::FinishChange()
{
    if (OnStopChange)
        OnStopChange(this);
}

void TtvxComponent::SendChange(std::unique_ptr<TtvxChangeAlert> AChangeAlert)
{
    TtvxChangeAlert *alert = AChangeAlert.get();
    // The action owns the alert from here on, also when a listener raises.
    std::unique_ptr<TtvxAction> action(TtvxAction::CreateTVAction(this, AChangeAlert.release()));
    FListnersManager->SendAction(action.get());
    if (OnChanged)
        OnChanged(this, alert);
}
