#include "views/tvxCubeGridToolbar.h"

#include "views/tvxCubeGrid.h"

#include "engine/tvxRes.h"

// --- the item list ---

TtvxToolbarItems &CubeGridToolbarItems()
{
    static TtvxToolbarItems items = [] {
        static const TtvxExportToCubeToolbarItem exportItem;
        TtvxToolbarItems list;
        list.Register(&exportItem);
        return list;
    }();
    return items;
}

void RegisterCubeGridToolbarItem(TtvxToolbarItemClass AItem)
{
    CubeGridToolbarItems().Register(AItem);
}

// --- toolbar ---

TtvxCubeGridToolbar::TtvxCubeGridToolbar(QWidget *AParent, TComponent *AOwner) : TtvxCustomToolbar(AParent, AOwner)
{
    CreateButtons();
}

TtvxCubeGridToolbar::~TtvxCubeGridToolbar()
{
    SetCubeGrid(nullptr);
}

void TtvxCubeGridToolbar::SetCubeGrid(TtvxCubeGrid *Value)
{
    if (Value == FCubeGrid)
        return;
    if (FCubeGrid) {
        FCubeGrid->ListnersManager()->RemoveListner(this);
        FCubeGrid->RemoveFreeNotification(this);
    }
    FCubeGrid = Value;
    if (FCubeGrid) {
        FCubeGrid->FreeNotification(this);
        FCubeGrid->ListnersManager()->AddListner(this);
    }
    UpdateButtons();
}

void TtvxCubeGridToolbar::Notification(TComponent *AComponent, TOperation Operation)
{
    TtvxCustomToolbar::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FCubeGrid) {
        FCubeGrid = nullptr;
        UpdateButtons();
    }
}

bool TtvxCubeGridToolbar::ExecuteAction(TtvxAction *Action)
{
    if (Action && dynamic_cast<TtvxCubeGrid *>(Action->Owner()))
        UpdateButtons();
    return true;
}

TImageList *TtvxCubeGridToolbar::GetImages()
{
    return GetResources()->ToolImages();
}

// --- items ---

TtvxCubeGrid *TtvxCubeGridToolbarItem::CubeGridOf(TtvxCustomToolbar *AToolbar)
{
    auto *toolbar = dynamic_cast<TtvxCubeGridToolbar *>(AToolbar);
    return toolbar ? toolbar->CubeGrid() : nullptr;
}

bool TtvxExportToCubeToolbarItem::IsEnabled(TtvxCustomToolbar *AToolbar) const
{
    const TtvxCubeGrid *grid = TtvxCubeGridToolbarItem::CubeGridOf(AToolbar);
    return grid && grid->Cube();
}

void TtvxExportToCubeToolbarItem::ExportWith(TtvxCustomToolbar *AToolbar, TtvxCustomExportFilter *AFilter) const
{
    if (TtvxCubeGrid *grid = TtvxCubeGridToolbarItem::CubeGridOf(AToolbar))
        grid->Export(AFilter);
}
