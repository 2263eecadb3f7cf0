/*
 * Holds the list of item kinds the cube-grid toolbar builds its buttons from, seeded with the
 * export item, and lets that item reach the grid through the toolbar it sits on.
 */
#include "views/tvxCubeGridToolbar.h"

#include "views/tvxCubeGrid.h"

// --- the item list ---

TtvxToolbarItems &CubeGridToolbarItems()
{
    // Built once, on first call; the export item is itself a function-local static, so the pointer
    // registered for it stays valid.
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

TtvxCubeGridToolbar::TtvxCubeGridToolbar(QWidget *AParent, TComponent *AOwner)
    : TtvxViewToolbar<TtvxCubeGrid>(AParent, AOwner)
{
    CreateButtons();
}

TtvxCubeGridToolbar::~TtvxCubeGridToolbar() = default;

// --- items ---

TtvxCubeGrid *TtvxCubeGridToolbarItem::CubeGridOf(TtvxCustomToolbar *AToolbar)
{
    // Null for a toolbar that is not a cube-grid toolbar or has no grid; then the item reports
    // disabled and export does nothing.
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
