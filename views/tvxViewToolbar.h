#pragma once
// A toolbar bound to one view control of kind V (a grid): it joins the view's listeners
// and free notification, refreshes its buttons on every alert a view of that kind sends,
// and forgets the view when it is freed. Its buttons show the engine's tool images.

#include "views/tvxToolbar.h"

#include "engine/tvxRes.h"

template <class V>
class TtvxViewToolbar : public TtvxCustomToolbar {
public:
    using TtvxCustomToolbar::TtvxCustomToolbar;
    ~TtvxViewToolbar() override { SetView(nullptr); }

    V *View() const { return FView; }
    void SetView(V *Value)
    {
        if (Value == FView)
            return;
        if (FView) {
            FView->ListnersManager()->RemoveListner(this);
            FView->RemoveFreeNotification(this);
        }
        FView = Value;
        if (FView) {
            FView->FreeNotification(this);
            FView->ListnersManager()->AddListner(this);
        }
        UpdateButtons();
    }

    TImageList *GetImages() override { return GetResources()->ToolImages(); }
    bool ExecuteAction(TtvxAction *Action) override
    {
        if (Action && dynamic_cast<V *>(Action->Owner()))
            UpdateButtons();
        return true;
    }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TtvxCustomToolbar::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent && AComponent == FView) {
            FView = nullptr;
            UpdateButtons();
        }
    }

private:
    V *FView = nullptr;  // not owned; free-notification link
};
