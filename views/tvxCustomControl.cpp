/*
 * Keeps a view control's listeners and counts its changes, and tracks the drag items that tell
 * controls when a drag ends. A listener joins only if the control's AllowAddListner agrees, and it
 * is registered for free notification until it leaves. SendChange wraps an alert in an action for
 * the listeners and then raises OnChanged. Each drag item enters a process-wide list when it is
 * created, so a control being destroyed can be struck from every item's end-drag notifiers before
 * EndDrag would call it.
 */
#include "views/tvxCustomControl.h"

#include "platform/rtl/ProcessObjects.h"

#include <algorithm>

// --- listener list ---

TtvxListnersManagerControl::TtvxListnersManagerControl(TtvxCustomControl *AOwner)
    : TtvxListnersManager(AOwner), FControl(AOwner)
{
}

void TtvxListnersManagerControl::AddListner(TComponent *AComponent)
{
    // A component already listed is ignored, so the hooks and the free notification run once per
    // listener.
    if (IndexOf(AComponent) >= 0)
        return;
    if (!FControl->AllowAddListner(AComponent))
        return;
    // RemoveListner undoes this registration when the listener leaves.
    FControl->FreeNotification(AComponent);
    FListners.push_back(AComponent);
    // Called after the push, so the hook already sees the new listener in the list.
    FControl->ListnerAdded(AComponent);
}

void TtvxListnersManagerControl::RemoveListner(TComponent *AComponent)
{
    const int i = IndexOf(AComponent);
    // An unlisted component returns here, without touching free notification or calling
    // ListnerRemoved.
    if (i < 0)
        return;
    FListners.erase(FListners.begin() + i);
    FControl->RemoveFreeNotification(AComponent);
    FControl->ListnerRemoved(AComponent);
}

// --- control ---

TtvxCustomControl::TtvxCustomControl(QWidget *AParent, TComponent *AOwner)
    : TCustomControl(AParent, AOwner), FListnersManager(std::make_unique<TtvxListnersManagerControl>(this))
{
}

TtvxCustomControl::~TtvxCustomControl()
{
    TtvxCustomDragItem::ControlDestroyed(this);
}

void TtvxCustomControl::SendChange(std::unique_ptr<TtvxChangeAlert> AChangeAlert)
{
    // Kept before release so OnChanged gets the same alert; it is still alive then, because the
    // action is freed only when this method returns.
    TtvxChangeAlert *alert = AChangeAlert.get();
    // The action owns the alert from here on, also when a listener raises.
    std::unique_ptr<TtvxAction> action(TtvxAction::CreateTVAction(this, AChangeAlert.release()));
    FListnersManager->SendAction(action.get());
    if (OnChanged)
        OnChanged(this, alert);
}

void TtvxCustomControl::StartChange()
{
    // While the semaphore is raised, starts are neither counted nor reported.
    if (FChangeSemaphore > 0)
        return;
    // Only the first start raises OnStartChange: three calls leave the count at 3 and fire the
    // event once.
    if (FChangeCount++ == 0 && OnStartChange)
        OnStartChange(this);
}

// --- drag item ---

namespace {
// The drag items alive now, told when a control they notify goes.
struct TtvxLiveDragItems {
    std::vector<TtvxCustomDragItem *> FItems;
};
} // namespace

TtvxCustomDragItem::TtvxCustomDragItem(TCustomControl *AControl)
    : TDragControlObject(AControl), FDragImages(std::make_unique<TDragImageList>())
{
    AlwaysShowDragImages = true;
    TProcessObjects::Get<TtvxLiveDragItems>().FItems.push_back(this);
}

TtvxCustomDragItem::~TtvxCustomDragItem()
{
    // An item freed after the process objects has no list to leave.
    if (TtvxLiveDragItems *live = TProcessObjects::Find<TtvxLiveDragItems>())
        live->FItems.erase(std::remove(live->FItems.begin(), live->FItems.end(), this), live->FItems.end());
}

void TtvxCustomDragItem::ControlDestroyed(TCustomControl *AControl)
{
    // Uses Find rather than Get, so a control destroyed after the process objects are gone creates
    // no new list.
    TtvxLiveDragItems *live = TProcessObjects::Find<TtvxLiveDragItems>();
    if (!live)
        return;
    for (TtvxCustomDragItem *item : live->FItems) {
        auto &n = item->FEndDragNotifiers;
        n.erase(std::remove(n.begin(), n.end(), AControl), n.end());
    }
}

void TtvxCustomDragItem::InitDrag(TBitmap *ItemBitmap, TBitmap *ItemMask)
{
    if (FInDrag)
        return;
    // Cleared first, so a null or empty bitmap leaves the drag with no image at all.
    FDragImages->Clear();
    if (ItemBitmap && !ItemBitmap->Empty()) {
        FDragImages->SetSize(ItemBitmap->Width(), ItemBitmap->Height());
        FDragImages->Add(ItemBitmap, ItemMask);
    }
    FInDrag = true;
}

void TtvxCustomDragItem::EndDrag(TObject *Target, int X, int Y)
{
    FInDrag = false;
    // A notified control may end up freeing another one; walk a copy.
    const std::vector<TCustomControl *> notifiers = FEndDragNotifiers;
    // A TtvxCustomControl freed by an earlier call has already left FEndDragNotifiers through
    // ControlDestroyed, so the find skips it instead of calling a freed control.
    for (TCustomControl *c : notifiers)
        if (std::find(FEndDragNotifiers.begin(), FEndDragNotifiers.end(), c) != FEndDragNotifiers.end())
            c->DoEndDrag(Target, X, Y);
    TDragControlObject::EndDrag(Target, X, Y);
}

void TtvxCustomDragItem::EndDragNotification(TCustomControl *AControl)
{
    // Null and already listed controls are ignored, which keeps the list free of duplicates.
    if (AControl && std::find(FEndDragNotifiers.begin(), FEndDragNotifiers.end(), AControl) == FEndDragNotifiers.end())
        FEndDragNotifiers.push_back(AControl);
}
